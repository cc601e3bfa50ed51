/*
 * Draws the GUI's buttons, panels, arrows and icons, each into a new image that is returned to the
 * caller. Most are stacks of fill calls that pair a shape, given as a distance that is negative
 * inside, with a paint. Later fills lie over earlier ones, so their order matters, and where there
 * is a drop shadow it comes last. Shapes are combined on the distances: min joins two, max keeps
 * their overlap, and an absolute value minus a half-width leaves an outline. The functions share
 * no state and can be called in any order.
 */
#include "pictures/widgets.h"

#include <cmath>

namespace assetgen {

Image buttonFace(int w, int h, Color base, int state, float r) {
    Image img(w, h);
    // Keeps 6 px free on each side for the shadow. The gloss shrinks the face by 3 px more, so w
    // and h must be above 18 and r at least 3.
    float pad = 6;
    float cx = w * 0.5f, cy = h * 0.5f + (state == 2 ? 1.5f : 0), hw = w * 0.5f - pad, hh = h * 0.5f - pad;
    Color top = scaleRgb(base, state == 1 ? 1.45f : state == 2 ? 0.85f : 1.25f);
    Color bot = scaleRgb(base, state == 1 ? 0.95f : state == 2 ? 0.6f : 0.75f);
    // Pressed, the factors 0.85 and 0.6 change places, so the face is darker at the top and looks
    // sunken. A state other than 1 or 2 is drawn as normal.
    if (state == 2) std::swap(top, bot);
    img.fill([&](float x, float y) { return sdRoundRect(x, y, cx, cy, hw, hh, r); }, Linear{{cx, cy - hh}, {cx, cy + hh}, top, bot});
    // Glossy upper half.
    img.fill([&](float x, float y) { return std::max(sdRoundRect(x, y, cx, cy, hw - 3, hh - 3, r - 3), y - cy); },
             Linear{{cx, cy - hh}, {cx, cy}, withAlpha(hex(0xffffff), state == 2 ? 0.05f : 0.22f), withAlpha(hex(0xffffff), 0.02f)});
    // Rim.
    img.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, cx, cy, hw - 1, hh - 1, r - 1)) - 1.0f; },
             Solid{withAlpha(hex(0xffffff), state == 1 ? 0.55f : 0.3f)});
    img.dropShadow(0, state == 2 ? 1.0f : 3.0f, 3, 0.5f);
    return img;
}

Image panel(int w, int h, Color base, float alpha, float r, Color border) {
    Image img(w, h);
    float cx = w * 0.5f, cy = h * 0.5f, hw = w * 0.5f - 3, hh = h * 0.5f - 3;
    img.fill([&](float x, float y) { return sdRoundRect(x, y, cx, cy, hw, hh, r); },
             Linear{{cx, 0}, {cx, float(h)}, withAlpha(scaleRgb(base, 1.3f), alpha), withAlpha(base, alpha)});
    // alpha applies to the fill only; the border is painted with whatever opacity its own colour
    // carries.
    img.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, cx, cy, hw - 1, hh - 1, r)) - 1.2f; }, Solid{border});
    return img;
}

// Draws two strokes that meet at the tip b. dir must be -1 or 1, as it mirrors the x offsets: with
// cx = 50, s = 100 and dir = 1 the ends are at x = 25 and the tip at 80. Joining the strokes with
// min paints the tip once, which matters for a translucent colour.
static void chevron(Image& img, float cx, float cy, float s, int dir, Color c) {
    P2 a{cx - dir * s * 0.25f, cy - s * 0.5f}, b{cx + dir * s * 0.3f, cy}, d{cx - dir * s * 0.25f, cy + s * 0.5f};
    img.fill([&](float x, float y) { return std::min(sdSegment(x, y, a, b, s * 0.12f), sdSegment(x, y, b, d, s * 0.12f)); }, Solid{c});
}

