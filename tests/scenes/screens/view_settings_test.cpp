// The settings menu's switches after the existing four: LESS MOTION, SMOOTH EDGES and the
// ghost (all off until turned on), each stored at once under its own key, on a tall screen
// where these rows show without scrolling.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/prefs/pref_store.h"
#include "progress/ghost_setting.h"
#include "progress/view_settings.h"
#include "screen_test_support.h"
#include "screens/pos_scr.h"
#include "texts/replay_texts.h"

namespace screentest {
namespace {

class ViewSwitches : public ScreenTest {};

TEST_F(ViewSwitches, EachPressIsStoredAtOnceBesideTheOtherSwitches) {
    const float W = 720.0f, H = 1280.0f;
    auto h = Boot({.width = 720, .height = 1280});
    ASSERT_TRUE(h->loadScene("SETTINGS"));
    h->runFrames(2);
    ASSERT_TRUE(h->press("SETTINGS"));
    h->runFrames(1);
    struct Row {
        int k;
        std::string label;
        const char* key;
        bool stored;
    };
    for (const Row& row : {Row{4, "LESS MOTION", ViewSettings::kReducedMotionKey, false},
                           Row{5, "SMOOTH EDGES", ViewSettings::kSmoothEdgesKey, false},
                           Row{6, ReplayTexts::ghost(), GhostSetting::kKey, false}}) {
        SCOPED_TRACE(row.label);
        const float top = 0.0694f * H + static_cast<float>(row.k) * (0.0781f * W + 0.0416f * H);
        const Rect label{0.17f * W, top, 0.39f * W, 0.0781f * W};
        const Rect button{0.17f * W + 0.39f * W + 0.1f * W, top, 0.2f * W, 0.0781f * W};
        ASSERT_NE(FindAt(*h, label, GuiRecord::Kind::Label, 0.1f), nullptr);
        EXPECT_EQ(FindAt(*h, label, GuiRecord::Kind::Label, 0.1f)->text, row.label);
        bool on = row.stored;
        for (int press = 0; press < 2; ++press) {
            ASSERT_NE(FindAt(*h, button, GuiRecord::Kind::Button, 0.1f), nullptr);
            EXPECT_EQ(FindAt(*h, button, GuiRecord::Kind::Button, 0.1f)->text, on ? "ON" : "OFF");
            TapRect(*h, button);
            on = !on;
            EXPECT_EQ(engine::Prefs::getInt(row.key, -1), on ? 1 : 0);
            h->runFrames(1);
        }
    }
    // The existing four keep their keys.
    EXPECT_EQ(engine::Prefs::getInt("BEEP_SOUND", -1), -1);
}

}  // namespace
}  // namespace screentest

namespace screentest {
namespace {

// On the game's three screen sizes the two new rows show only above BACK: the panel's rows
// scroll in a view that ends where BACK begins.
TEST_F(ViewSwitches, NewRowsNeverShowOverBack) {
    for (auto [w, hgt] : {std::pair{800, 480}, std::pair{1280, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        auto h = Boot({.width = w, .height = hgt});
        ASSERT_TRUE(h->loadScene("SETTINGS"));
        h->runFrames(2);
        ASSERT_TRUE(h->press("SETTINGS"));
        h->runFrames(2);
        const GuiRecord* back = h->findControl("BACK", GuiRecord::Kind::Button);
        ASSERT_NE(back, nullptr);
        int rows = 0;
        for (const GuiRecord& g : h->gui()) {
            const bool ours = g.text == "LESS MOTION" || g.text == "SMOOTH EDGES" ||
                              (g.kind == GuiRecord::Kind::Button && g.rect.y > back->rect.y - 0.5f * back->rect.height && g.text != "BACK");
            if (!ours) continue;
            ++rows;
            ASSERT_TRUE(g.clipped) << "'" << g.text << "' drawn outside the scrolling view";
            if (!g.visible()) continue;
            const float shownBottom = std::min(g.rect.y + g.rect.height, g.clip.y + g.clip.height);
            EXPECT_LE(shownBottom, back->rect.y + 0.5f) << "'" << g.text << "' shows over BACK";
        }
        EXPECT_GE(rows, 2);
    }
}

}  // namespace
}  // namespace screentest
