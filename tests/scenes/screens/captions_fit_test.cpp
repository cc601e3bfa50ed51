// Every caption of every screen fits its control at 800x480 and at 1280x720, in English and
// Croatian: over the GUI pass record of each screen and panel, a button's caption (and that
// of a label or box drawn on its style's picture) measured at the size it is drawn at lies
// inside the control's rectangle less its padding (and clear of its picture's rounded
// ends). The captions that ran out before are drawn smaller; the others keep their size.
#include <map>

#include "engine/gui/text_fit.h"
#include "screen_test_support.h"

namespace screentest {
namespace {

struct Size {
    int w, h;
};

class CaptionsFit : public ScreenTest {
protected:
    // Checks the latest repaint; returns how many captions were drawn smaller.
    int Check(const Harness& h, const std::string& where) {
        int smaller = 0;
        for (const GuiRecord& r : h.gui()) {
            if (r.text.empty() || !r.style) continue;
            const bool control = r.kind == GuiRecord::Kind::Button ||
                                 ((r.kind == GuiRecord::Kind::Label || r.kind == GuiRecord::Kind::Box) &&
                                  r.style->normal.background);
            if (!control) continue;
            const engine::Style& st = *r.style;
            const int size = r.fitFontSize > 0 ? r.fitFontSize : (st.fontSize > 0 ? st.fontSize : 16);
            float w = 0.0f, hh = 0.0f;
            engine::TextFit::captionBox(r.localRect, st, w, hh);
            const engine::TextSize t =
                engine::TextFit::measure(engine::Gui::skin().font, st.bold, r.text, size, st.wordWrap, w);
            EXPECT_GT(t.width, 0.0f) << "the font measures";
            EXPECT_LE(t.width, w + 0.5f) << where << ": '" << r.text << "' at " << size << " px";
            EXPECT_LE(t.height, hh + 0.5f) << where << ": '" << r.text << "' at " << size << " px";
            smaller += r.fitFontSize > 0;
            fitted[r.text] = r.fitFontSize > 0;
        }
        return smaller;
    }
    std::map<std::string, bool> fitted;  // caption -> drawn smaller, over the whole visit
};

TEST_F(CaptionsFit, OnEveryScreenInBothLanguagesAtBothSizes) {
    for (Size sz : {Size{800, 480}, Size{1280, 720}, Size{1920, 1080}, Size{2560, 1080}, Size{720, 1280}, Size{1080, 2400}}) {
        for (int lang : {0, 1}) {
            const std::string where = std::to_string(sz.w) + "x" + std::to_string(sz.h) + (lang ? " hr" : " en");
            SCOPED_TRACE(where);
            GUITekst::language = lang;
            fitted.clear();
            auto h = Boot({.width = sz.w, .height = sz.h});
            Database().addToListOfUnlockedItems(Items().decal(0, 1));
            auto visit = [&](const std::string& scene) {
                ASSERT_TRUE(h->loadScene(scene)) << scene;
                h->runFrames(3);
                Check(*h, where + " " + scene);
            };
            auto panel = [&](const std::string& text, const std::string& name) {
                ASSERT_TRUE(h->press(text)) << name;
                h->runFrames(2);
                Check(*h, where + " " + name);
            };
            ASSERT_NO_FATAL_FAILURE(visit("SHOWROOM"));
            ASSERT_NO_FATAL_FAILURE(visit("TUNE"));
            for (const std::string& p : {GUITekst::decals(), GUITekst::paint(), GUITekst::parts(), GUITekst::spoiler()}) {
                ASSERT_NO_FATAL_FAILURE(panel(p, p));
                ASSERT_NO_FATAL_FAILURE(panel(GUITekst::back(), "garage menu"));
            }
            ASSERT_NO_FATAL_FAILURE(visit("SETTINGS"));
            ASSERT_NO_FATAL_FAILURE(panel(GUITekst::gamesettings(), "game settings"));
            ASSERT_NO_FATAL_FAILURE(panel(GUITekst::back(), "settings menu"));
            ASSERT_NO_FATAL_FAILURE(panel(GUITekst::gameinstructions(), "instructions"));
            for (const char* winner : {"PLAYER", "OPONENT", "NOONE"}) {
                h->store().setString("WINNER", winner);
                ASSERT_NO_FATAL_FAILURE(visit("TROPHEY"));
            }
            ASSERT_NO_FATAL_FAILURE(visit("gameover"));
            ASSERT_NO_FATAL_FAILURE(visit("LADDER"));
            ASSERT_NO_FATAL_FAILURE(visit("CITY"));
            h->runSeconds(2.0);
            Check(*h, where + " race");
            h->pressBack();
            h->runFrames(2);
            Check(*h, where + " race quit dialog");
            ASSERT_NO_FATAL_FAILURE(visit("SHOWROOM"));
            h->pressBack();
            h->runFrames(2);
            Check(*h, where + " quit game dialog");

            // The captions that ran out of their controls before.
            if (lang == 0 && sz.w == 1280) {
                EXPECT_TRUE(fitted[GUITekst::enginesound()]);
            }
            if (lang == 1 && sz.w == 800) {
                EXPECT_TRUE(fitted[GUITekst::gauge()]);
            }
            EXPECT_FALSE(fitted[GUITekst::race()]) << "a caption that fits keeps its size";
        }
    }
}

}  // namespace
}  // namespace screentest
