// A whole scene through the harness: a scene file attaches a script that runs a timed
// sequence (1.5 s, then 0 s), draws a button and writes the store when it is pressed.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/game_time.h"
#include "engine/gui/gui.h"
#include "engine/prefs/pref_store.h"
#include "engine/testing/harness.h"
#include "temp_assets.h"

namespace {
using namespace engine;

class TimedButton : public Script {
public:
    // The scene file creates the script by name, so the tests have no addComponent() result to
    // hold and reach it through this pointer, set in start().
    static inline TimedButton* last = nullptr;
    // A value of -1 marks a point the sequence has not reached yet, and the tests check for that.
    double startedAt = -1, afterWait = -1, afterZeroWait = -1;
    long frameAfterWait = -1, frameAfterZeroWait = -1;
    int presses = 0;
    static constexpr Rect kButton{100, 100, 200, 80};

    void start() override {
        last = this;
        startedAt = Time::timeExact();
        startSequence("countdown", countdown());
    }
    Sequence countdown() {
        co_await wait(1.5f);
        afterWait = Time::timeExact();
        frameAfterWait = Time::frameCount();
        co_await wait(0.0f);
        afterZeroWait = Time::timeExact();
        frameAfterZeroWait = Time::frameCount();
    }
    void onGUI() override {
        if (Gui::button(kButton, "Save", Gui::skin().button)) {
            ++presses;
            // Writes the running total over the old value, so two presses leave 2 in the store.
            Prefs::setInt("SAVED_PRESSES", presses);
        }
    }
    void onDestroy() override {
        // Leaves the pointer alone when a newer instance has already taken it over.
        if (last == this) last = nullptr;
    }
};

class TimedButtonScene : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene file refers to the script by this name, so it is registered before a test
        // loads the scene.
        ScriptRegistry::add("TimedButton", [] { return std::make_unique<TimedButton>(); });
        assets.scene("TIMED", R"({ "objects": [ { "name": "SCRIPT", "scripts": ["TimedButton"] } ] })");
        storeFile = assets.root() + "/store.db";
    }
    // The harness is not a member beside it: each test makes a local one, which lets a test choose
    // its store path and ends the harness before the folder is removed.
    enginetest::TempAssets assets;
    std::string storeFile;
};

TEST_F(TimedButtonScene, SequenceWaitsToTheFixedStepAndWaitZeroTakesOneFrame) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("TIMED"));
    TimedButton* s = TimedButton::last;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->runningSequences("countdown"), 1);

    h.runSeconds(1.4);
    EXPECT_LT(s->afterWait, 0) << "resumed before 1.5 s had passed";
    // Runs on until the second wait is over, since both resumptions are compared below, and gives
    // up after 1.0 s.
    ASSERT_TRUE(h.runUntil([&] { return s->afterZeroWait >= 0; }, 1.0));

    const double waited = s->afterWait - s->startedAt;
    EXPECT_GE(waited, 1.5 - 1e-6);
    // With steps of 0.02 s, 1.5 s is 75 steps; resuming at step 76 would give 1.52 s and fail. The
    // 1e-6 allows for rounding in the summed times.
    EXPECT_LT(waited, 1.5 + Time::kFixedStep - 1e-6) << "the wait overshot by a whole step";
    EXPECT_EQ(s->frameAfterZeroWait, s->frameAfterWait + 1);
    EXPECT_NEAR(s->afterZeroWait - s->afterWait, Time::kFixedStep, 1e-6);
    EXPECT_EQ(s->runningSequences("countdown"), 0);
    EXPECT_EQ(h.errorCount(), 0) << (h.log().empty() ? std::string() : h.log().front().text);
}

TEST_F(TimedButtonScene, SequenceTimingHoldsWithUnevenFrames) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("TIMED"));
    TimedButton* s = TimedButton::last;
    ASSERT_NE(s, nullptr);
    // 60 Hz frames: the wait ends on the first frame at or past 1.5 s.
    h.runFrames(200, 1.0 / 60.0);
    // The 200 frames last about 3.33 s and 1.5 s is due around frame 90, so both waits are over by
    // now.
    ASSERT_GE(s->afterWait, 0);
    const double waited = s->afterWait - s->startedAt;
    EXPECT_GE(waited, 1.5 - 1e-6);
    EXPECT_LT(waited, 1.5 + 1.0 / 60.0);
    EXPECT_EQ(s->frameAfterZeroWait, s->frameAfterWait + 1);
}

TEST_F(TimedButtonScene, ButtonPressesOnReleaseInsideOnlyAndStoreKeepsIt) {
    {
        // The enclosing block ends this harness before the store file is opened again at the
        // bottom of the test.
        engine::testing::HarnessOptions options;
        options.storePath = storeFile;
        engine::testing::Harness h(options);
        ASSERT_TRUE(h.loadScene("TIMED"));
        TimedButton* s = TimedButton::last;
        ASSERT_NE(s, nullptr);
        const GuiRecord* button = h.findControl("Save", GuiRecord::Kind::Button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->rect, TimedButton::kButton);
        const Vec2 inside = TimedButton::kButton.center();
        // The button spans x from 100 to 300, so this point lies 50 past its right edge, at 350,
        // and level with its centre.
        const Vec2 outside{TimedButton::kButton.x + TimedButton::kButton.width + 50, inside.y};

        h.platform().touchDown(inside);
        // Held for three frames, to show that neither the touch nor the holding counts as a press.
        h.runFrames(3);
        EXPECT_EQ(s->presses, 0) << "a press must wait for the release";
        h.platform().touchUp();
        h.runFrames(1);
        EXPECT_EQ(s->presses, 1);

        // Pressed inside, dragged out, released outside: no press.
        h.platform().touchDown(inside);
        h.runFrames(1);
        h.platform().touchMove(outside);
        h.runFrames(1);
        h.platform().touchUp();
        h.runFrames(1);
        EXPECT_EQ(s->presses, 1);

        // Pressed outside, released inside: not a press of this button either.
        h.platform().touchDown(outside);
        h.runFrames(1);
        h.platform().touchMove(inside);
        h.runFrames(1);
        h.platform().touchUp();
        h.runFrames(1);
        EXPECT_EQ(s->presses, 1);

        EXPECT_TRUE(h.press("Save"));
        EXPECT_EQ(s->presses, 2);

        // A second store object on the same file sees the value at once.
        PrefStore other(storeFile);
        EXPECT_EQ(other.getInt("SAVED_PRESSES", -1), 2);
    }
    PrefStore reopened(storeFile);
    // The default of -1 tells a missing key from a stored count.
    EXPECT_EQ(reopened.getInt("SAVED_PRESSES", -1), 2);
}

}  // namespace
