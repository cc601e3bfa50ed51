// Screen backgrounds and the textures of run-time surfaces: tyre marks, smoke, floors.
#include <cmath>

#include "pictures/pictures.h"
#include "pictures/widgets.h"

namespace assetgen {

namespace {

Image settingsBackground() {
    const int w = 1280, h = 720;
    Image img(w, h);
    img.map([&](int x, int y, Color) {
        float n = fbm(x / 90.0f, y / 90.0f, 4, 4);
        Color top = hex(0x14213a), bot = hex(0x05070c);
        Color c = mix(top, bot, y / float(h));
        // Diagonal speed streaks.
        float s = std::fmod(x * 0.7f + y * 1.3f, 160.0f);
        // Streaks follow lines of equal 0.7x + 1.3y, so they climb to the right. Along one row
        // they are about 4 px wide and 229 px apart (3 / 0.7 and 160 / 0.7).
        if (s < 3.0f) c = mix(c, hex(0x3a5a8a), 0.35f);
        return scaleRgb(c, 0.85f + 0.3f * n);
    });
    // A large, faint tachometer arc on the right.
    img.fill([&](float x, float y) { return std::max(std::fabs(sdCircle(x, y, 1080, 520, 380)) - 10, -(y - 520 + 200)); },
             Solid{withAlpha(hex(0xff6a1e), 0.18f)});
    // Ten ticks from 135 to 252 degrees, clockwise on screen because y grows downwards. They end
    // at radius 372, just over the arc's inner edge at 370.
    for (int k = 0; k <= 9; ++k) {
        float a = 3.14159f * (0.75f + 0.65f * k / 9.0f);
        P2 p0{1080 + 340 * std::cos(a), 520 + 340 * std::sin(a)}, p1{1080 + 372 * std::cos(a), 520 + 372 * std::sin(a)};
        img.fill([&](float x, float y) { return sdSegment(x, y, p0, p1, 4); }, Solid{withAlpha(hex(0xffffff), 0.2f)});
    }
    return img;
}

Image gameoverBackground() {
    const int w = 1280, h = 720;
    Image img(w, h);
    img.map([&](int x, int y, Color) {
        // A waving chequered flag fading into a dark vignette.
        float wave = 18 * std::sin(x * 0.012f + y * 0.004f);
        // Squares of 64 px, shifted by the wave. Near the top the shifted y can fall to about -10,
        // but the cast cuts towards zero, so those rows stay in square 0 and the sum never goes
        // negative.
        int a = static_cast<int>((x + wave) / 64), b = static_cast<int>((y + wave * 0.6f) / 64);
        Color flag = (a + b) % 2 ? hex(0x1a1a1a) : hex(0xe8e8e8);
        float shade = 0.75f + 0.25f * std::sin(x * 0.012f + y * 0.004f + 1.2f);
        float dx = (x - w * 0.5f) / (w * 0.6f), dy = (y - h * 0.5f) / (h * 0.6f);
        // Full brightness in the middle, about 0.37 halfway along each side, and the floor of 0.15
        // in the corners, where the distance is about 1.18.
        float vign = std::clamp(1.2f - std::sqrt(dx * dx + dy * dy), 0.15f, 1.0f);
        return scaleRgb(flag, shade * vign * 0.55f);
    });
    img.fill([&](float x, float y) { return sdRoundRect(x, y, 640, 250, 420, 90, 30); }, Solid{withAlpha(hex(0x000000), 0.35f)});
    return img;
}

Image tyreTrack() {
    Image img(128, 128);
    img.map([&](int x, int y, Color) {
        // u (x) runs across the mark, v (y) along it: tread blocks with soft edges.
        float u = (x + 0.5f) / 128.0f;
        // Opacity ramps up over the outer 12% of the width, about 15 px on each side.
        float edge = std::clamp(std::min(u, 1 - u) / 0.12f, 0.0f, 1.0f);
        bool groove = (x / 16 + y / 12) % 2 == 0 && (x % 16) < 3;
        float n = fbm(x / 10.0f, y / 10.0f, 61, 3, 12);
        float a = edge * (0.55f + 0.25f * n) * (groove ? 0.5f : 1.0f);
        return Color{0.05f, 0.05f, 0.05f, a};
    });
    return img;
}

Image smokePuff() {
    Image img(128, 128);
    img.map([&](int x, int y, Color) {
        float dx = (x - 63.5f) / 64, dy = (y - 63.5f) / 64;
        float r = std::sqrt(dx * dx + dy * dy);
        float n = fbm(x / 14.0f, y / 14.0f, 33, 4, 0);
        float a = std::clamp(1.0f - r, 0.0f, 1.0f);
        // Squaring softens the falloff, which reaches zero at 64 px, so the square texture shows
        // no border. The noise factor can pass 1, hence the second clamp.
        a = a * a * (0.6f + 0.6f * n);
        return Color{0.92f, 0.92f, 0.94f, std::clamp(a, 0.0f, 1.0f)};
    });
    return img;
}

Image flamePuff() {
    Image img(64, 64);
    img.map([&](int x, int y, Color) {
        float dx = (x - 31.5f) / 32, dy = (y - 31.5f) / 32;
        float r = std::sqrt(dx * dx + dy * dy);
        float a = std::clamp(1.0f - r, 0.0f, 1.0f);
        // The falloff also drives the colour: a = 1 gives pale yellow (1, 1, 0.7), and the rim
        // tends to orange as it fades out.
        return Color{1.0f, 0.6f + 0.4f * a, 0.2f + 0.5f * a * a, a * a};
    });
    return img;
}

Image showroomFloor() {
    Image img(256, 256);
    img.map([&](int x, int y, Color) {
        // Joints lie only on the left and top of each 128 px tile, so repeating the texture does
        // not double them at its borders.
        bool joint = x % 128 < 2 || y % 128 < 2;
        float n = fbm(x / 40.0f, y / 40.0f, 71, 3, 6);
        Color c = joint ? hex(0x3a3d44) : scaleRgb(hex(0x15171c), 0.9f + 0.2f * n);
        return withAlpha(c, 0.82f);
    });
    return img;
}

}  // namespace

bool writeSurfacePictures(const std::string& root) {
    bool ok = settingsBackground().save(root, "settings/background");
    ok &= gameoverBackground().save(root, "gui/gameover/background");
    ok &= tyreTrack().save(root, "tracks/tex/tyretrack");
    ok &= smokePuff().save(root, "tyresmoke/puff");
    ok &= flamePuff().save(root, "tyresmoke/flame");
    ok &= showroomFloor().save(root, "showroom/tex/floor");
    return ok;
}

}  // namespace assetgen
