// The rev gauge: a dial from 0 to 9000 rpm whose marks sit where the race overlay turns the
// needle (25 degrees at 0 rpm to 333 degrees at 9000, clockwise from straight down), the
// needle itself (pointing down, turning about the picture's centre), the three shift lights
// and the READY / SET / GO pictures.
#include <cmath>
#include <string>

#include "pictures/pictures.h"
#include "pictures/widgets.h"

namespace assetgen {

namespace {

constexpr float kPi = 3.14159265f;

// Unit direction on screen (y down) of a needle turned `deg` clockwise from straight down.
P2 dirOf(float deg) {
    float a = deg * kPi / 180.0f;
    return {-std::sin(a), std::cos(a)};
}
float angleOfRpm(float rpm) { return 25.0f + (333.0f - 25.0f) * rpm / 9000.0f; }

// Arc band between radii r0..r1 covering needle angles a0..a1.
float sdArc(float x, float y, float c, float r0, float r1, float a0, float a1) {
    float dx = x - c, dy = y - c;
    float rr = std::hypot(dx, dy);
    // Needle angle of this pixel: clockwise from down.
    float ang = std::atan2(-dx, dy) * 180.0f / kPi;
    if (ang < 0) ang += 360.0f;
    float dr = std::max(r0 - rr, rr - r1);
    float da = std::max(a0 - ang, ang - a1) * kPi / 180.0f * rr;
    return std::max(dr, da);
}

Image clockFace(int size) {
    Image img(size, size);
    float c = size * 0.5f, s = size / 512.0f;
    // Bezel and face.
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, 250 * s); }, Linear{{c, 0}, {c, float(size)}, hex(0xe9edf2), hex(0x5b616a)});
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, 238 * s); }, Linear{{c, 0}, {c, float(size)}, hex(0x3b4048), hex(0xd0d5dc)});
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, 230 * s); }, Radial{{c, c * 0.8f}, 260 * s, hex(0x262b33), hex(0x07080a)});
    // The upshift ratings round the rim, in the colours of the shift light: bad (red) below
    // 7000, good (amber) to 7800, perfect (green) to 8200, bad again above. The long early
    // band is narrower and deeper red so the three shift zones stand out; dark seams part them.
    const Color bad = hex(0xe3262b), good = hex(0xffb300), perfect = hex(0x22d35a);
    img.fill([&](float x, float y) { return sdArc(x, y, c, 200 * s, 208 * s, angleOfRpm(0), angleOfRpm(7000)); }, Solid{scaleRgb(bad, 0.72f)});
    img.fill([&](float x, float y) { return sdArc(x, y, c, 184 * s, 208 * s, angleOfRpm(7000), angleOfRpm(7800)); }, Solid{good});
    img.fill([&](float x, float y) { return sdArc(x, y, c, 184 * s, 208 * s, angleOfRpm(7800), angleOfRpm(8200)); }, Solid{perfect});
    img.fill([&](float x, float y) { return sdArc(x, y, c, 184 * s, 208 * s, angleOfRpm(8200), angleOfRpm(9000)); }, Solid{bad});
    for (float rpm : {7000.0f, 7800.0f, 8200.0f}) {
        P2 d = dirOf(angleOfRpm(rpm));
        img.fill([&](float x, float y) { return sdSegment(x, y, {c + d.x * 182 * s, c + d.y * 182 * s}, {c + d.x * 210 * s, c + d.y * 210 * s}, 1.4f * s); },
                 Solid{hex(0x07080a)});
    }
    // Ticks every 250 rpm, longer every 1000.
    for (int r = 0; r <= 9000; r += 250) {
        P2 d = dirOf(angleOfRpm(float(r)));
        bool major = r % 1000 == 0, half = r % 500 == 0;
        float r0 = (major ? 176 : half ? 192 : 200) * s, r1 = 220 * s;
        float w = (major ? 4.5f : half ? 2.6f : 1.6f) * s;
        Color col = r >= 8200 ? hex(0xff5a5a) : hex(0xf2f4f7);
        img.fill([&](float x, float y) { return sdSegment(x, y, {c + d.x * r0, c + d.y * r0}, {c + d.x * r1, c + d.y * r1}, w); }, Solid{col});
    }
    // Numbers 0..9 (thousands of rpm).
    for (int k = 0; k <= 9; ++k) {
        P2 d = dirOf(angleOfRpm(k * 1000.0f));
        float rr = 145 * s;
        Color col = k >= 8 ? hex(0xff6060) : hex(0xffffff);
        boldFont().drawCentered(img, std::to_string(k), c + d.x * rr, c + d.y * rr, 44 * s, col);
    }
    // Both labels above the hub: the race overlay's shift light sits below it.
    regularFont().drawCentered(img, "RPM x1000", c, c - 58 * s, 24 * s, hex(0xaab2bd));
    regularFont().drawCentered(img, "DRAG", c, c - 96 * s, 20 * s, withAlpha(hex(0xffffff), 0.45f));
    // Glass highlight.
    img.fill([&](float x, float y) { return std::max(sdCircle(x, y, c, c, 228 * s), sdCircle(x, y, c - 60 * s, c - 160 * s, 260 * s)); },
             Linear{{c, 0}, {c, c}, withAlpha(hex(0xffffff), 0.14f), withAlpha(hex(0xffffff), 0.0f)});
    return img;
}

