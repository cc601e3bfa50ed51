// The immediate-mode GUI: presses on release, the pass record under the GUI matrix and scroll
// views, skins and their custom styles.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/resources/texture.h"

using namespace engine;

namespace {

// Drives the immediate-mode GUI the way a frame loop would: each helper call opens a pass for one
// event, runs the screen's drawing code and closes the pass. A button call returns true in the
// pass where its press completes, so tests collect those results over several passes. Repaint
// passes leave a list of records, which the tests read for rectangles, clips, styles and colours.
// Gui's state is static and a press spans passes, so it is reset before each test.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clearCaptured();
        Gui::resetState();
        Gui::setDragThreshold(16.0f);
    }
    void TearDown() override { Log::setEcho(true); }

    // Runs one pass of `draw` for an event.
    void pass(GuiEventType type, Vec2 pos, const std::function<void()>& draw) {
        Gui::beginPass({type, pos});
        draw();
        Gui::endPass();
    }
    void repaint(const std::function<void()>& draw) { pass(GuiEventType::Repaint, {}, draw); }

    static bool near(const Rect& a, const Rect& b) {
        const float e = 1e-3f;
        return std::abs(a.x - b.x) < e && std::abs(a.y - b.y) < e && std::abs(a.width - b.width) < e &&
               std::abs(a.height - b.height) < e;
    }
    Style style;
};

// A screen of two buttons side by side; remembers what was pressed in each pass.
struct TwoButtons {
    Style style;
    // A covers x 100 to 300 and B x 400 to 600, both y 100 to 150. The gap between them lets a
    // pointer be on neither.
    Rect a{100, 100, 200, 50}, b{400, 100, 200, 50};
    std::vector<std::string> pressed;
    // Runs the same way for every kind of pass. The order matters, because a press is tied to a
    // button's place in the drawing order as well as to its rectangle.
    void draw() {
        if (Gui::button(a, "A", style)) pressed.push_back("A");
        if (Gui::button(b, "B", style)) pressed.push_back("B");
    }
};

TEST_F(GuiTest, ButtonReportsAPressInTheReleasePassOnly) {
    TwoButtons s;
    auto draw = [&] { s.draw(); };
    pass(GuiEventType::PointerDown, {150, 120}, draw);
    EXPECT_TRUE(s.pressed.empty());
    // The held state shows only in a repaint, so one is run between press and release. It must not
    // disturb the press in progress.
    repaint(draw);
    ASSERT_EQ(Gui::lastRepaint().size(), 2u);
    EXPECT_TRUE(Gui::lastRepaint()[0].activeState);  // held down
    EXPECT_TRUE(Gui::lastRepaint()[0].hover);
    EXPECT_FALSE(Gui::lastRepaint()[1].activeState);
    // A move of 10 and 5 pixels stays under the drag threshold of 16, so the press survives it.
    pass(GuiEventType::PointerMove, {160, 125}, draw);
    EXPECT_TRUE(s.pressed.empty());
    pass(GuiEventType::PointerUp, {160, 125}, draw);
    EXPECT_EQ(s.pressed, std::vector<std::string>{"A"});
    repaint(draw);
    pass(GuiEventType::PointerUp, {160, 125}, draw);  // a second release without a press
    EXPECT_EQ(s.pressed, std::vector<std::string>{"A"});
    EXPECT_FALSE(Gui::lastRepaint()[0].activeState);
}

