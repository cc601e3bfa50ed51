// The keyboard and pad focus of the GUI: hidden until a key is used, reading order for Tab,
// the nearest button for the arrows, presses on the next repaint, keys a screen keeps for
// itself, a default button, a pointer press hiding it again, and scroll views brought round.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gui/gui.h"

using namespace engine;

namespace {

// A screen of named buttons; remembers the presses.
struct Screen {
    struct Button {
        std::string text;
        Rect rect;
    };
    std::vector<Button> buttons;
    std::vector<std::string> pressed;
    std::vector<Key> claims;
    int defaultButton = -1;
    Style style;
    void draw() {
        for (Key k : claims) Gui::claimKey(k);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (Gui::button(buttons[i].rect, buttons[i].text, style)) pressed.push_back(buttons[i].text);
            if (static_cast<int>(i) == defaultButton) Gui::markDefault();
        }
    }
};

// 3 x 2 grid, drawn in an order that is not the reading order.
Screen grid() {
    Screen s;
    s.buttons = {{"c", {500, 100, 100, 50}}, {"a", {100, 100, 100, 50}}, {"b", {300, 110, 100, 50}},
                 {"f", {500, 300, 100, 50}}, {"d", {100, 300, 100, 50}}, {"e", {300, 300, 100, 50}}};
    return s;
}

class GuiFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Gui::resetState();
        Gui::setDragThreshold(16.0f);
        // Leave the focus of an earlier test behind: a pointer press hides it.
        Gui::beginPass({GuiEventType::PointerDown, {-100, -100}});
        Gui::endPass();
        Gui::beginPass({GuiEventType::PointerUp, {-100, -100}});
        Gui::endPass();
    }
    void TearDown() override { Log::setEcho(true); }

    // One frame: the keys reach the repaint pass.
    void frame(Screen& s, KeyMask keys = 0) {
        Gui::setNavigationKeys(keys);
        Gui::beginPass({GuiEventType::Repaint, {}});
        s.draw();
        Gui::endPass();
    }
    void key(Screen& s, Key k) {
        frame(s, keyBit(k));
        frame(s);  // the move shows, and a press lands, on the next repaint
    }
    static std::string focusedText() {
        const GuiRecord* f = Gui::focused();
        return f ? f->text : std::string("(none)");
    }
    static int ringCount() {
        int n = 0;
        for (const auto& r : Gui::lastRepaint()) n += r.kind == GuiRecord::Kind::Focus;
        return n;
    }
};

TEST_F(GuiFocusTest, NothingIsFocusedUntilAKeyAndAPointerPressHidesItAgain) {
    Screen s = grid();
    frame(s);
    frame(s);
    EXPECT_EQ(ringCount(), 0);
    EXPECT_EQ(Gui::lastRepaint().size(), s.buttons.size());  // the record is exactly the buttons
    key(s, Key::Tab);
    EXPECT_EQ(ringCount(), 1);
    EXPECT_EQ(focusedText(), "a");
    EXPECT_TRUE(s.pressed.empty());  // the first key only shows the focus

    Gui::beginPass({GuiEventType::PointerDown, {550, 320}});
    s.draw();
    Gui::endPass();
    Gui::beginPass({GuiEventType::PointerUp, {550, 320}});
    s.draw();
    Gui::endPass();
    frame(s);
    EXPECT_EQ(ringCount(), 0);
    EXPECT_EQ(s.pressed, std::vector<std::string>{"f"});
    EXPECT_EQ(Gui::lastRepaint().size(), s.buttons.size());
}

TEST_F(GuiFocusTest, TabGoesInReadingOrderAndWrapsBothWays) {
    Screen s = grid();
    key(s, Key::Tab);
    std::string forward = focusedText();
    for (int i = 0; i < 6; ++i) {
        key(s, Key::Tab);
        forward += focusedText();
    }
    EXPECT_EQ(forward, "abcdefa");
    std::string back;
    for (int i = 0; i < 3; ++i) {
        key(s, Key::BackTab);
        back += focusedText();
    }
    EXPECT_EQ(back, "fed");
}

TEST_F(GuiFocusTest, ArrowsAndThePadGoToTheNearestButtonThatWay) {
    struct Case {
        std::vector<Key> keys;
        const char* expected;
    } cases[] = {
        {{Key::Right}, "b"},                     // first key focuses "a", then right
        {{Key::Right, Key::Right}, "c"},
        {{Key::Right, Key::Right, Key::Right}, "c"},  // nothing farther: stays
        {{Key::Down}, "d"},
        {{Key::PadDown, Key::PadRight}, "e"},
        {{Key::Down, Key::Right, Key::Up}, "b"},
        {{Key::Left}, "a"},
    };
    for (const Case& c : cases) {
        SetUp();
        Screen s = grid();
        key(s, Key::Tab);  // focus on "a"
        std::string trail;
        for (Key k : c.keys) key(s, k);
        EXPECT_EQ(focusedText(), c.expected) << "after " << c.keys.size() << " keys";
    }
}