Image arrowButton(int size, int dir, Color base, int state) {
    Image img(size, size);
    float c = size * 0.5f, r = size * 0.42f;
    // Hover brightens only the top of the gradient; the bottom changes only when pressed.
    Color top = scaleRgb(base, state == 1 ? 1.5f : state == 2 ? 0.8f : 1.25f), bot = scaleRgb(base, state == 2 ? 0.55f : 0.7f);
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, r); }, Linear{{c, c - r}, {c, c + r}, top, bot});
    img.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, c, c, r - 2)) - 2.0f; }, Solid{withAlpha(hex(0xffffff), 0.45f)});
    // The max with y - c cuts the gloss off at mid-height, where its paint has already faded to
    // nothing, so the cut does not show.
    img.fill([&](float x, float y) { return std::max(sdCircle(x, y, c, c, r - 6), y - c); },
             Linear{{c, c - r}, {c, c}, withAlpha(hex(0xffffff), 0.25f), withAlpha(hex(0xffffff), 0.0f)});
    chevron(img, c + dir * size * 0.03f, c, size * 0.42f, dir, hex(0xffffff));
    img.dropShadow(0, 4, 4, 0.5f);
    return img;
}

Image tallArrow(int w, int h, int dir, Color base, int state) {
    Image img(w, h);
    float cx = w * 0.5f, cy = h * 0.5f;
    Color top = scaleRgb(base, state == 1 ? 1.5f : state == 2 ? 0.8f : 1.2f), bot = scaleRgb(base, state == 2 ? 0.5f : 0.7f);
    img.fill([&](float x, float y) { return sdRoundRect(x, y, cx, cy, w * 0.42f, h * 0.46f, w * 0.2f); },
             Linear{{0, 0}, {0, float(h)}, withAlpha(top, 0.9f), withAlpha(bot, 0.9f)});
    img.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, cx, cy, w * 0.42f - 2, h * 0.46f - 2, w * 0.2f)) - 1.5f; },
             Solid{withAlpha(hex(0xffffff), 0.5f)});
    // Sized from the width alone, so a taller tab keeps the same chevron.
    chevron(img, cx, cy, w * 0.6f, dir, hex(0xffffff));
    img.dropShadow(0, 4, 4, 0.45f);
    return img;
}

Image gearIcon(int size, Color base, int state) {
    Image img(size, size);
    float c = size * 0.5f;
    Color col = scaleRgb(base, state == 1 ? 1.3f : state == 2 ? 0.75f : 1.0f);
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, size * 0.44f); },
             Linear{{c, 0}, {c, float(size)}, withAlpha(hex(0x3a4150), 0.9f), withAlpha(hex(0x171a20), 0.9f)});
    int teeth = 8;
    auto gear = [&](float x, float y) {
        float dx = x - c, dy = y - c;
        float a = std::atan2(dy, dx), rr = std::hypot(dx, dy);
        // cos(8a) peaks eight times a turn, once per tooth. The 0.2 threshold makes teeth a little
        // narrower than the gaps. At size 100 they reach 30 px, the gaps lie at 24, and the max
        // below cuts a hole of radius 10.
        float tooth = std::cos(a * teeth) > 0.2f ? size * 0.3f : size * 0.24f;
        float d = rr - tooth;
        return std::max(d, -(rr - size * 0.1f));
    };
    img.fill(gear, Linear{{c, c - size * 0.3f}, {c, c + size * 0.3f}, scaleRgb(col, 1.2f), scaleRgb(col, 0.7f)});
    img.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, c, c, size * 0.44f - 2)) - 1.5f; }, Solid{withAlpha(hex(0xffffff), 0.4f)});
    img.dropShadow(0, 3, 3, 0.5f);
    return img;
}

Image lampPicture(int size, Color lamp) {
    Image img(size, size);
    float c = size * 0.5f;
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, size * 0.47f); }, Radial{{c, c}, size * 0.47f, hex(0x555a60), hex(0x1c1e22)});
    // The gradient's centre sits up and to the left, on the same side as the highlight drawn next.
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, size * 0.38f); },
             Radial{{c - size * 0.08f, c - size * 0.1f}, size * 0.5f, scaleRgb(lamp, 1.6f), scaleRgb(lamp, 0.55f)});
    img.fill([&](float x, float y) { return sdCircle(x, y, c - size * 0.1f, c - size * 0.13f, size * 0.11f); },
             Radial{{c - size * 0.1f, c - size * 0.13f}, size * 0.11f, withAlpha(hex(0xffffff), 0.85f), withAlpha(hex(0xffffff), 0.0f)});
    return img;
}