// Plays sequences of events against a fresh two-button screen and compares the presses in order. A
// press needs the pointer to go down on a button, stay within the drag threshold while held, and
// come up on the same button.
TEST_F(GuiTest, OnlyAReleaseOverThePressedControlIsAPress) {
    struct Case {
        const char* name;
        std::vector<std::pair<GuiEventType, Vec2>> events;
        std::vector<std::string> expected;
    };
    // The near edges belong to a rectangle and the far edges do not: A ends at 300 and 150, so
    // 299.5, 149.5 is inside and 300, 150 is outside.
    const Vec2 inA{150, 120}, inB{450, 120}, outside{50, 400}, edgeA{299.5f, 149.5f}, pastA{300, 150};
    // For the drag cases the distance from the press counts: an offset of 9, 9 is about 12.7 and
    // one of 10, 10 about 14.1, both under 16. An offset of 17, 0 is over it, although x 167 is
    // still well inside A.
    const Case cases[] = {
        {"down and up in A", {{GuiEventType::PointerDown, inA}, {GuiEventType::PointerUp, inA}}, {"A"}},
        {"released outside", {{GuiEventType::PointerDown, inA}, {GuiEventType::PointerUp, outside}}, {}},
        {"pressed outside, released in A", {{GuiEventType::PointerDown, outside}, {GuiEventType::PointerUp, inA}}, {}},
        {"pressed A, released on B", {{GuiEventType::PointerDown, inA}, {GuiEventType::PointerUp, inB}}, {}},
        // Farther than the drag threshold while held is a drag: coming back presses nothing.
        {"dragged out and back in",
         {{GuiEventType::PointerDown, inA},
          {GuiEventType::PointerMove, outside},
          {GuiEventType::PointerMove, inA},
          {GuiEventType::PointerUp, inA}},
         {}},
        {"dragged within the threshold", {{GuiEventType::PointerDown, inA},
                                           {GuiEventType::PointerMove, inA + Vec2(9, 9)},
                                           {GuiEventType::PointerUp, inA + Vec2(10, 10)}},
         {"A"}},
        {"dragged past the threshold inside the button", {{GuiEventType::PointerDown, inA},
                                                           {GuiEventType::PointerMove, inA + Vec2(17, 0)},
                                                           {GuiEventType::PointerUp, inA + Vec2(17, 0)}},
         {}},
        {"dragged out and released outside",
         {{GuiEventType::PointerDown, inA}, {GuiEventType::PointerMove, inA}, {GuiEventType::PointerUp, outside}},
         {}},
        {"edge inside", {{GuiEventType::PointerDown, edgeA}, {GuiEventType::PointerUp, edgeA}}, {"A"}},
        {"far edge is outside", {{GuiEventType::PointerDown, pastA}, {GuiEventType::PointerUp, pastA}}, {}},
        {"two presses", {{GuiEventType::PointerDown, inA}, {GuiEventType::PointerUp, inA},
                         {GuiEventType::PointerDown, inB}, {GuiEventType::PointerUp, inB}}, {"A", "B"}},
        {"release of an earlier press after a new press elsewhere",
         {{GuiEventType::PointerDown, inA}, {GuiEventType::PointerDown, outside}, {GuiEventType::PointerUp, inA}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the press state of the previous sequence, so the cases do not depend on their
        // order.
        Gui::resetState();
        TwoButtons s;
        for (auto [type, pos] : c.events) {
            pass(type, pos, [&] { s.draw(); });
            // Repaints after each event, as frames would, so the sequences also show that drawing
            // neither ends nor repeats a press.
            repaint([&] { s.draw(); });
        }
        EXPECT_EQ(s.pressed, c.expected);
    }
}

// Nothing but place and rectangle links a button across passes, so both have to match between
// press and release. This keeps a press begun on one screen from landing on a button of the next.
TEST_F(GuiTest, AControlThatMovedOrChangedPlaceBetweenPressAndReleaseIsNotPressed) {
    Style st;
    Rect r{100, 100, 200, 50};
    bool pressed = false;
    // Pressed while it was the second button; on release it is the first one drawn.
    pass(GuiEventType::PointerDown, {150, 120}, [&] {
        // Takes the first place in the drawing order and lies away from the pointer, which makes X
        // the second control in this pass.
        Gui::button({0, 0, 10, 10}, "other", st);
        Gui::button(r, "X", st);
    });
    pass(GuiEventType::PointerUp, {150, 120}, [&] { pressed = Gui::button(r, "X", st); });
    EXPECT_FALSE(pressed);

    // Same order, but its rectangle changed (another screen's button in the same place).
    pass(GuiEventType::PointerDown, {150, 120}, [&] { Gui::button(r, "X", st); });
    // The pointer at 150, 120 is inside this larger rectangle too, and the button is again the
    // first drawn. The changed rectangle is what has to prevent the press.
    pass(GuiEventType::PointerUp, {150, 120}, [&] { pressed = Gui::button({90, 90, 220, 70}, "Y", st); });
    EXPECT_FALSE(pressed);

    // Overlapping buttons: the first drawn takes the press.
    bool first = false, second = false;
    auto overlap = [&] {
        // The results are gathered with |= because the closure runs for both the down and the up
        // pass. It also evaluates the button call every time, which a short-circuiting || would
        // skip once the flag is set.
        first |= Gui::button(r, "first", st);
        second |= Gui::button(r, "second", st);
    };
    pass(GuiEventType::PointerDown, {150, 120}, overlap);
    pass(GuiEventType::PointerUp, {150, 120}, overlap);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
}

// A record carries two rectangles: the one on screen after the matrix, and the one the caller
// passed. With x doubled and y halved, 10, 20, 100, 40 becomes 20, 10, 200, 20 on screen.
TEST_F(GuiTest, RecordsRectanglesOnScreenUnderTheMatrix) {
    std::shared_ptr<Texture> tex = std::make_shared<Texture>();
    repaint([&] {
        Gui::setMatrix(glm::scale(Mat4(1.0f), Vec3(2.0f, 0.5f, 1.0f)));
        Gui::label({10, 20, 100, 40}, "scaled", style);
        Gui::drawTexture({0, 0, 50, 50}, tex, ScaleMode::ScaleToFit, false);
    });
    const auto& rec = Gui::lastRepaint();
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].kind, GuiRecord::Kind::Label);
    EXPECT_EQ(rec[0].text, "scaled");
    EXPECT_TRUE(near(rec[0].rect, {20, 10, 200, 20}));
    EXPECT_TRUE(near(rec[0].localRect, {10, 20, 100, 40}));
    EXPECT_EQ(rec[1].kind, GuiRecord::Kind::Texture);
    EXPECT_EQ(rec[1].texture, tex);
    EXPECT_EQ(rec[1].scaleMode, ScaleMode::ScaleToFit);
    EXPECT_FALSE(rec[1].alphaBlend);

    // The matrix starts as identity in every pass.
    repaint([&] {
        EXPECT_EQ(Gui::matrix(), Mat4(1.0f));
        Gui::label({10, 20, 100, 40}, "plain", style);
    });
    // The same rectangle as in the scaled pass now comes out unchanged, so the scale did not carry
    // over.
    EXPECT_TRUE(near(Gui::lastRepaint()[0].rect, {10, 20, 100, 40}));
}

