// Decal overlays. They are laid over a car body with the body's texture coordinates:
// u runs from the tail (0) to the nose (1); v runs round the body from the bottom centre up
// the +x side (v 0.05 sill .. 0.25 shoulder), over the top (0.5 is the centre line) and
// down the -x side (0.75 shoulder .. 0.95 sill). As displayed (+x is the car's right side),
// the +x side shows the picture upside down and the -x side shows it mirrored, so lettering
// is drawn flipped to read correctly on each side.
#include <cmath>
#include <functional>
#include <string>

#include "pictures/pictures.h"
#include "pictures/widgets.h"

namespace assetgen {

namespace {

constexpr int W = 1024, H = 1024;

// Helpers in uv units.
float px(float u) { return u * W; }
float py(float v) { return v * H; }

void band(Image& img, float v0, float v1, float u0, float u1, Color c) {
    img.fill([&](float x, float y) { return std::max({py(v0) - y, y - py(v1), px(u0) - x, x - px(u1)}); }, Solid{c}, px(u0), py(v0), px(u1), py(v1));
}

// Text on a side: flipped upside down for the +x side, mirrored for the -x side.
void sideText(Image& img, const std::string& text, float u, float v, float size, Color c, bool plusX, const Font& f) {
    Image tmp(W, H);
    f.drawCentered(tmp, text, px(u), py(v), size, c);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int sx = plusX ? x : static_cast<int>(2 * px(u)) - x;
            int sy = plusX ? static_cast<int>(2 * py(v)) - y : y;
            if (sx >= 0 && sy >= 0 && sx < W && sy < H) {
                Color s = tmp.at(sx, sy);
                if (s.a > 0) img.blend(x, y, s, 1.0f);
            }
        }
}

void bothSides(const std::function<void(float vBase, float dir, bool plusX)>& f) {
    f(0.0f, 1.0f, true);    // +x side: v grows upward from the sill
    f(1.0f, -1.0f, false);  // -x side: mirrored in v
}

Image stripes() {  // 0: twin racing stripes over the top.
    Image img(W, H);
    for (float d : {-1.0f, 1.0f}) band(img, 0.5f + d * 0.11f - 0.035f, 0.5f + d * 0.11f + 0.035f, 0.02f, 0.98f, withAlpha(hex(0xf5f5f5), 0.95f));
    for (float d : {-1.0f, 1.0f}) band(img, 0.5f + d * 0.155f - 0.006f, 0.5f + d * 0.155f + 0.006f, 0.02f, 0.98f, withAlpha(hex(0x1e63c8), 0.95f));
    return img;
}

Image flames() {  // 1: flames licking back from the nose along both sides and the bonnet.
    Image img(W, H);
    auto flame = [&](float vc, float spread, float dir) {
        for (int k = 0; k < 5; ++k) {
            float v = vc + dir * spread * (k - 2) / 2.0f;
            float len = 0.28f + 0.08f * ((k * 37) % 3);
            img.fill([&](float x, float y) {
                float u = x / W, vv = y / H;
                float t = (1.0f - u) / len;  // 0 at the nose, 1 at the flame tip
                if (t > 1 || t < 0) return 1.0f;
                float half = (1 - t) * spread * 0.32f + 0.004f;
                float wobble = 0.012f * std::sin(t * 9 + k) * t;
                return (std::fabs(vv - v - wobble) - half) * H;
            },
                     [&](float x, float) {
                         float t = std::clamp((1.0f - x / W) / len, 0.0f, 1.0f);
                         return mix(hex(0xfff2a0), hex(0xe0260c), std::pow(t, 0.7f));
                     });
        }
    };
    bothSides([&](float vb, float dir, bool) { flame(vb + dir * 0.14f, 0.1f, dir); });
    flame(0.5f, 0.16f, 1);
    return img;
}

Image numbers() {  // 2: door roundels with a race number and a thin belt stripe.
    Image img(W, H);
    bothSides([&](float vb, float dir, bool plusX) {
        float v = vb + dir * 0.15f;
        img.fill([&](float x, float y) { return sdCircle(x, y, px(0.47f), py(v), 70); }, Solid{withAlpha(hex(0xffffff), 0.97f)});
        img.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, px(0.47f), py(v), 66)) - 4; }, Solid{hex(0x111111)});
        sideText(img, "27", 0.47f, v, 84, hex(0x111111), plusX, boldFont());
        band(img, vb + dir * 0.225f - 0.004f, vb + dir * 0.225f + 0.004f, 0.04f, 0.96f, withAlpha(hex(0xffffff), 0.9f));
    });
    img.fill([&](float x, float y) { return sdCircle(x, y, px(0.5f), py(0.5f), 60); }, Solid{withAlpha(hex(0xffffff), 0.95f)});
    img.fill([&](float x, float y) { return std::fabs(sdCircle(x, y, px(0.5f), py(0.5f), 56)) - 4; }, Solid{hex(0x111111)});
    return img;
}

