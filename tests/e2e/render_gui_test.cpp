// The GUI renderer: styles, text, textures, matrix and clipping, on pixels read back.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/gui/gui.h"
#include "engine/render/gles3/gpu_cache.h"
#include "engine/resources/resources.h"
#include "engine/render/gles3/gui_drawer.h"
#include "engine/render/gles3/scene_drawer.h"
#include "render_fixture.h"

namespace e2e {
namespace {

using engine::GuiRecord;
using engine::Rect;
using engine::Vec3;
using engine::Vec4;

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

class GuiDrawing : public RenderTest {
protected:
    engine::gles3::GpuCache cache;
    engine::gles3::SceneDrawer scene{cache};
    engine::gles3::GuiDrawer gui{cache};
    engine::RenderStats stats;

    // Black background, then the records.
    std::vector<unsigned char> draw(const std::vector<GuiRecord>& records) {
        engine::gles3::SceneView v;
        v.settings.skyBottom = Vec3(0.0f);
        stats = {};
        scene.draw(v, kWidth, kHeight, stats);
        gui.draw(records, fontFile(), "", kWidth, kHeight, stats);
        return readBack();
    }
    static GuiRecord control(GuiRecord::Kind kind, Rect r, const engine::Style* style, std::string text = "") {
        GuiRecord rec{kind};
        rec.rect = rec.localRect = r;
        rec.style = style;
        rec.text = std::move(text);
        return rec;
    }
    // Bounding box of pixels brighter than `level` in any channel.
    static Box bright(const std::vector<unsigned char>& px, int level = 100) {
        Box b;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Pixel p = at(px, x, y);
                if (p.r > level || p.g > level || p.b > level) {
                    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
                }
            }
        return b;
    }
};

TEST_F(GuiDrawing, TextFollowsTheStyleAlignment) {
    struct Case {
        engine::TextAnchor anchor;
        int column, row;  // expected third of the rectangle, 0..2
    } cases[] = {
        {engine::TextAnchor::UpperLeft, 0, 0},   {engine::TextAnchor::MiddleCenter, 1, 1},
        {engine::TextAnchor::LowerRight, 2, 2},  {engine::TextAnchor::UpperRight, 2, 0},
        {engine::TextAnchor::LowerLeft, 0, 2},
    };
    const Rect r{10, 10, 300, 210};
    for (const Case& k : cases) {
        engine::Style style;
        style.fontSize = 20;
        style.alignment = k.anchor;
        auto px = draw({control(GuiRecord::Kind::Label, r, &style, "Ab")});
        const Box b = bright(px);
        ASSERT_FALSE(b.empty());
        const float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
        EXPECT_EQ(static_cast<int>((cx - r.x) / (r.width / 3)), k.column) << static_cast<int>(k.anchor);
        EXPECT_EQ(static_cast<int>((cy - r.y) / (r.height / 3)), k.row) << static_cast<int>(k.anchor);
        EXPECT_LT(b.y1 - b.y0, 30);  // one line of a 20 px font
    }
}

TEST_F(GuiDrawing, WordWrapBreaksALongTextIntoLines) {
    engine::Style style;
    style.fontSize = 16;
    style.alignment = engine::TextAnchor::UpperLeft;
    const std::string text = "the quick brown fox jumps over the lazy dog";
    const Rect r{10, 10, 120, 200};
    auto one = bright(draw({control(GuiRecord::Kind::Label, r, &style, text)}));
    style.wordWrap = true;
    auto px = draw({control(GuiRecord::Kind::Label, r, &style, text)});
    writePng(px, "gui_wrap.png");
    auto wrapped = bright(px);
    EXPECT_GT(wrapped.y1 - wrapped.y0, 3 * (one.y1 - one.y0));
    EXPECT_LE(wrapped.x1, static_cast<int>(r.x + r.width));
}

TEST_F(GuiDrawing, FontSizeScalesTheText) {
    engine::Style style;
    style.alignment = engine::TextAnchor::UpperLeft;
    int heights[2];
    int i = 0;
    for (int size : {12, 48}) {
        style.fontSize = size;
        const Box b = bright(draw({control(GuiRecord::Kind::Label, {0, 0, 320, 240}, &style, "H")}));
        heights[i++] = b.y1 - b.y0 + 1;
    }
    EXPECT_NEAR(heights[1], heights[0] * 4, 4);
}

TEST_F(GuiDrawing, EachControlKeepsTheFontSizeItsStyleHadWhenItWasDrawn) {
    // Screens set a shared style's size just before each control; a later change in the same
    // pass must not resize the text drawn before it.
    engine::Style style;
    style.alignment = engine::TextAnchor::UpperLeft;
    style.fontSize = 48;
    GuiRecord big = control(GuiRecord::Kind::Label, {0, 0, 160, 240}, &style, "H");
    big.fontSize = 48;
    style.fontSize = 12;
    GuiRecord small = control(GuiRecord::Kind::Label, {160, 0, 160, 240}, &style, "H");
    small.fontSize = 12;
    const auto px = draw({big, small});
    Box left, right;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Pixel p = at(px, x, y);
            if (p.r <= 100 && p.g <= 100 && p.b <= 100) continue;
            Box& b = x < 160 ? left : right;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    EXPECT_NEAR(left.y1 - left.y0 + 1, (right.y1 - right.y0 + 1) * 4, 4);
}

// A caption too long for its button: the GUI fits it, measuring with the skin's font, and
// the drawer draws it at that size, inside the button less its picture's rounded ends.
TEST_F(GuiDrawing, AFittedCaptionIsDrawnAtItsFittedSizeClearOfTheRoundedEnds) {
    engine::Resources::setRoots({std::filesystem::path(fontFile()).parent_path().string()});
    auto skin = std::make_shared<engine::Skin>();
    skin->font = std::filesystem::path(fontFile()).stem().string();
    engine::Style style;
    style.fontSize = 40;
    style.alignment = engine::TextAnchor::MiddleCenter;
    style.normal.background = makeTexture(4, 4, Vec4(0.1f, 0.1f, 0.1f, 1), Vec4(0.1f, 0.1f, 0.1f, 1), 0);
    const Rect button{20, 90, 280, 60};
    const float clear = 0.3f * button.height;  // each rounded end
    const struct {
        const char* caption;
        bool byHeight;  // two lines: the height limits it
    } cases[] = {{"WWWWWWWWWW", false}, {"A MUCH LONGER CAPTION", false}, {"SHIFT\nUP", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        engine::Gui::beginPass({engine::GuiEventType::Repaint, {}});
        engine::Gui::setSkin(skin);  // a pass starts with the default skin
        engine::Gui::button(button, c.caption, style);
        engine::Gui::endPass();
        ASSERT_FALSE(engine::Gui::lastRepaint().empty());
        GuiRecord rec = engine::Gui::lastRepaint().front();
        ASSERT_GT(rec.fitFontSize, 0) << "too big at 40 px: drawn smaller";
        ASSERT_LT(rec.fitFontSize, 40);
        const Box fitted = bright(draw({rec}));
        ASSERT_FALSE(fitted.empty());
        EXPECT_GE(fitted.x0, button.x + clear - 1.0f) << "into the left rounded end";
        EXPECT_LE(fitted.x1, button.x + button.width - clear + 1.0f) << "into the right rounded end";
        EXPECT_GE(fitted.y0, button.y - 1.0f) << "out at the top";
        EXPECT_LE(fitted.y1, button.y + button.height + 1.0f) << "out at the bottom";
        if (c.byHeight)
            EXPECT_GE(fitted.y1 - fitted.y0, 0.6f * button.height) << "no smaller than it needs";
        else
            EXPECT_GE(fitted.x1 - fitted.x0, 0.85f * (button.width - 2.0f * clear)) << "no smaller than it needs";
        rec.fitFontSize = 0;  // as the style has it: it would run out
        const Box whole = bright(draw({rec}));
        EXPECT_GT(c.byHeight ? whole.y1 - whole.y0 : whole.x1 - whole.x0,
                  (c.byHeight ? fitted.y1 - fitted.y0 : fitted.x1 - fitted.x0) + 10);
    }
    engine::Resources::setRoots({});
}

TEST_F(GuiDrawing, Utf8TextDrawsEveryLetter) {
    engine::Style style;
    style.fontSize = 28;
    style.alignment = engine::TextAnchor::UpperLeft;
    // The same width as the plain letters: the accented ones are glyphs, not replacement boxes.
    const Box plain = bright(draw({control(GuiRecord::Kind::Label, {0, 0, 320, 240}, &style, "CCZSD")}));
    auto px = draw({control(GuiRecord::Kind::Label, {0, 0, 320, 240}, &style, "ČĆŽŠĐ")});
    writePng(px, "gui_utf8.png");
    const Box accented = bright(px);
    EXPECT_NEAR(accented.x1 - accented.x0, plain.x1 - plain.x0, 6);
    EXPECT_LT(accented.y0, plain.y0);  // the carons sit above the capitals
}

TEST_F(GuiDrawing, BackgroundIsNineSlicedWithItsBorderAtPictureSize) {
    engine::Style style;
    style.normal.background = makeTexture(16, 16, Vec4(0, 1, 0, 1), Vec4(1, 0, 0, 1), 4);
    style.border = {4, 4, 4, 4};
    auto px = draw({control(GuiRecord::Kind::Box, {50, 50, 200, 100}, &style)});
    EXPECT_GT(at(px, 51, 100).r, 200);   // left border
    EXPECT_GT(at(px, 248, 100).r, 200);  // right border
    EXPECT_GT(at(px, 150, 51).r, 200);   // top border
    EXPECT_GT(at(px, 52, 100).r, at(px, 52, 100).g);  // still border at 2 pixels in
    EXPECT_GT(at(px, 150, 100).g, 250);                // the middle stretches the fill
    EXPECT_LT(at(px, 150, 100).r, 5);
    EXPECT_LT(at(px, 45, 100).r + at(px, 45, 100).g, 10);  // outside
}

TEST_F(GuiDrawing, ButtonShowsItsHoverAndActiveStates) {
    engine::Style style;
    style.normal.background = makeTexture(4, 4, Vec4(0, 0, 1, 1), Vec4(0, 0, 1, 1), 0);
    style.hover.background = makeTexture(4, 4, Vec4(1, 1, 0, 1), Vec4(1, 1, 0, 1), 0);
    style.active.background = makeTexture(4, 4, Vec4(1, 0, 0, 1), Vec4(1, 0, 0, 1), 0);
    struct Case {
        bool hover, active;
        Pixel expected;
    } cases[] = {{false, false, {0, 0, 255}}, {true, false, {255, 255, 0}}, {true, true, {255, 0, 0}}};
    for (const Case& k : cases) {
        GuiRecord rec = control(GuiRecord::Kind::Button, {100, 100, 80, 40}, &style);
        rec.hover = k.hover;
        rec.activeState = k.active;
        const Pixel p = at(draw({rec}), 140, 120);
        EXPECT_NEAR(p.r, k.expected.r, 3);
        EXPECT_NEAR(p.g, k.expected.g, 3);
        EXPECT_NEAR(p.b, k.expected.b, 3);
    }
}

TEST_F(GuiDrawing, NeedleTurnsAboutItsPivot) {
    // A bar 100 wide and 6 high whose left end is the pivot, turned by 90 degrees: it points down.
    auto tex = makeTexture(4, 4, Vec4(1), Vec4(1), 0);
    GuiRecord rec = control(GuiRecord::Kind::Texture, {160, 50, 100, 6}, nullptr);
    rec.texture = tex;
    const engine::Vec2 pivot(160, 53);
    rec.matrix = glm::translate(engine::Mat4(1.0f), Vec3(pivot, 0)) *
                 glm::rotate(engine::Mat4(1.0f), glm::radians(90.0f), Vec3(0, 0, 1)) *
                 glm::translate(engine::Mat4(1.0f), Vec3(-pivot, 0));
    auto px = draw({rec});
    writePng(px, "gui_needle.png");
    const Box b = bright(px);
    EXPECT_NEAR(b.x1 - b.x0, 6, 2);
    EXPECT_NEAR(b.y1 - b.y0, 100, 2);
    EXPECT_NEAR(b.y0, 53, 2);  // starts at the pivot and goes down the screen
}

TEST_F(GuiDrawing, TextureScaleModes) {
    auto wide = makeTexture(40, 20, Vec4(1), Vec4(1), 0);  // 2:1
    const Rect r{100, 50, 100, 100};
    struct Case {
        engine::ScaleMode mode;
        int width, height;
    } cases[] = {{engine::ScaleMode::StretchToFill, 100, 100},
                 {engine::ScaleMode::ScaleToFit, 100, 50},
                 {engine::ScaleMode::ScaleAndCrop, 100, 100}};
    for (const Case& k : cases) {
        GuiRecord rec = control(GuiRecord::Kind::Texture, r, nullptr);
        rec.texture = wide;
        rec.scaleMode = k.mode;
        const Box b = bright(draw({rec}));
        EXPECT_NEAR(b.x1 - b.x0 + 1, k.width, 1) << static_cast<int>(k.mode);
        EXPECT_NEAR(b.y1 - b.y0 + 1, k.height, 1) << static_cast<int>(k.mode);
    }
}

TEST_F(GuiDrawing, TextureAlphaAndTint) {
    auto half = makeTexture(4, 4, Vec4(1, 1, 1, 0.5f), Vec4(1, 1, 1, 0.5f), 0);
    GuiRecord rec = control(GuiRecord::Kind::Texture, {0, 0, 100, 100}, nullptr);
    rec.texture = half;
    EXPECT_NEAR(at(draw({rec}), 50, 50).r, 128, 3);  // blended over black
    rec.alpha = 0.0f;                                  // drawn without blending
    EXPECT_GT(at(draw({rec}), 50, 50).r, 250);
    rec.alpha = 1.0f;
    rec.color = Vec4(1, 0, 0, 1);  // Gui colour tints
    const Pixel p = at(draw({rec}), 50, 50);
    EXPECT_NEAR(p.r, 128, 3);
    EXPECT_LT(p.g, 3);
}

// A round picture, coloured across, with a soft rim; `markRowEnds` puts an invisible texel at
// both ends of every row, so that no strip of it can be narrowed ("whole").
std::shared_ptr<engine::Texture> disc(bool markRowEnds) {
    auto t = std::make_shared<engine::Texture>();
    t->width = t->height = 64;
    t->pixels.assign(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f) / 32.0f;
            unsigned char* p = &t->pixels[static_cast<std::size_t>(y * 64 + x) * 4];
            const float a = std::clamp((1.0f - d) * 8.0f, 0.0f, 1.0f);
            p[0] = static_cast<unsigned char>(255 * (x / 63.0f)), p[1] = 200, p[2] = static_cast<unsigned char>(255 * (y / 63.0f));
            p[3] = static_cast<unsigned char>(255 * a);
            if (markRowEnds && (x == 0 || x == 63) && p[3] == 0) p[3] = 1;
        }
    return t;
}

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// A round picture is drawn over the strips where it can be seen, not over its clear corners;
// it must look exactly as drawn whole: at its size, shrunk (coarser levels, wider filtering),
// stretched, cropped and turned. "Whole" is the same picture with an invisible texel at both
// ends of every row, so that no strip can be narrowed.
TEST_F(GuiDrawing, RoundPictureDrawnOverItsVisibleStripsLooksAsDrawnWhole) {
    struct Case {
        const char* name;
        Rect rect;
        engine::ScaleMode mode;
        float turnDegrees;
    } cases[] = {
        {"own size", {40, 40, 64, 64}, engine::ScaleMode::StretchToFill, 0},
        {"shrunk", {40, 40, 21, 21}, engine::ScaleMode::StretchToFill, 0},
        {"stretched", {20, 30, 230, 150}, engine::ScaleMode::StretchToFill, 0},
        {"fitted", {20, 30, 230, 150}, engine::ScaleMode::ScaleToFit, 0},
        {"cropped", {20, 30, 230, 100}, engine::ScaleMode::ScaleAndCrop, 0},
        {"turned", {90, 60, 120, 120}, engine::ScaleMode::StretchToFill, 30},
    };
    auto trimmed = disc(false), whole = disc(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiRecord rec = control(GuiRecord::Kind::Texture, c.rect, nullptr);
        rec.scaleMode = c.mode;
        const engine::Vec2 centre = c.rect.center();
        rec.matrix = glm::translate(engine::Mat4(1.0f), Vec3(centre, 0)) *
                     glm::rotate(engine::Mat4(1.0f), glm::radians(c.turnDegrees), Vec3(0, 0, 1)) *
                     glm::translate(engine::Mat4(1.0f), Vec3(-centre, 0));
        rec.texture = trimmed;
        const auto a = draw({rec});
        rec.texture = whole;
        const auto b = draw({rec});
        const int worst = largestDifference(a, b);
        EXPECT_LE(worst, 2);
        if (worst > 2) {
            writePng(a, std::string("gui_strips_") + c.name + ".png");
            writePng(b, std::string("gui_whole_") + c.name + ".png");
        }
        EXPECT_GT(bright(a).x1, 0);  // something was drawn
    }
}

// A round button's background is nine-sliced over the strips where each slice can be seen:
// it must look as drawn whole, without borders and with them, at its size and stretched.
TEST_F(GuiDrawing, RoundBackgroundDrawnOverItsVisibleStripsLooksAsDrawnWhole) {
    struct Case {
        const char* name;
        Rect rect;
        int border;
    } cases[] = {
        {"no border", {40, 40, 160, 160}, 0},
        {"borders", {40, 40, 160, 160}, 16},
        {"borders, stretched", {20, 30, 260, 120}, 20},
        {"shrunk", {40, 40, 30, 30}, 0},
    };
    const auto trimmed = disc(false), whole = disc(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Style style;
        style.border = {c.border, c.border, c.border, c.border};
        style.normal.background = trimmed;
        const auto a = draw({control(GuiRecord::Kind::Button, c.rect, &style)});
        style.normal.background = whole;
        const auto b = draw({control(GuiRecord::Kind::Button, c.rect, &style)});
        EXPECT_LE(largestDifference(a, b), 2);
        EXPECT_GT(bright(a).x1, 0);  // something was drawn
    }
}

TEST_F(GuiDrawing, ScrollViewClipsItsContent) {
    auto tex = makeTexture(4, 4, Vec4(1), Vec4(1), 0);
    GuiRecord begin = control(GuiRecord::Kind::ScrollViewBegin, {100, 100, 50, 50}, nullptr);
    GuiRecord inside = control(GuiRecord::Kind::Texture, {0, 0, 320, 240}, nullptr);
    inside.texture = tex;
    GuiRecord end = control(GuiRecord::Kind::ScrollViewEnd, {}, nullptr);
    GuiRecord after = control(GuiRecord::Kind::Texture, {0, 0, 10, 10}, nullptr);  // not clipped any more
    after.texture = tex;
    auto px = draw({begin, inside, end, after});
    const Box b = bright(px);
    EXPECT_EQ(b.x0, 0);
    EXPECT_GT(at(px, 120, 120).r, 250);
    EXPECT_LT(at(px, 160, 120).r, 5);
    EXPECT_LT(at(px, 120, 160).r, 5);
    EXPECT_GT(at(px, 5, 5).r, 250);
}

}  // namespace
}  // namespace e2e