TEST_F(GuiTest, RotationAboutAPivotMovesTheRecordAndTheHitArea) {
    // A 100 x 20 needle to the right of the pivot (200, 200), turned 90 degrees: on a y-down
    // screen it then points down, covering x 190..210, y 200..300.
    const Rect needle{200, 190, 100, 20};
    bool pressed = false;
    auto draw = [&] {
        // Set inside the closure, since each pass starts from the identity and the hit test needs
        // the same rotation as the repaint.
        Gui::rotateAroundPivot(90.0f, {200, 200});
        pressed |= Gui::button(needle, "needle", style);
    };
    repaint(draw);
    EXPECT_TRUE(near(Gui::lastRepaint()[0].rect, {190, 200, 20, 100}));

    // The first point lies on the turned needle. The second lies where the needle would be without
    // the rotation, so a hit test that ignored the matrix would get both wrong.
    for (auto [point, expected] : {std::pair{Vec2{200, 280}, true}, std::pair{Vec2{280, 200}, false}}) {
        pressed = false;
        pass(GuiEventType::PointerDown, point, draw);
        pass(GuiEventType::PointerUp, point, draw);
        EXPECT_EQ(pressed, expected) << point.x << "," << point.y;
    }

    // The rotation is premultiplied: under a scale it still turns about the screen pivot.
    repaint([&] {
        Gui::setMatrix(glm::scale(Mat4(1.0f), Vec3(2.0f, 2.0f, 1.0f)));
        Gui::rotateAroundPivot(180.0f, {200, 200});
        Gui::box({100, 100, 50, 50}, "", style);  // (200..300) scaled, then turned about (200, 200)
    });
    // The box covers 200 to 300 after scaling, and half a turn about 200, 200 takes it to 100 to
    // 200. Were the rotation applied before the scale, the box would land at 500 to 600.
    EXPECT_TRUE(near(Gui::lastRepaint()[0].rect, {100, 100, 100, 100}));
}