Image needle(int size) {
    Image img(size, size);
    float c = size * 0.5f, s = size / 512.0f;
    P2 tip{c, c + 205 * s}, tail{c, c - 40 * s};
    img.fill([&](float x, float y) {
        // Tapered needle: wide at the hub, thin at the tip.
        float t = std::clamp((y - tail.y) / (tip.y - tail.y), 0.0f, 1.0f);
        float hw = (7.0f - 5.0f * t) * s;
        return sdSegment(x, y, tail, tip, hw);
    },
             Linear{{c - 6 * s, 0}, {c + 6 * s, 0}, hex(0xff7a3c), hex(0xd8200a)});
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, 26 * s); }, Radial{{c - 6 * s, c - 8 * s}, 34 * s, hex(0x8d949e), hex(0x15171b)});
    img.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, c, c, 25 * s)) - 2 * s; }, Solid{hex(0xc9ced6)});
    img.dropShadow(4 * s, 6 * s, static_cast<int>(5 * s), 0.55f);
    return img;
}

Image countdown(const std::string& text, Color lamp, Color textColor) {
    int size = 512;
    Image img(size, size);
    float c = size * 0.5f;
    img.fill([&](float x, float y) { return sdRoundRect(x, y, c, c, 240, 150, 60); },
             Linear{{c, 106}, {c, 406}, withAlpha(hex(0x20242b), 0.92f), withAlpha(hex(0x0b0c0f), 0.92f)});
    img.fill([&](float x, float y) { return std::fabs(sdRoundRect(x, y, c, c, 238, 148, 58)) - 3; }, Solid{lamp});
    // Three lamps across the top, the lit ones in this picture's colour.
    for (int i = 0; i < 3; ++i) {
        float lx = c - 80 + i * 80, ly = 168;
        img.fill([&](float x, float y) { return sdCircle(x, y, lx, ly, 30); }, Radial{{lx - 8, ly - 8}, 40, scaleRgb(lamp, 1.6f), scaleRgb(lamp, 0.5f)});
    }
    boldFont().drawCentered(img, text, c, 300, 118, textColor);
    img.dropShadow(0, 8, 8, 0.6f);
    return img;
}

}  // namespace

// The race progress strip: a marker dot (white, tinted per car by the overlay) with a dark
// rim, and the chequered finish post at the strip's end.
Image progressDot(int size) {
    Image img(size, size);
    const float c = size * 0.5f;
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, c - 1.0f); }, Solid{withAlpha(hex(0x05070a), 0.85f)});
    img.fill([&](float x, float y) { return sdCircle(x, y, c, c, c * 0.68f); }, Solid{hex(0xffffff)});
    return img;
}

Image finishFlag(int w, int h) {
    Image img(w, h);
    const int cell = w / 4;
    img.map([&](int x, int y, Color) { return ((x / cell + y / cell) % 2) ? hex(0x101010) : hex(0xf4f4f4); });
    return img;
}

bool writeGaugePictures(const std::string& root) {
    bool ok = clockFace(512).save(root, "gui/shifter/clock");
    ok &= needle(512).save(root, "gui/shifter/needle");
    ok &= lampPicture(64, hex(0xe8201c)).save(root, "gui/shifter/light/lightRed");
    ok &= lampPicture(64, hex(0xf0b000)).save(root, "gui/shifter/light/lightYellow");
    ok &= lampPicture(64, hex(0x20d050)).save(root, "gui/shifter/light/lightGreen");
    ok &= countdown("READY", hex(0xe8301c), hex(0xffffff)).save(root, "RdySetGo/READY_MESSAGE");
    ok &= countdown("SET", hex(0xffb000), hex(0xffffff)).save(root, "RdySetGo/SET_MESSAGE");
    ok &= countdown("GO!", hex(0x20e060), hex(0xffffff)).save(root, "RdySetGo/GO_MESSAGE");
    ok &= panel(128, 64, hex(0x0c1016), 0.62f, 14, withAlpha(hex(0xffffff), 0.25f)).save(root, "gui/progress/panel");
    ok &= progressDot(32).save(root, "gui/progress/dot");
    ok &= finishFlag(16, 64).save(root, "gui/progress/finish");
    return ok;
}

}  // namespace assetgen
