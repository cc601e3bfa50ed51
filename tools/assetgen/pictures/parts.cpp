// Pictures of the performance parts and the engine shown on the garage panels.
#include <cmath>

#include "pictures/pictures.h"
#include "pictures/widgets.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;

// Shared backdrop of the part pictures: a translucent plate from 16 to 496 in a 512 x 512 image.
// The parts are placed on it by absolute pixels, so changing its size means redoing their
// coordinates.
Image card() {
    Image img(512, 512);
    img.fill([&](float x, float y) { return sdRoundRect(x, y, 256, 256, 240, 240, 40); },
             Radial{{256, 200}, 380, withAlpha(hex(0x3a4352), 0.92f), withAlpha(hex(0x10131a), 0.92f)});
    // The absolute distance to the edge minus 2.5 leaves a band 5 px wide along the outline
    // instead of a filled plate.
    img.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, 256, 256, 238, 238, 38)) - 2.5f; },
             Solid{withAlpha(hex(0xffffff), 0.3f)});
    return img;
}

// Blends from light at y0 to dark at y1 and holds the end colours outside that span: metal(220,
// 125, 315) gives t = 95 / 190 = 0.5. y0 and y1 must differ, as their difference is the divisor.
Color metal(float y, float y0, float y1) {
    float t = std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f);
    return mix(hex(0xf0f3f6), hex(0x5d646d), t);
}

void label(Image& img, const char* text) { boldFont().drawCentered(img, text, 256, 452, 40, hex(0xffffff)); }

Image intercooler() {
    Image img = card();
    img.fill([&](float x, float y) { return sdRoundRect(x, y, 256, 220, 170, 95, 10); }, [&](float, float y) {
        // Three of every eight pixel rows are darkened: row 128 leaves 0 and is a fin, row 131
        // leaves 3 and is not.
        bool fin = static_cast<int>(y) % 8 < 3;
        Color c = metal(y, 125, 315);
        return fin ? scaleRgb(c, 0.6f) : c;
    });
    // The side tanks reach inwards to 92 and 420 while the core runs from 86 to 426, so they must
    // be drawn after it to cover its ends.
    for (float side : {-1.0f, 1.0f}) {
        img.fill([&](float x, float y) { return sdRoundRect(x, y, 256 + side * 190, 220, 26, 110, 12); }, Linear{{0, 110}, {0, 330}, hex(0xb9c0c8), hex(0x4a5058)});
        img.fill([&](float x, float y) { return sdRoundRect(x, y, 256 + side * 215, 160, 30, 22, 10); }, Solid{hex(0x262a30)});
    }
    label(img, "INTERCOOLER");
    img.dropShadow(0, 6, 6, 0.5f);
    return img;
}

Image camshaft() {
    Image img = card();
    img.fill([&](float x, float y) { return sdRoundRect(x, y, 256, 230, 200, 12, 6); }, Linear{{0, 218}, {0, 242}, hex(0xf2f4f6), hex(0x6a7078)});
    for (int i = 0; i < 8; ++i) {
        // Each lobe is turned 0.8 rad further than the last, up to 5.6 rad, so the noses go almost
        // once round the shaft.
        float cx = 100 + i * 45.0f, a = i * 0.8f;
        img.fill([&](float x, float y) {
            float dx = x - cx, dy = y - 230;
            // Turns the pixel into the lobe's own frame rather than turning the shape; u runs
            // along the nose. The nose reaches 22 + 14 = 36 px from the centre, so the box of 50
            // px to each side given to fill holds the lobe at every angle.
            float ca = std::cos(a), sa = std::sin(a);
            float u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
            // Egg-shaped lobe.
            return std::min(sdCircle(u, v, 0, 0, 30), sdCircle(u, v, 22, 0, 14)) ;
        },
                 Linear{{0, 190}, {0, 270}, hex(0xe6e9ee), hex(0x5b6169)}, cx - 50, 180, cx + 50, 280);
    }
    img.fill([&](float x, float y) { return sdCircle(x, y, 66, 230, 40); }, Linear{{0, 190}, {0, 270}, hex(0xd0a040), hex(0x7a5a18)});
    label(img, "CAMSHAFT");
    img.dropShadow(0, 6, 6, 0.5f);
    return img;
}

Image shocks() {
    Image img = card();
    for (float cx : {180.0f, 332.0f}) {
        img.fill([&](float x, float y) { return sdRoundRect(x, y, cx, 230, 16, 150, 6); }, Linear{{cx - 16, 0}, {cx + 16, 0}, hex(0xeef1f4), hex(0x6b727a)});
        img.fill([&](float x, float y) { return sdRoundRect(x, y, cx, 300, 28, 70, 8); }, Linear{{cx - 28, 0}, {cx + 28, 0}, hex(0xffd030), hex(0xb07810)});
        for (int k = 0; k < 9; ++k) {
            // Coils start 18 px apart and each drops 9 px from left to right, half the pitch, so
            // that separate strokes read as one spiral.
            float y0 = 120 + k * 18.0f;
            img.fill([&](float x, float y) { return sdSegment(x, y, {cx - 40, y0}, {cx + 40, y0 + 9}, 5); }, Solid{hex(0xd8261e)});
        }
        for (float yy : {82.0f, 378.0f})
            img.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, cx, yy, 18)) - 6; }, Solid{hex(0x9aa1a9)});
    }
    label(img, "SHOCKS");
    img.dropShadow(0, 6, 6, 0.5f);
    return img;
}