// Content is drawn at the view's position minus the scroll offset: the top button at 100 + 0 - 50
// = 50, the other at 100 + 60 - 50 = 110. The view covers y 100 to 200, so the first is wholly
// hidden and the second wholly shown. Hidden controls are still recorded, marked as clipped and
// not visible.
TEST_F(GuiTest, ScrollViewOffsetsClipsAndClampsItsContent) {
    const Rect position{100, 100, 200, 100};
    const Rect content{0, 0, 200, 300};
    Vec2 scroll{0, 50};
    bool topPressed = false, lowPressed = false;
    auto draw = [&] {
        // The returned offset is stored and passed in again on the next pass; the caller owns the
        // scroll position.
        scroll = Gui::beginScrollView(position, scroll, content);
        topPressed |= Gui::button({0, 0, 200, 40}, "top", style);     // scrolled out of view
        lowPressed |= Gui::button({0, 60, 200, 40}, "shown", style);
        Gui::endScrollView();
        Gui::label({0, 0, 50, 20}, "after", style);
    };
    repaint(draw);
    const auto& rec = Gui::lastRepaint();
    // The view's begin and end are records of their own, around the two buttons and followed by
    // the label.
    ASSERT_EQ(rec.size(), 5u);
    EXPECT_EQ(rec[0].kind, GuiRecord::Kind::ScrollViewBegin);
    EXPECT_TRUE(near(rec[0].rect, position));
    EXPECT_TRUE(near(rec[1].rect, {100, 50, 200, 40}));
    EXPECT_TRUE(rec[1].clipped);
    EXPECT_FALSE(rec[1].visible());
    EXPECT_TRUE(near(rec[2].rect, {100, 110, 200, 40}));
    EXPECT_TRUE(rec[2].visible());
    EXPECT_TRUE(near(rec[2].clip, position));
    EXPECT_EQ(rec[3].kind, GuiRecord::Kind::ScrollViewEnd);
    EXPECT_TRUE(near(rec[4].rect, {0, 0, 50, 20}));  // the offset ends with the view
    EXPECT_FALSE(rec[4].clipped);

    // The hidden button's rectangle reaches y 50..90, above the view: a tap there is not on it.
    pass(GuiEventType::PointerDown, {150, 70}, draw);
    pass(GuiEventType::PointerUp, {150, 70}, draw);
    EXPECT_FALSE(topPressed);
    // Lies on the second button, which is on screen at y 110 to 150.
    pass(GuiEventType::PointerDown, {150, 120}, draw);
    pass(GuiEventType::PointerUp, {150, 120}, draw);
    EXPECT_TRUE(lowPressed);

    // The offset is held between zero and content size minus view size on each axis, and the upper
    // limit does not go below zero. With a view of 200 by 100, content 300 high allows 200 and
    // content 260 wide allows 60. An offset that is not a number becomes 0 and leaves the other
    // axis alone.
    struct Clamp {
        Vec2 asked, content, expected;
    } clamps[] = {
        {{0, 1000}, {200, 300}, {0, 200}},
        {{0, -40}, {200, 300}, {0, 0}},
        {{30, 30}, {150, 80}, {0, 0}},  // content smaller than the view: nothing to scroll
        {{500, 10}, {260, 300}, {60, 10}},
        {{NAN, 5}, {200, 300}, {0, 5}},
    };
    for (const Clamp& c : clamps) {
        Vec2 got;
        repaint([&] {
            got = Gui::beginScrollView(position, c.asked, {0, 0, c.content.x, c.content.y});
            Gui::endScrollView();
        });
        EXPECT_EQ(got, c.expected) << c.asked.x << "," << c.asked.y;
    }
}

// Offsets add up through nested views and the clip is the overlap of both. The outer view ends at
// y 220 and the inner one starts at y 80, which leaves a height of 140; in x they coincide at 20
// to 220.
TEST_F(GuiTest, NestedScrollViewUnderAScaleClipsToBoth) {
    repaint([&] {
        Gui::setMatrix(glm::scale(Mat4(1.0f), Vec3(2.0f, 2.0f, 1.0f)));
        Gui::beginScrollView({10, 10, 100, 100}, {0, 20}, {0, 0, 100, 400});
        Gui::beginScrollView({0, 50, 100, 100}, {0, 0}, {0, 0, 100, 100});
        Gui::label({0, 0, 10, 10}, "deep", style);
        Gui::endScrollView();
        Gui::endScrollView();
    });
    const auto& rec = Gui::lastRepaint();
    // Two begins, the label and two ends, so the label is at index 2.
    ASSERT_EQ(rec.size(), 5u);
    // x: (10 + 0 + 0) * 2; y: (10 - 20 + 50 + 0) * 2
    EXPECT_TRUE(near(rec[2].rect, {20, 80, 20, 20}));
    // Outer view on screen: 20..220 both ways; inner: y (10 - 20 + 50) * 2 = 80 .. 280.
    EXPECT_TRUE(near(rec[2].clip, {20, 80, 200, 140}));
}

TEST_F(GuiTest, UnbalancedScrollViewsAreReportedAndRepaired) {
    // An end without a begin logs one error and the pass carries on.
    repaint([&] { Gui::endScrollView(); });
    EXPECT_EQ(Log::count(LogLevel::Error), 1);
    // A view left open here must not leak its offset of 100, 100 or its clip into the next pass,
    // which the label drawn there checks.
    repaint([&] {
        Gui::beginScrollView({100, 100, 10, 10}, {0, 0}, {0, 0, 10, 10});
    });
    repaint([&] { Gui::label({0, 0, 10, 10}, "fresh pass", style); });
    EXPECT_TRUE(near(Gui::lastRepaint()[0].rect, {0, 0, 10, 10}));
    EXPECT_FALSE(Gui::lastRepaint()[0].clipped);
}

