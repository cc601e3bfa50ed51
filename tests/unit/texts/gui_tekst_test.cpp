// The text table in both languages, the choice of language from the device, and texts that
// must agree or keep their line breaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/testing/harness.h"
#include "texts/gui_tekst.h"

namespace {

// Pairs an accessor with the text expected in each language, so one loop can check them all. The
// name is there for failure messages.
struct Text {
    const char* accessor;
    // A plain function pointer is enough because the accessors are static and take no arguments.
    // The language is read when the accessor is called, so a test sets GUITekst::language first
    // and then calls through the row.
    std::string (*get)();
    const char* english;
    const char* croatian;
};

// The expected texts are written out here and not taken from the game's table, so a change of
// wording has to be made in both. An accessor without a row is not covered by the loops below.
const Text kTexts[] = {
    {"brindoracing", &GUITekst::brindoracing, "Brindo Zavivi", "Brindo Utrkivanje"},
    {"tune", &GUITekst::tune, "UPGRADE", "NADOGRADI"},
    {"race", &GUITekst::race, "RACE", "UTRKA"},
    {"loading", &GUITekst::loading, "loading...", "ucitavanje..."},
    {"gamesettings", &GUITekst::gamesettings, "SETTINGS", "POSTAVKE"},
    {"gameinstructions", &GUITekst::gameinstructions, "INSTRUCTIONS", "UPUTE"},
    {"leaderBoard", &GUITekst::leaderBoard, "LEADERBOARD", "LJESTVICA"},
    {"switchaccount", &GUITekst::switchaccount, "SWITCH ACCOUNT", "ODLOGIRAJ SE"},
    {"saveloadgame", &GUITekst::saveloadgame, "SAVE/LOAD GAME", "SPREMI/UCITAJ IGRU"},
    {"menumusic", &GUITekst::menumusic, "MENU MUSIC", "MENI GLAZBA"},
    {"enginesound", &GUITekst::enginesound, "ENGINE SOUND", "ZVUK MOTORA"},
    {"gauge", &GUITekst::gauge, "GAUGE", "KILOMETAR SAT"},
    {"beep", &GUITekst::beep, "BEEP", "ZVUK TIPKE"},
    {"on", &GUITekst::on, "ON", "UKLJ."},
    {"off", &GUITekst::off, "OFF", "ISKLJ."},
    {"kmh", &GUITekst::kmh, "km/h", "km/h"},
    {"MPH", &GUITekst::MPH, "MPH", "mi/h"},
    {"take", &GUITekst::take, "TAKE", "UZMI"},
    {"next", &GUITekst::next, "NEXT", "SLJEDECI"},
    {"previous", &GUITekst::previous, "PREVIOUS", "PRIJASNJI"},
    {"settings", &GUITekst::settings, "SETTINGS", "POSTAVKE"},
    {"engine", &GUITekst::engine, "ENGINE", "MOTOR"},
    {"spoiler", &GUITekst::spoiler, "SPOILER", "SPOLER"},
    {"parts", &GUITekst::parts, "PARTS", "DIJELOVI"},
    {"paint", &GUITekst::paint, "PAINT", "BOJA"},
    {"back", &GUITekst::back, "BACK", "NAZAD"},
    {"notavailable", &GUITekst::notavailable, "not available for this car", "nije dostupno za ovaj auto"},
    {"decals", &GUITekst::decals, "DECALS", "SLIKE"},
    {"unlockednewcar", &GUITekst::unlockednewcar, "YOU HAVE UNLOCKED NEW CAR", "OTKLJUCAN JE NOVI AUTO"},
    {"needtoplaywithnewcar", &GUITekst::needtoplaywithnewcar, "NEED TO PLAY WITH NEW CAR\nTO UNLOCK ITEMS", "DA BI SE OTKLJUCALI DIJELOVI\nTREBA IGRATI SA NOVIM AUTOM"},
    {"unlockedcolor", &GUITekst::unlockedcolor, "YOU HAVE UNLOCKED CAR COLORS", "OTKLJUCANE BOJE AUTA"},
    {"unlockedecals", &GUITekst::unlockedecals, "YOU HAVE UNLOCKED CAR DECALS", "OTKLJUCANE NALJEPNICE AUTA"},
    {"unlockedperformance", &GUITekst::unlockedperformance, "YOU HAVE UNLOCKED PERFORMANCE PART", "OTKLJUCAN DIO ZA SNAGU AUTA"},
    {"unlockedspoiler", &GUITekst::unlockedspoiler, "YOU HAVE UNLOCKED SPOILER", "OKLJUCAN NOVI SPOJLER"},
    {"unlockedengine", &GUITekst::unlockedengine, "YOU HAVE UNLOCKED NEW ENGINE", "OKLJUCAN NOVI MOTOR"},
    {"unlockedunknown", &GUITekst::unlockedunknown, "YOU HAVE UNLOCKED UNKNOWN", "OTKLJUCANO NEPOZNATO"},
    {"gameover", &GUITekst::gameover, "GAME OVER", "IGRA GOTOVA"},
    {"ok", &GUITekst::ok, "OK", "UREDU"},
    {"youlost", &GUITekst::youlost, "YOU LOST", "IZGUBIO SI"},
    {"youlosttryusingupgrades", &GUITekst::youlosttryusingupgrades, "YOU LOST\nTRY USING UNLOCKED UPGRADES", "IZGUBIO SI\nPROBAJ KORISTITI OTKLJUCANE DIJELOVE"},
    {"youlosttryusingupgengine", &GUITekst::youlosttryusingupgengine, "YOU LOST\nTRY USING NEW UNLOCKED CAR", "IZGUBIO SI\nPROBAJ KORISTITI OTKLJUCANI MOTOROM"},
    {"racecanceled", &GUITekst::racecanceled, "RACE CANCELED", "UTRKA OTKAZANA"},
    {"nextrace", &GUITekst::nextrace, "NEXT RACE", "SLJEDECA\nUTRKA"},
    {"showroom", &GUITekst::showroom, "SHOWROOM", "GARAZA"},
    {"badshift", &GUITekst::badshift, "\nBAD\nSHIFT", "\nLOSE\nMJENJANJE"},
    {"goodshift", &GUITekst::goodshift, "\nGOOD\nSHIFT", "\nDOBRO\nMJENJANJE"},
    {"perfectshift", &GUITekst::perfectshift, "\nPERFECT\nSHIFT", "\nSAVRSENO\nMJENJANJE"},
    {"gear", &GUITekst::gear, " GEAR", " BRZINA"},
    {"youstartedearlier", &GUITekst::youstartedearlier, "YOU STARTED EARLIER", "KRENIO SI RANIJE"},
    {"restart", &GUITekst::restart, "RESTART", "PONOVO"},
    {"instructionstext", &GUITekst::instructionstext, "EVERY RACE YOU WIN\nYOU UNLOCK ONE\nPERFORMANCE UPGRADE ITEM\n\nTO UNLOCK CAR YOU NEED\nTO WIN ALL ITEMS", "ZA SVAKU UTRKU KOJU POBJEDIS\nOTKLJUCAS JEDAN DIO\nZA UNAPREDJIVANJE AUTA\n\nDA BI OTKLJUCAO AUTO\nTREBAS OTKLJUCATI SVE\nDIJELOVE"},
    {"minimumrequirements", &GUITekst::minimumrequirements, "this device does not meet the minimum requirements", "ovaj uredjaj ne zadovoljava minimalne zahtjeve"},
};

// Restores the language a test changed.
class GUITekstTest : public ::testing::Test {
protected:
    // The language is one static value shared by the whole test program. Without the restore in
    // TearDown, a test's last choice would leak into the tests that run after it.
    void SetUp() override { saved_ = GUITekst::language; }
    void TearDown() override { GUITekst::language = saved_; }

private:
    int saved_ = 0;
};

// The language as the program started, before any test or SetLanguage() touched it.
const int kLanguageAtStart = GUITekst::language;

TEST_F(GUITekstTest, EnglishUntilTheLanguageIsSet) {
    EXPECT_EQ(kLanguageAtStart, 0);
    // Set again from the captured value, since a test that ran earlier in the same process may
    // have changed the language.
    GUITekst::language = kLanguageAtStart;
    for (const auto& t : kTexts) EXPECT_EQ(t.get(), t.english) << t.accessor;
}

TEST_F(GUITekstTest, EveryAccessorGivesItsTextInBothLanguages) {
    for (const auto& t : kTexts) {
        SCOPED_TRACE(t.accessor);
        // Both languages are checked row by row, so a row whose two texts were swapped or shifted
        // fails under its own accessor's name.
        GUITekst::language = 0;
        EXPECT_EQ(t.get(), t.english);
        GUITekst::language = 1;
        EXPECT_EQ(t.get(), t.croatian);
        // Any other index reads as English and never outside the table.
        for (int other : {2, -1, 1000}) {
            // 2 is just past the last language, -1 just below the first and 1000 far outside, so
            // both ends of the range check are tried.
            GUITekst::language = other;
            EXPECT_EQ(t.get(), t.english) << other;
        }
    }
}

// The ASCII check casts each char to unsigned first: where char is signed, a byte of 0x80 or more
// is negative and would pass as less than 0x80.
TEST_F(GUITekstTest, TextsThatMustAgreeAndTheirLineBreaks) {
    // Counts the breaks and adds one, so "NEXT RACE" gives 1 and "SLJEDECA\nUTRKA" gives 2. A
    // leading break counts as well.
    auto lines = [](const std::string& s) { return 1 + std::count(s.begin(), s.end(), '\n'); };
    for (int language : {0, 1}) {
        GUITekst::language = language;
        // Two separate accessors with the same wording; changing one alone fails here.
        EXPECT_EQ(GUITekst::gamesettings(), GUITekst::settings());
        EXPECT_EQ(GUITekst::kmh(), "km/h");
        EXPECT_EQ(lines(GUITekst::needtoplaywithnewcar()), 2);
        // The leading space is part of the text, as is the leading line break of the shift message
        // below; trimming either would change what is drawn.
        EXPECT_EQ(GUITekst::gear().front(), ' ');
        EXPECT_EQ(GUITekst::badshift().front(), '\n');
        // Croatian is plain ASCII.
        for (const auto& t : kTexts)
            for (char c : t.get()) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << t.accessor;
    }
    GUITekst::language = 0;
    // The same label has one line in English and two in Croatian, so code that places it cannot
    // assume a fixed height.
    EXPECT_EQ(lines(GUITekst::nextrace()), 1);
    GUITekst::language = 1;
    EXPECT_EQ(lines(GUITekst::nextrace()), 2);
}

// Only the language part of the code counts, in either case and up to a '-', '_', '.' or '@'. So
// "sr-Latn-RS" is read as sr and chooses Croatian, while "en_HR" is read as en and stays English
// despite its region. The part must match whole: "h", "shr" and "hrv " resemble accepted codes but
// give 0, which a prefix or substring search would get wrong.
TEST(GUITekstLanguage, SerboCroatianAndItsStandardVariantsChooseCroatian) {
    struct Case {
        const char* code;
        int language;
    };
    const Case cases[] = {
        {"sh", 1},          {"hr", 1},    {"sr", 1},    {"bs", 1},          {"cnr", 1},
        {"hbs", 1},         {"HR", 1},    {"Sr", 1},    {"hr_HR", 1},       {"sr-Latn-RS", 1},
        {"sr_RS@latin", 1}, {"bs.UTF-8", 1},
        {"en", 0},          {"", 0},      {"de", 0},    {"sl", 0},          {"mk", 0},
        {"h", 0},           {"shr", 0},   {"hrv ", 0},  {"en_HR", 0},       {"C", 0},
    };
    for (const auto& c : cases) {
        // The quotes make the empty code and the trailing space in "hrv " visible in a failure
        // message.
        EXPECT_EQ(GUITekst::LanguageForSystemLanguage(c.code), c.language) << '"' << c.code << '"';
    }
}

TEST_F(GUITekstTest, SetLanguageReadsTheDevice) {
    struct Case {
        const char* code;
        const char* race;
    };
    // The order matters: hr is followed by sr, and en by the empty code, so a language is asked
    // for twice in a row. See the flip below.
    const Case cases[] = {{"hr", "UTRKA"}, {"sr", "UTRKA"}, {"en", "RACE"}, {"", "RACE"},
                          {"bs", "UTRKA"}, {"fr", "RACE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        engine::testing::HarnessOptions options;
        // Set before the harness is built, because the options are handed to its constructor. Each
        // pass builds its own harness, which is gone before the next one starts.
        options.language = c.code;
        engine::testing::Harness h(options);
        // After hr the value is 1, so for sr it is flipped to 0 and SetLanguage has to bring it
        // back to 1. Without the flip, sr would pass on the value hr left behind. The empty code
        // works the same way: 0 becomes 1 and must return to 0.
        GUITekst::language = 1 - GUITekst::language;  // whatever it was, SetLanguage decides
        GUITekst::SetLanguage();
        EXPECT_EQ(GUITekst::race(), c.race);
        EXPECT_EQ(GUITekst::kmh(), "km/h");
    }
}

}  // namespace
