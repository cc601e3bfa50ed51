// The progress strip's gap read-out and the view switches' labels in both languages.
#include <gtest/gtest.h>

#include "texts/gui_tekst.h"
#include "texts/look_texts.h"

namespace {

TEST(LookTekst, GapReadsWhoLeadsByHowManyMetres) {
    struct Case {
        int language, metres;
        const char* text;
    };
    // The sign picks the word and the number is shown without it, so -3 reads "3 m BEHIND". Zero
    // has a word of its own and no number.
    const Case cases[] = {{0, 12, "12 m AHEAD"}, {0, -3, "3 m BEHIND"}, {0, 0, "LEVEL"}, {0, -250, "250 m BEHIND"},
                          {1, 12, "12 m ISPRED"}, {1, -3, "3 m IZA"},   {1, 0, "NERIJEŠENO"}};
    // There is no fixture here to restore the language, so the test does it itself. The EXPECT
    // checks carry on after a failure, so the last line is still reached.
    const int saved = GUITekst::language;
    for (const Case& c : cases) {
        GUITekst::language = c.language;
        EXPECT_EQ(LookTekst::gap(c.metres), c.text) << c.language << " " << c.metres;
    }
    GUITekst::language = 1;
    EXPECT_EQ(LookTekst::reducedmotion(), "MIRNA SLIKA");
    EXPECT_EQ(LookTekst::smoothedges(), "GLATKI RUBOVI");
    GUITekst::language = 0;
    EXPECT_EQ(LookTekst::reducedmotion(), "LESS MOTION");
    EXPECT_EQ(LookTekst::smoothedges(), "SMOOTH EDGES");
    GUITekst::language = saved;
}

}  // namespace
