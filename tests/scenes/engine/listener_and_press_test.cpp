// The frame loop puts the audio listener at the main camera; the harness presses only what a
// player could touch (not a button scrolled out of its view).
#include <gtest/gtest.h>

#include "engine/gui/gui.h"
#include "engine/testing/harness.h"
#include "temp_assets.h"

namespace {
using namespace engine;

std::vector<AudioCall> listenerCalls(const engine::testing::Harness& h) {
    std::vector<AudioCall> out;
    for (const AudioCall& c : h.audio())
        if (c.kind == AudioCall::Kind::Listener) out.push_back(c);
    return out;
}

class ListenerTest : public ::testing::Test {
protected:
    enginetest::TempAssets assets;
    engine::testing::Harness h;
    World& w = h.world();
    GameObject* camera(const char* name, Vec3 at, int depth) {
        GameObject* o = w.createObject(name);
        o->transform().setLocalPosition(at);
        o->addComponent<Camera>()->depth = depth;
        return o;
    }
};

TEST_F(ListenerTest, ListenerStandsAtTheShownCameraOfLowestDepthAndMovesOnlyWithIt) {
    h.runFrames(2);
    EXPECT_TRUE(listenerCalls(h).empty()) << "no camera, no listener";

    GameObject* mirror = camera("mirror", {0, 2, -1}, 5);
    GameObject* holder = w.createObject("holder");
    holder->transform().setLocalPosition({10, 0, 0});
    holder->transform().setLocalEulerAngles({0, 90, 0});
    GameObject* player = camera("player", {0, 1, 0}, -1);
    player->transform().setParent(&holder->transform(), false);
    GameObject* tie = camera("tie", {7, 7, 7}, -1);  // same depth, made later: not chosen
    (void)tie;

    struct Step {
        const char* what;
        std::function<void()> change;
        bool told;  // a new listener call this frame
        Vec3 at;
    };
    const Step steps[] = {
        {"lowest depth, in its parent's frame", [] {}, true, {10, 1, 0}},
        {"still", [] {}, false, {}},
        {"the holder turns", [&] { holder->transform().setLocalEulerAngles({0, 0, 0}); }, true, {10, 1, 0}},
        {"the camera moves", [&] { player->transform().setLocalPosition({0, 3, 0}); }, true, {10, 3, 0}},
        {"its holder hidden: the tie", [&] { holder->setActive(false); }, true, {7, 7, 7}},
        {"the tie destroyed: the mirror", [&] { w.destroy(tie); }, true, {0, 2, -1}},
        {"every camera gone: it stays", [&] {
             w.destroy(mirror);
             w.destroy(holder);
         }, false, {}},
    };
    for (const Step& s : steps) {
        const std::size_t before = listenerCalls(h).size();
        s.change();
        h.runFrames(1);
        const auto calls = listenerCalls(h);
        ASSERT_EQ(calls.size(), before + (s.told ? 1 : 0)) << s.what;
        if (s.told) {
            EXPECT_NEAR(calls.back().position.x, s.at.x, 1e-5f) << s.what;
            EXPECT_NEAR(calls.back().position.y, s.at.y, 1e-5f) << s.what;
            EXPECT_NEAR(calls.back().position.z, s.at.z, 1e-5f) << s.what;
        }
    }
}

// A scroll view 100 px tall holding three rows of 80 px: "far" is wholly below the view,
// "edge" half in it. Below the view a second "far" button stands in plain sight.
class ScrolledButtons : public Script {
public:
    static inline ScrolledButtons* last = nullptr;
    int scrolledFar = 0, plainFar = 0, edge = 0, only = 0;
    void start() override { last = this; }
    void onDestroy() override {
        if (last == this) last = nullptr;
    }
    void onGUI() override {
        Style& b = Gui::skin().button;
        Gui::beginScrollView({0, 0, 300, 100}, Vec2(0.0f), {0, 0, 280, 400});
        Gui::button({0, 0, 280, 60}, "top", b);
        edge += Gui::button({0, 60, 280, 80}, "edge", b);
        scrolledFar += Gui::button({0, 200, 280, 80}, "far", b);
        only += Gui::button({0, 300, 280, 80}, "only below", b);
        Gui::endScrollView();
        plainFar += Gui::button({0, 400, 280, 80}, "far", b);
    }
};

TEST(HarnessPress, PressesWhatShowsAndRefusesWhatIsScrolledOut) {
    enginetest::TempAssets assets;
    ScriptRegistry::add("ScrolledButtons", [] { return std::make_unique<ScrolledButtons>(); });
    assets.scene("SCROLLED", R"({ "objects": [ { "name": "ui", "scripts": ["ScrolledButtons"] } ] })");
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("SCROLLED"));
    h.runFrames(1);
    ScrolledButtons* s = ScrolledButtons::last;
    ASSERT_NE(s, nullptr);

    // The first "far" drawn is out of view: the one that shows is found and pressed.
    const GuiRecord* far = h.findControl("far", GuiRecord::Kind::Button);
    ASSERT_NE(far, nullptr);
    EXPECT_TRUE(far->visible());
    EXPECT_FLOAT_EQ(far->rect.y, 400.0f);
    EXPECT_TRUE(h.press("far"));
    EXPECT_EQ(s->plainFar, 1);
    EXPECT_EQ(s->scrolledFar, 0);

    // Half in view: pressed where it shows, not at its hidden middle.
    EXPECT_TRUE(h.press("edge"));
    EXPECT_EQ(s->edge, 1);

    // Wholly out of view: still drawn (its layout can be read), but not pressable.
    const GuiRecord* only = h.findControl("only below");
    ASSERT_NE(only, nullptr);
    EXPECT_FALSE(only->visible());
    EXPECT_FALSE(h.press("only below"));
    EXPECT_EQ(s->only, 0);
}

}  // namespace