TEST_F(GuiFocusTest, ArrowsPickTheButtonStraightThatWayOverANearerOneFarToTheSide) {
    // From "from": "straight" lies 250 px that way; "aside" only 120 px that way but 300 px
    // off to the side; "behind" lies the other way, nearer still.
    struct Case {
        Key key;
        Vec2 dir;
    } cases[] = {{Key::Down, {0, 1}}, {Key::Up, {0, -1}}, {Key::Left, {-1, 0}}, {Key::Right, {1, 0}},
                 {Key::PadDown, {0, 1}}, {Key::PadRight, {1, 0}}};
    for (const Case& c : cases) {
        SetUp();
        const Vec2 centre{600, 400}, side{-c.dir.y, c.dir.x};
        auto at = [&](Vec2 p) { return Rect{p.x - 50, p.y - 25, 100, 50}; };
        Screen s;
        s.buttons = {{"aside", at(centre + 120.0f * c.dir + 300.0f * side)},
                     {"from", at(centre)},
                     {"behind", at(centre - 60.0f * c.dir)},
                     {"straight", at(centre + 250.0f * c.dir)}};
        s.defaultButton = 1;
        key(s, c.key);  // the first key shows the focus on the default button
        ASSERT_EQ(focusedText(), "from");
        key(s, c.key);
        EXPECT_EQ(focusedText(), "straight") << "key " << static_cast<int>(c.key);
    }
}

TEST_F(GuiFocusTest, AScreenThatRedrawsItsButtonsElsewhereKeepsTheFocusOnTheSameCaption) {
    Screen s = grid();
    key(s, Key::Tab);
    key(s, Key::Tab);  // "b"
    ASSERT_EQ(focusedText(), "b");
    // Drawn again, every button somewhere else: "a" now stands where "b" was.
    s.buttons = {{"a", {300, 110, 100, 50}}, {"c", {500, 500, 100, 50}}, {"b", {100, 500, 100, 50}},
                 {"f", {700, 300, 100, 50}}, {"d", {100, 300, 100, 50}}, {"e", {300, 300, 100, 50}}};
    frame(s);
    frame(s);
    EXPECT_EQ(focusedText(), "b");
    key(s, Key::Enter);
    EXPECT_EQ(s.pressed, std::vector<std::string>{"b"});
    key(s, Key::Right);  // and moves go on from where it now stands
    EXPECT_EQ(focusedText(), "c");
}

TEST_F(GuiFocusTest, EnterSpaceAndPadAPressTheFocusedButtonOnce) {
    for (Key press : {Key::Enter, Key::Space, Key::PadA}) {
        SetUp();
        Screen s = grid();
        key(s, Key::Tab);
        key(s, Key::Tab);
        key(s, press);
        EXPECT_EQ(s.pressed, std::vector<std::string>{"b"});
        frame(s);
        EXPECT_EQ(s.pressed.size(), 1u);  // one key, one press
    }
}

TEST_F(GuiFocusTest, AKeyTheScreenKeepsDoesNotMoveOrPress) {
    Screen s = grid();
    s.claims = {Key::Right, Key::PadA};
    key(s, Key::Tab);
    key(s, Key::Right);
    EXPECT_EQ(focusedText(), "a");
    key(s, Key::PadA);
    EXPECT_TRUE(s.pressed.empty());
    key(s, Key::Enter);  // not kept: presses
    EXPECT_EQ(s.pressed, std::vector<std::string>{"a"});
}

TEST_F(GuiFocusTest, TheFirstEnterPressesTheDefaultButton) {
    Screen s = grid();
    s.defaultButton = 3;  // "f"
    key(s, Key::Enter);
    EXPECT_EQ(s.pressed, std::vector<std::string>{"f"});
    EXPECT_EQ(focusedText(), "f");

    Screen t = grid();  // no default: the first key only shows the focus
    SetUp();
    key(t, Key::Enter);
    EXPECT_TRUE(t.pressed.empty());
    EXPECT_EQ(focusedText(), "a");
}

TEST_F(GuiFocusTest, TheFocusFollowsItsButtonWhenTheScreenChanges) {
    Screen s = grid();
    key(s, Key::Tab);
    key(s, Key::Tab);  // "b"
    s.buttons.erase(s.buttons.begin());  // "c" goes: "b" is drawn one place earlier
    frame(s);
    frame(s);
    EXPECT_EQ(focusedText(), "b");
    s.buttons = {{"x", {120, 320, 100, 50}}, {"y", {700, 100, 100, 50}}};  // a new screen
    frame(s);
    frame(s);
    EXPECT_EQ(focusedText(), "x");  // the nearest to where the focus was
    EXPECT_EQ(ringCount(), 1);
}

TEST_F(GuiFocusTest, AButtonOutOfItsScrollViewIsScrolledIntoView) {
    Style st;
    Vec2 scroll{0, 0};
    std::vector<std::string> pressed;
    auto draw = [&] {
        scroll = Gui::beginScrollView({0, 0, 400, 200}, scroll, {0, 0, 400, 1000});
        for (int k = 0; k < 8; ++k) {
            const std::string t = "row" + std::to_string(k);
            if (Gui::button({10, 10 + k * 120.0f, 300, 100}, t, st)) pressed.push_back(t);
        }
        Gui::endScrollView();
    };
    auto frameKeys = [&](KeyMask keys) {
        Gui::setNavigationKeys(keys);
        Gui::beginPass({GuiEventType::Repaint, {}});
        draw();
        Gui::endPass();
    };
    frameKeys(keyBit(Key::Tab));
    frameKeys(0);
    for (int i = 0; i < 5; ++i) {
        frameKeys(keyBit(Key::Down));
        frameKeys(0);
    }
    EXPECT_EQ(focusedText(), "row5");
    // row5 spans 610..710 of the content: the 200-pixel view shows it whole.
    EXPECT_FLOAT_EQ(scroll.y, 510.0f);
    frameKeys(keyBit(Key::Enter));
    frameKeys(0);
    EXPECT_EQ(pressed, std::vector<std::string>{"row5"});
}

}  // namespace
