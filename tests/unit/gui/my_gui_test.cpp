// The shared drawing helpers, checked through the engine's record of what a GUI pass drew.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "layout_expect.h"
#include "engine/core/game_time.h"
#include "engine/testing/harness.h"
#include "texts/gui_tekst.h"
#include "gui/my_gui.h"

namespace {

using engine::Gui;
using engine::GuiEvent;
using engine::GuiRecord;

struct LoadingCase {
    int W, H;
    int fontSize;
    engine::Rect rect;
};

// The numbers follow from the screen: font W / 20, width W / 10, height W / 50, left edge W / 2 -
// W / 20, top edge H / 2 - 30. For 800 x 480 that gives 40, 80, 16, 360 and 210. The 30 does not
// scale with the screen.
const LoadingCase kLoadingCases[] = {
    {1280, 720, 64, {576, 330, 128, 25.6f}},
    {800, 480, 40, {360, 210, 80, 16}},
    {1920, 1080, 96, {864, 510, 192, 38.4f}},
    {720, 1280, 36, {324, 610, 72, 14.4f}},
};

TEST(MyGUI, LoadingLabelSizesItsStyleAndCentresTheText) {
    engine::testing::Harness h;
    for (const auto& c : kLoadingCases) {
        SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H);
        h.platform().setScreenSize(c.W, c.H);
        engine::Style style;
        // No case expects 3, so a label that left the font size alone would fail below.
        style.fontSize = 3;
        Gui::beginPass(GuiEvent{});
        MyGUI::LoadingLabel(style);
        Gui::endPass();
        // The font size stays on the caller's style after the pass.
        EXPECT_EQ(style.fontSize, c.fontSize);
        const auto& pass = Gui::lastPass();
        // ASSERT, because the lines below index the first record, which an empty pass would not
        // have.
        ASSERT_EQ(pass.size(), 1u);
        EXPECT_EQ(pass[0].kind, GuiRecord::Kind::Label);
        EXPECT_EQ(pass[0].text, "loading...");
        EXPECT_EQ(pass[0].fontSize, c.fontSize);
        // Compared by address: the record points at the caller's own style, so that style must
        // still be alive here.
        EXPECT_EQ(pass[0].style, &style);
        EXPECT_TRUE(RectNear(pass[0].rect, c.rect));
    }
}

TEST(MyGUI, LoadingLabelSpeaksTheCurrentLanguage) {
    engine::testing::Harness h;
    const int before = GUITekst::language;
    GUITekst::language = 1;
    engine::Style style;
    Gui::beginPass(GuiEvent{});
    MyGUI::LoadingLabel(style);
    Gui::endPass();
    // Put back before the first ASSERT, which returns from the test on failure and would leave
    // language 1 set for later tests.
    GUITekst::language = before;
    ASSERT_EQ(Gui::lastPass().size(), 1u);
    EXPECT_EQ(Gui::lastPass()[0].text, "ucitavanje...");
}

struct ScaleCase {
    int W, H;
    engine::Vec3 scale;
};

TEST(MyGUI, ScaleStretchesTheReferenceFrameOverTheScreen) {
    // Each axis scales on its own, W / 1280 and H / 720, so proportions may change: 720 x 1280
    // gives 0.5625 across and 1.7777778 down.
    const ScaleCase cases[] = {
        {1280, 720, {1, 1, 1}},
        {1920, 1080, {1.5f, 1.5f, 1}},
        {800, 480, {0.625f, 0.6666667f, 1}},
        {720, 1280, {0.5625f, 1.7777778f, 1}},
    };
    engine::testing::Harness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.W << " x " << c.H);
        h.platform().setScreenSize(c.W, c.H);
        engine::Style style;
        Gui::beginPass(GuiEvent{});
        MyGUI::Scale();
        // One harness serves all cases, so a scale left from the case before would show here: 1.5
        // carried into the 800 wide screen would give 0.9375, not 0.625.
        const engine::Mat4 m = Gui::matrix();
        Gui::label({0, 0, 1280, 720}, "frame", style);
        Gui::endPass();
        // A pure scaling: no translation, no rotation or shear.
        const engine::Mat4 want = glm::scale(engine::Mat4(1.0f), c.scale);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                EXPECT_NEAR(m[col][row], want[col][row], 1e-6f) << "m[" << col << "][" << row << "]";
        // So the whole reference frame covers the whole screen.
        ASSERT_EQ(Gui::lastPass().size(), 1u);
        EXPECT_TRUE(RectNear(Gui::lastPass()[0].rect,
                             {0, 0, static_cast<float>(c.W), static_cast<float>(c.H)}));
    }
}

TEST(MyGUI, ButtonDrawsAtItsFourNumbers) {
    engine::testing::Harness h;
    engine::Style style;
    Gui::beginPass(GuiEvent{});
    // Without a call to Scale() the four numbers, x, y, width and height, reach the record
    // unchanged.
    const bool pressed = MyGUI::Button(10, 20, 300, 40, "MENU MUSIC", style);
    Gui::endPass();
    EXPECT_FALSE(pressed);  // a repaint pass never reports a press
    ASSERT_EQ(Gui::lastPass().size(), 1u);
    EXPECT_EQ(Gui::lastPass()[0].kind, GuiRecord::Kind::Button);
    EXPECT_EQ(Gui::lastPass()[0].text, "MENU MUSIC");
    EXPECT_TRUE(RectNear(Gui::lastPass()[0].rect, {10, 20, 300, 40}));
}

TEST(MyGUI, ButtonReportsPressOnReleaseInside) {
    engine::testing::Harness h;
    engine::Style style;
    // Each event gets a pass of its own, so the press has to be remembered between passes. The
    // button spans 10 to 310 across and 20 to 60 down; (60, 35) is inside, (500, 300) is not.
    auto pass = [&](engine::GuiEventType t, engine::Vec2 p) {
        Gui::beginPass(GuiEvent{t, p});
        const bool b = MyGUI::Button(10, 20, 300, 40, "OK", style);
        Gui::endPass();
        return b;
    };
    EXPECT_FALSE(pass(engine::GuiEventType::PointerDown, {50, 30}));
    EXPECT_TRUE(pass(engine::GuiEventType::PointerUp, {60, 35}));
    // Pressed inside but released outside: no press.
    EXPECT_FALSE(pass(engine::GuiEventType::PointerDown, {50, 30}));
    EXPECT_FALSE(pass(engine::GuiEventType::PointerUp, {500, 300}));
}

}  // namespace
