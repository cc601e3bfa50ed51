// The scriptable platform: scripted touches become device-like touches (screen pixels, y up,
// movement since the last frame, phases) and GUI pointer events; keys last one poll.
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/headless/headless_platform.h"

using namespace engine;

namespace {

struct Frame {
    std::vector<GuiEvent> events;
};

Frame poll(HeadlessPlatform& p) {
    Frame f;
    p.pollEvents(f.events);
    return f;
}

TEST(HeadlessPlatform, TouchGoesThroughItsPhasesInScreenPixelsWithYUp) {
    HeadlessPlatform p(800, 600);
    p.touchDown({100, 50});
    Frame f = poll(p);
    ASSERT_EQ(p.touches().size(), 1u);
    EXPECT_EQ(p.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(p.touches()[0].position, Vec2(100, 550));
    EXPECT_EQ(p.touches()[0].deltaPosition, Vec2(0, 0));
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].type, GuiEventType::PointerDown);
    EXPECT_EQ(f.events[0].position, Vec2(100, 50));  // GUI events stay in GUI pixels

    f = poll(p);
    EXPECT_EQ(p.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_TRUE(f.events.empty());

    // Two moves in one frame: one movement since the last frame. Up the screen is +y.
    p.touchMove({110, 40});
    p.touchMove({130, 20});
    f = poll(p);
    EXPECT_EQ(p.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(p.touches()[0].position, Vec2(130, 580));
    EXPECT_EQ(p.touches()[0].deltaPosition, Vec2(30, 30));
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_EQ(f.events[1].type, GuiEventType::PointerMove);
    EXPECT_EQ(f.events[1].position, Vec2(130, 20));

    poll(p);
    EXPECT_EQ(p.touches()[0].deltaPosition, Vec2(0, 0));  // movement is per frame

    p.touchUp();
    f = poll(p);
    ASSERT_EQ(p.touches().size(), 1u);
    EXPECT_EQ(p.touches()[0].phase, TouchPhase::Ended);
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].type, GuiEventType::PointerUp);
    EXPECT_EQ(f.events[0].position, Vec2(130, 20));

    poll(p);
    EXPECT_TRUE(p.touches().empty());
}

TEST(HeadlessPlatform, ATapWithinOneFrameIsSeenOnceAndNothingLeaks) {
    HeadlessPlatform p(640, 480);
    p.touchDown({10, 10});
    p.touchUp();
    Frame f = poll(p);
    ASSERT_EQ(f.events.size(), 2u);
    EXPECT_EQ(f.events[0].type, GuiEventType::PointerDown);
    EXPECT_EQ(f.events[1].type, GuiEventType::PointerUp);
    ASSERT_EQ(p.touches().size(), 1u);
    EXPECT_EQ(p.touches()[0].phase, TouchPhase::Ended);
    poll(p);
    EXPECT_TRUE(p.touches().empty());

    // A release with no finger down and a move with none give no touches.
    p.touchUp();
    p.touchMove({5, 5});
    f = poll(p);
    EXPECT_TRUE(p.touches().empty());
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].type, GuiEventType::PointerMove);  // hover only
}

TEST(HeadlessPlatform, ScreenSizeChangesTheYFlip) {
    HeadlessPlatform p(800, 600);
    p.setScreenSize(1080, 1920);
    EXPECT_EQ(p.screenWidth(), 1080);
    EXPECT_EQ(p.screenHeight(), 1920);
    p.touchDown({0, 1920});
    poll(p);
    EXPECT_EQ(p.touches()[0].position, Vec2(0, 0));  // bottom-left corner
}

TEST(HeadlessPlatform, KeysWentDownForOnePoll) {
    HeadlessPlatform p;
    p.pressKey(Key::Back);
    EXPECT_FALSE(p.keyWentDown(Key::Back));  // not before the frame polls
    poll(p);
    EXPECT_TRUE(p.keyWentDown(Key::Back));
    EXPECT_FALSE(p.keyWentDown(Key::Up));
    poll(p);
    EXPECT_FALSE(p.keyWentDown(Key::Back));
}

TEST(HeadlessPlatform, LeaderboardCallsAreCounted) {
    HeadlessPlatform p;
    EXPECT_EQ(Application::leaderboardScene(), "LADDER");
    Application::setLeaderboardScene("");  // no world runs here; nothing to show
    p.openLeaderboard();
    p.openLeaderboard();
    EXPECT_EQ(p.leaderboardOpened(), 2);
    Application::setLeaderboardScene("LADDER");
}

}  // namespace