Image checks() {  // 3: a chequered band along the lower sides and the bonnet edge.
    Image img(W, H);
    auto checkBand = [&](float v0, float v1) {
        float cell = 0.02f;
        img.fill([&](float x, float y) { return std::max({py(v0) - y, y - py(v1), px(0.03f) - x, x - px(0.97f)}); },
                 [&](float x, float y) {
                     int a = static_cast<int>(x / (cell * W)), b = static_cast<int>(y / (cell * H));
                     return (a + b) % 2 ? withAlpha(hex(0x111111), 0.95f) : withAlpha(hex(0xf4f4f4), 0.95f);
                 });
    };
    checkBand(0.08f, 0.12f);
    checkBand(0.88f, 0.92f);
    checkBand(0.48f, 0.52f);
    return img;
}

Image slashes() {  // 4: speed slashes on the rear quarters.
    Image img(W, H);
    bothSides([&](float vb, float dir, bool) {
        for (int k = 0; k < 4; ++k) {
            float u = 0.12f + k * 0.06f;
            P2 a{px(u), py(vb + dir * 0.07f)}, b{px(u + 0.05f), py(vb + dir * 0.22f)};
            img.fill([&](float x, float y) { return sdSegment(x, y, a, b, 9.0f - k); }, Solid{withAlpha(k % 2 ? hex(0xffc400) : hex(0xff3d00), 0.95f)});
        }
    });
    return img;
}

Image swoosh() {  // 5: a wave sweeping along the sides.
    Image img(W, H);
    bothSides([&](float vb, float dir, bool) {
        img.fill([&](float x, float y) {
            float u = x / W;
            if (u < 0.05f || u > 0.95f) return 1.0f;
            float vc = vb + dir * (0.15f + 0.05f * std::sin(u * 7.0f));
            float half = 0.012f + 0.02f * std::sin(u * 3.14159f);
            return (std::fabs(y / H - vc) - half) * H;
        },
                 Linear{{0, 0}, {float(W), 0}, withAlpha(hex(0x00e5ff), 0.95f), withAlpha(hex(0x7c4dff), 0.95f)});
    });
    return img;
}

Image hockey() {  // 6: a belt-line stripe that hooks down over the rear wheel.
    Image img(W, H);
    bothSides([&](float vb, float dir, bool) {
        float v = vb + dir * 0.2f;
        band(img, std::min(v, v + dir * 0.025f), std::max(v, v + dir * 0.025f), 0.22f, 0.94f, withAlpha(hex(0x111111), 0.95f));
        band(img, std::min(vb + dir * 0.08f, v), std::max(vb + dir * 0.08f, v), 0.22f, 0.25f, withAlpha(hex(0x111111), 0.95f));
    });
    return img;
}

Image tricolour() {  // 7: a three-colour band over the roof and down the doors.
    Image img(W, H);
    Color c[3] = {hex(0x1e4fd8), hex(0xf5f5f5), hex(0xd81e1e)};
    for (int k = 0; k < 3; ++k) band(img, 0.06f, 0.94f, 0.4f + k * 0.035f, 0.435f + k * 0.035f, withAlpha(c[k], 0.95f));
    return img;
}

Image sponsors() {  // 8: sponsor lettering on the sides and the bonnet.
    Image img(W, H);
    bothSides([&](float vb, float dir, bool plusX) {
        float v = vb + dir * 0.12f;
        img.fill([&](float x, float y) { return sdRoundRect(x, y, px(0.5f), py(v), 190, 34, 8); }, Solid{withAlpha(hex(0xffd200), 0.95f)});
        sideText(img, "NITRO", 0.5f, v, 52, hex(0x111111), plusX, boldFont());
        sideText(img, "DRAG CLUB", 0.27f, vb + dir * 0.2f, 30, withAlpha(hex(0xffffff), 0.95f), plusX, boldFont());
    });
    img.fill([&](float x, float y) { return sdRoundRect(x, y, px(0.82f), py(0.5f), 80, 60, 10); }, Solid{withAlpha(hex(0xffd200), 0.95f)});
    return img;
}

Image pinstripes() {  // 9: fine double pinstripes along the shoulders.
    Image img(W, H);
    bothSides([&](float vb, float dir, bool) {
        for (float o : {0.0f, 0.012f}) {
            float v = vb + dir * (0.215f + o);
            band(img, v - 0.0025f, v + 0.0025f, 0.04f, 0.96f, withAlpha(hex(0xd4af37), 0.95f));
        }
    });
    return img;
}

}  // namespace

bool writeDecalPictures(const std::string& root) {
    Image (*makers[10])() = {stripes, flames, numbers, checks, slashes, swoosh, hockey, tricolour, sponsors, pinstripes};
    bool ok = true;
    // Drawn at 1024 for clean edges, stored at 512: the showroom and the race show a decal at
    // about that size or smaller, where the renderer would have used this half-size picture
    // anyway, so the car looks the same for a quarter of the memory.
    for (int i = 0; i < 10; ++i) ok &= makers[i]().halved().save(root, "DECALS/tex/decal" + std::to_string(i));
    return ok;
}

}  // namespace assetgen