Image turbo() {
    Image img = card();
    float cx = 230, cy = 220;
    // Snail housing.
    img.fill([&](float x, float y) {
        float dx = x - cx, dy = y - cy;
        float a = std::atan2(dy, dx), r = std::hypot(dx, dy);
        // The angle runs from -pi to pi, so the radius grows from 95 to 135 px in one turn and is
        // 115 at the right, where the angle is 0. The 40 px step falls on the left, where the
        // angle wraps.
        float rr = 95 + 40 * (a + kPi) / (2 * kPi);
        return r - rr;
    },
             Linear{{0, 100}, {0, 360}, hex(0xc9ced4), hex(0x4b5158)});
    img.fill([&](float x, float y) { return sdRoundRect(x, y, cx + 140, cy - 95, 70, 36, 10); }, Linear{{0, 80}, {0, 150}, hex(0xd6dade), hex(0x5a6068)});
    img.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, 62); }, Solid{hex(0x22252a)});
    for (int i = 0; i < 10; ++i) {
        float a = 2 * kPi * i / 10;
        // The outer end is 0.5 rad ahead of the inner one, which makes the blades lean.
        P2 p0{cx + 12 * std::cos(a), cy + 12 * std::sin(a)}, p1{cx + 56 * std::cos(a + 0.5f), cy + 56 * std::sin(a + 0.5f)};
        img.fill([&](float x, float y) { return sdSegment(x, y, p0, p1, 4); }, Solid{hex(0xd0d4da)});
    }
    img.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, 10); }, Solid{hex(0xf0f0f0)});
    label(img, "TURBO");
    img.dropShadow(0, 6, 6, 0.5f);
    return img;
}

Image tyres() {
    Image img = card();
    float cx = 256, cy = 225;
    img.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, 175); }, [&](float x, float y) {
        float a = std::atan2(y - cy, x - cx);
        // The angle term spans -18 to 18, and a period of 2 gives 18 grooves round the tyre.
        // Adding 40 keeps it positive: fmod keeps the sign of its input, so negative angles would
        // all pass the < 0.35 test. Only the tread beyond 150 px is cut.
        bool groove = std::fmod(a * 18 / kPi + 40, 2.0f) < 0.35f && std::hypot(x - cx, y - cy) > 150;
        return groove ? hex(0x0c0c0c) : hex(0x252527);
    });
    img.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, 108); }, Linear{{0, 117}, {0, 333}, hex(0xe9edf1), hex(0x5f666e)});
    for (int i = 0; i < 5; ++i) {
        // Starts at -pi / 2 so the first spoke points up, since y grows downwards.
        float a = 2 * kPi * i / 5 - kPi / 2;
        img.fill([&](float x, float y) { return sdSegment(x, y, {cx, cy}, {cx + 92 * std::cos(a), cy + 92 * std::sin(a)}, 16); },
                 Solid{hex(0x30343a)});
    }
    img.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, 24); }, Solid{hex(0xc0c6cc)});
    label(img, "TYRES");
    img.dropShadow(0, 6, 6, 0.5f);
    return img;
}

Image engine() {
    Image img = card();
    // A supercharged V8 seen from the front-three-quarter: block, heads, blower, scoop, pulleys.
    img.fill([&](float x, float y) { return sdRoundRect(x, y, 256, 300, 150, 80, 16); }, Linear{{0, 220}, {0, 380}, hex(0x8b2a1e), hex(0x3b120c)});
    for (float side : {-1.0f, 1.0f}) {
        // Mirroring by side also reverses the order of the corners, so sdPolygon has to cope with
        // both windings.
        std::vector<P2> head{{256 + side * 40, 240}, {256 + side * 190, 200}, {256 + side * 205, 250}, {256 + side * 60, 290}};
        img.fill([&](float x, float y) { return sdPolygon(x, y, head) - 4; }, Linear{{0, 200}, {0, 290}, hex(0xe4e8ec), hex(0x6a7078)});
        for (int k = 0; k < 4; ++k) {
            float hx = 256 + side * (190 - k * 36.0f);
            img.fill([&](float x, float y) { return sdSegment(x, y, {hx, 262 - k * 0.0f}, {hx + side * 30, 330}, 7); }, Solid{hex(0xb3b8be)});
        }
    }
    img.fill([&](float x, float y) { return sdRoundRect(x, y, 256, 190, 78, 50, 10); }, [&](float x, float y) {
        Color c = metal(y, 140, 240);
        return static_cast<int>(x) % 14 < 4 ? scaleRgb(c, 0.75f) : c;
    });
    img.fill([&](float x, float y) { return sdRoundRect(x, y, 256, 118, 62, 28, 8); }, Linear{{0, 90}, {0, 146}, hex(0x2a2d33), hex(0x0d0e11)});
    img.fill([&](float x, float y) { return sdRoundRect(x, y, 256, 100, 48, 10, 4); }, Solid{hex(0xc8ccd2)});
    img.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, 256, 330, 46)) - 9; }, Solid{hex(0x1a1b1e)});
    img.fill([&](float x, float y) { return sdCircle(x, y, 256, 330, 30); }, Linear{{0, 300}, {0, 360}, hex(0xe0e4e8), hex(0x70767e)});
    label(img, "V8 BLOWER");
    img.dropShadow(0, 6, 6, 0.5f);
    return img;
}

}  // namespace

bool writePartPictures(const std::string& root) {
    bool ok = intercooler().save(root, "gui/parts/intercooler");
    // &= does not short-circuit, so the remaining pictures are still written after one fails and
    // the failure is kept in the result.
    ok &= camshaft().save(root, "gui/parts/camshaft");
    ok &= shocks().save(root, "gui/parts/shocks");
    ok &= turbo().save(root, "gui/parts/turbo");
    ok &= tyres().save(root, "gui/parts/tyres");
    ok &= engine().save(root, "gui/engine/engine");
    return ok;
}

}  // namespace assetgen