// The record takes the font size at the time of the call. Both labels use the same style object,
// so a record that only pointed to it would show 40 for both.
TEST_F(GuiTest, RecordKeepsTheFontSizeInForceAtEachControl) {
    // Screens set a style's font size just before each control.
    repaint([&] {
        style.fontSize = 12;
        Gui::label({0, 0, 10, 10}, "small", style);
        style.fontSize = 40;
        Gui::label({0, 20, 10, 10}, "big", style);
        Gui::setColor({1, 0, 0, 0.5f});
        Gui::box({0, 40, 10, 10}, "tinted", style);
    });
    const auto& rec = Gui::lastRepaint();
    EXPECT_EQ(rec[0].fontSize, 12);
    EXPECT_EQ(rec[1].fontSize, 40);
    EXPECT_EQ(rec[2].color, Vec4(1, 0, 0, 0.5f));
    // The tint, like the matrix, starts afresh in each pass, here as opaque white.
    repaint([&] { EXPECT_EQ(Gui::color(), Vec4(1.0f)); });
}

TEST_F(GuiTest, SkinsAndCustomStyles) {
    repaint([&] { EXPECT_EQ(Gui::skin().button.name, "button"); });  // built-in default

    auto skin = std::make_shared<Skin>();
    skin->path = "screens/menu";
    // Two styles, so indices 0 and 1 exist and the lookups of 5 and 2 below both miss.
    skin->customStyles.resize(2);
    skin->customStyles[1].name = "title";
    repaint([&] {
        Gui::setSkin(skin);
        EXPECT_EQ(&Gui::skin(), skin.get());
        EXPECT_EQ(Gui::skin().custom(1).name, "title");
        Style& missing = Gui::skin().custom(5);
        missing.fontSize = 99;  // a caller changing the shared style does not spoil the next miss
        // A second miss must return default values again, although the caller has just written 99
        // through the reference from the first.
        EXPECT_EQ(Gui::skin().custom(2).fontSize, Style{}.fontSize);
    });
    EXPECT_EQ(Log::count(LogLevel::Error), 1);  // one line for this skin
    EXPECT_EQ(Log::countContaining("screens/menu"), 1);
    repaint([&] { EXPECT_NE(&Gui::skin(), skin.get()); });  // a new pass starts with the default

    Skin other;
    other.path = "screens/other";
    // This skin has no custom styles, so even index 0 misses. The error is counted per skin: two
    // misses on the first gave one line, and this one adds its own.
    other.custom(0);
    EXPECT_EQ(Log::count(LogLevel::Error), 2);
    EXPECT_EQ(Log::countContaining("screens/other"), 1);
}

// Fits pictures of different shapes into a 200 by 200 area. A 100 by 50 picture scaled to fit
// doubles to 200 by 100 and is centred at y 50. Scaled to crop it grows fourfold to 400 by 200, so
// only the middle half of its width is shown, from 0.25 with a width of 0.5. A picture of size
// zero has no proportions to keep and fills the area.
TEST_F(GuiTest, ScaledTextureRectangles) {
    struct Case {
        ScaleMode mode;
        int w, h;
        Rect draw, uv;
    } cases[] = {
        {ScaleMode::StretchToFill, 100, 50, {0, 0, 200, 200}, {0, 0, 1, 1}},
        {ScaleMode::ScaleToFit, 100, 50, {0, 50, 200, 100}, {0, 0, 1, 1}},
        {ScaleMode::ScaleToFit, 50, 100, {50, 0, 100, 200}, {0, 0, 1, 1}},
        {ScaleMode::ScaleAndCrop, 100, 50, {0, 0, 200, 200}, {0.25f, 0, 0.5f, 1}},
        {ScaleMode::ScaleAndCrop, 50, 100, {0, 0, 200, 200}, {0, 0.25f, 1, 0.5f}},
        {ScaleMode::ScaleToFit, 0, 0, {0, 0, 200, 200}, {0, 0, 1, 1}},  // an empty picture
    };
    for (const Case& c : cases) {
        Rect d, uv;
        // Both results come back through the last two arguments: where to draw, and which part of
        // the picture to take as fractions of its size.
        scaledTextureRect({0, 0, 200, 200}, c.w, c.h, c.mode, d, uv);
        EXPECT_TRUE(near(d, c.draw)) << static_cast<int>(c.mode) << " " << c.w << "x" << c.h;
        EXPECT_TRUE(near(uv, c.uv)) << static_cast<int>(c.mode) << " " << c.w << "x" << c.h;
    }
}

}  // namespace