Image padlock(int size) {
    Image img(size, size);
    // All coordinates are laid out on a 256 px grid and scaled by s.
    float s = size / 256.0f;
    float cx = 128 * s;
    // Shackle.
    img.fill([&](float x, float y) {
        float ring = std::fabs(sdCircle(x, y, cx, 100 * s, 52 * s)) - 13 * s;
        return std::max(ring, y - 120 * s);
    },
             Linear{{cx - 60 * s, 0}, {cx + 60 * s, 0}, hex(0xe4e8ee), hex(0x8c939c)});
    // Straight legs carry the cut ring down into the body. They run from 105 to 145, overlapping
    // the ring, which stops at 120, and the body, which starts at 110 and is painted over their
    // ends.
    for (float side : {-1.0f, 1.0f})
        img.fill([&](float x, float y) { return sdRoundRect(x, y, cx + side * 52 * s, 125 * s, 13 * s, 20 * s, 2 * s); },
                 Linear{{cx - 60 * s, 0}, {cx + 60 * s, 0}, hex(0xd0d5dc), hex(0x8c939c)});
    // Body.
    img.fill([&](float x, float y) { return sdRoundRect(x, y, cx, 172 * s, 80 * s, 62 * s, 18 * s); },
             Linear{{cx, 110 * s}, {cx, 234 * s}, hex(0xf4c542), hex(0xb07d12)});
    img.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, cx, 172 * s, 78 * s, 60 * s, 17 * s)) - 2 * s; },
             Solid{withAlpha(hex(0xfff0b0), 0.6f)});
    // Keyhole.
    img.fill([&](float x, float y) { return std::min(sdCircle(x, y, cx, 160 * s, 14 * s), sdRoundRect(x, y, cx, 186 * s, 6 * s, 22 * s, 3 * s)); },
             Solid{hex(0x3a2a08)});
    // The cast drops the fraction: size 64 gives 1.5, so 1 is passed.
    img.dropShadow(0, 6 * s, static_cast<int>(6 * s), 0.6f);
    return img;
}

Image checkMark(int size) {
    Image img(size, size);
    float c = size * 0.5f, s = size / 256.0f;
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, 110 * s); }, Linear{{c, 18 * s}, {c, 238 * s}, hex(0x5be37a), hex(0x179a3c)});
    img.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, c, c, 106 * s)) - 3 * s; }, Solid{withAlpha(hex(0xffffff), 0.6f)});
    P2 a{78 * s, 132 * s}, b{114 * s, 170 * s}, d{182 * s, 92 * s};
    img.fill([&](float x, float y) { return std::min(sdSegment(x, y, a, b, 16 * s), sdSegment(x, y, b, d, 16 * s)); }, Solid{hex(0xffffff)});
    img.dropShadow(0, 5 * s, static_cast<int>(5 * s), 0.5f);
    return img;
}

Image bar(int w, int h, Color top, Color bottom) {
    Image img(w, h);
    img.map([&](int x, int y, Color) {
        // Dividing by h - 1 lets the last row reach the bottom colour exactly; h must be at least
        // 2, since 1 would give 0 / 0.
        Color c = mix(top, bottom, y / float(h - 1));
        // Darkens towards both sides, from 1 in the middle to about 0.65 at the edges. The half
        // pixel keeps left and right equal.
        float edge = 1.0f - 0.35f * std::pow(std::fabs((x + 0.5f) / w * 2 - 1), 2.0f);
        return scaleRgb(c, edge);
    });
    return img;
}

Image swatch(int w, int h, Color paint, int state) {
    Image img(w, h);
    float cx = w * 0.5f, cy = h * 0.5f;
    // Only hover alters the paint. The active state keeps it as it is and shows in the outline, 7
    // px of gold instead of 4 px of white.
    Color lit = scaleRgb(paint, state == 1 ? 1.25f : 1.0f);
    img.fill([&](float x, float y) { return sdRoundRect(x, y, cx, cy, w * 0.46f, h * 0.4f, h * 0.18f); },
             Linear{{0, 0}, {0, float(h)}, scaleRgb(lit, 1.35f), scaleRgb(lit, 0.7f)});
    img.fill([&](float x, float y) { return std::max(sdRoundRect(x, y, cx, cy, w * 0.46f - 3, h * 0.4f - 3, h * 0.16f), y - cy); },
             Solid{withAlpha(hex(0xffffff), 0.18f)});
    img.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, cx, cy, w * 0.46f, h * 0.4f, h * 0.18f)) - (state == 2 ? 3.5f : 2.0f); },
             Solid{state == 2 ? hex(0xffd040) : withAlpha(hex(0xffffff), 0.7f)});
    img.dropShadow(0, 3, 3, 0.5f);
    return img;
}

}  // namespace assetgen
