/*
 * Paints pictures in memory from arithmetic alone, for use as textures on the scenery models.
 * Typically a map pass computes a base colour per pixel, mixing smooth noise (fbm) with hashes of
 * pixel or block positions; the facade and pegboard then draw shapes over that base with fill,
 * where a signed-distance function gives the outline and later fills cover earlier ones. The
 * functions share no state: variation comes from positions and seed numbers, and the finished
 * image is returned by value.
 */
#include "models/textures.h"

#include <cmath>

namespace assetgen {

Image asphaltTexture(int seed) {
    Image img(256, 256);
    img.map([&](int x, int y, Color) {
        float n = fbm(x / 16.0f, y / 16.0f, seed, 4, 16);
        // Maps the low 8 bits of a position hash to 0..1, giving per-pixel grain on top of the
        // smooth noise. The cast to unsigned comes before hashing, so a negative sum wraps in a
        // defined way.
        float grit = (hash32(static_cast<std::uint32_t>(x * 7919 + y * 104729 + seed)) & 255) / 255.0f;
        float v = 0.2f + 0.08f * n + 0.06f * grit;
        return Color{v, v, v * 1.04f, 1};
    });
    return img;
}

Image concreteTexture(int seed, Color base) {
    Image img(256, 256);
    img.map([&](int x, int y, Color) {
        float n = fbm(x / 32.0f, y / 32.0f, seed, 5, 8);
        float grit = (hash32(static_cast<std::uint32_t>(x * 31 + y * 1031 + seed)) & 255) / 255.0f;
        // Scales the caller's colour instead of adding to it, so the hue is kept; with zero noise
        // and grit the result is 82% of base.
        return scaleRgb(base, 0.82f + 0.3f * n + 0.06f * grit);
    });
    return img;
}

Image facadeTexture(int style) {
    // One tile = 4 bays x 4 floors.
    Image img(256, 256);
    // A style outside 0..2 falls through to the last colour, so an unknown number is drawn like
    // style 3.
    Color wall = style == 0 ? hex(0x39475a) : style == 1 ? hex(0x8a4b36) : style == 2 ? hex(0xa7a49c) : hex(0x6b3a2a);
    img.map([&](int x, int y, Color) {
        float n = fbm(x / 24.0f, y / 24.0f, 40 + style, 3, 10);
        return scaleRgb(wall, 0.85f + 0.3f * n);
    });
    for (int fy = 0; fy < 4; ++fy)
        for (int bx = 0; bx < 4; ++bx) {
            // Window centre in its 64-pixel cell: bx 1, fy 1 gives (96, 98). In style 0 the glass
            // then starts 8 pixels below the top of its floor, clear of the dark band drawn later,
            // which ends at 5.
            float cx = bx * 64 + 32.0f, cy = fy * 64 + 34.0f;
            std::uint32_t h = hash32(static_cast<std::uint32_t>(fy * 17 + bx * 5 + style * 101));
            // One in eight hash values has its low three bits zero, so roughly that share of
            // windows is lit. The hash takes floor, bay and style, so the same windows light up on
            // each run.
            bool lit = (h & 7) == 0;
            Color glassTop = lit ? hex(0xffe2a0) : hex(0x9fb8cf), glassBot = lit ? hex(0xd79a4a) : hex(0x24303d);
            float hw = style == 0 ? 30.0f : 16.0f, hh = style == 0 ? 26.0f : 20.0f;
            if (style == 0) {
                img.fill([&](float px, float py) { return sdRoundRect(px, py, cx, cy, hw, hh, 1); },
                         Linear{{cx, cy - hh}, {cx, cy + hh}, glassTop, glassBot}, cx - hw, cy - hh, cx + hw, cy + hh);
            } else {
                Color sill = style == 2 ? hex(0x7d7a72) : hex(0xd8d0c0);
                // The sill plate goes down first, 3 pixels larger than the glass on each side; the
                // glass painted next leaves it visible as a frame.
                img.fill([&](float px, float py) { return sdRoundRect(px, py, cx, cy, hw + 3, hh + 3, 1); }, Solid{sill},
                         cx - hw - 4, cy - hh - 4, cx + hw + 4, cy + hh + 4);
                img.fill([&](float px, float py) { return sdRoundRect(px, py, cx, cy, hw, hh, 1); },
                         Linear{{cx, cy - hh}, {cx, cy + hh}, glassTop, glassBot}, cx - hw, cy - hh, cx + hw, cy + hh);
                // The min of two distances is the union of both shapes, so one fill draws the
                // vertical and the horizontal bar.
                img.fill([&](float px, float py) { return std::min(sdRoundRect(px, py, cx, cy, 1.2f, hh, 0), sdRoundRect(px, py, cx, cy, hw, 1.2f, 0)); },
                         Solid{sill}, cx - hw, cy - hh, cx + hw, cy + hh);
            }
        }
    if (style == 0)
        for (int fy = 0; fy < 4; ++fy)
            img.fill([&](float px, float py) { return sdRoundRect(px, py, 128, fy * 64 + 2.0f, 130, 3, 0); }, Solid{hex(0x20262e)}, 0, fy * 64 - 2.0f,
                     256, fy * 64 + 6.0f);
    return img;
}

Image tileTexture() {
    Image img(256, 256);
    img.map([&](int x, int y, Color) {
        int tx = x % 32, ty = y % 32;
        bool grout = tx < 2 || ty < 2;
        float n = fbm(x / 20.0f, y / 20.0f, 77, 3, 12);
        Color tile = y > 176 && y < 208 ? hex(0x2d6f8f) : hex(0xe4e1d6);
        Color c = grout ? hex(0x8a8780) : scaleRgb(tile, 0.92f + 0.12f * n);
        return c;
    });
    return img;
}

Image waterTexture() {
    Image img(256, 256);
    img.map([&](int x, int y, Color) {
        float n = fbm(x / 18.0f, y / 10.0f, 91, 4, 14);
        float ripple = 0.5f + 0.5f * std::sin((x * 0.15f + n * 9.0f));
        Color deep = hex(0x173c46), light = hex(0x3f7c86);
        // ripple stays within 0..1, so the waves add at most 0.25 to the mix; the noise supplies
        // the rest.
        return mix(deep, light, 0.25f * ripple + 0.5f * n);
    });
    return img;
}

Image stoneTexture() {
    Image img(256, 256);
    img.map([&](int x, int y, Color) {
        int row = y / 32;
        // Odd courses shift by half a block. The image holds eight courses, an even number, so the
        // stagger carries on when the picture repeats vertically.
        int off = (row % 2) * 32;
        int bx = (x + off) % 64, by = y % 32;
        bool joint = bx < 3 || by < 3;
        float n = fbm(x / 12.0f, y / 12.0f, 13 + row, 3, 21);
        // Hashing the block index and the course, not the pixel, gives one shade per block: in row
        // 1, x 40 belongs to block (40 + 32) / 64 = 1.
        std::uint32_t h = hash32(static_cast<std::uint32_t>(((x + off) / 64) * 131 + row * 977));
        float shade = 0.8f + 0.25f * ((h & 255) / 255.0f);
        return joint ? hex(0x55514a) : scaleRgb(hex(0x9b948a), shade * (0.9f + 0.2f * n));
    });
    return img;
}

Image brickTexture() {
    Image img(256, 256);
    img.map([&](int x, int y, Color) {
        int row = y / 16;
        int off = (row % 2) * 24;
        int bx = (x + off) % 48, by = y % 16;
        bool joint = bx < 3 || by < 3;
        std::uint32_t h = hash32(static_cast<std::uint32_t>(((x + off) / 48) * 131 + row * 977));
        float shade = 0.75f + 0.35f * ((h & 255) / 255.0f);
        float n = fbm(x / 8.0f, y / 8.0f, 5, 3, 32);
        return joint ? hex(0xb9b2a5) : scaleRgb(hex(0x8e4a34), shade * (0.9f + 0.2f * n));
    });
    return img;
}

Image pegboardTexture() {
    Image img(512, 256, hex(0xb89b72));
    img.map([&](int x, int y, Color c) {
        float n = fbm(x / 30.0f, y / 30.0f, 3, 3, 0);
        return scaleRgb(c, 0.9f + 0.15f * n);
    });
    for (int y = 8; y < 256; y += 16)
        for (int x = 8; x < 512; x += 16)
            img.fill([&](float px, float py) { return sdCircle(px, py, float(x), float(y), 2.2f); }, Solid{hex(0x3a2e22)}, x - 4.0f, y - 4.0f,
                     x + 4.0f, y + 4.0f);
    // Tool outlines hung on the board: spanners, hammer, screwdrivers, pliers.
    Color steel = hex(0x9ea6ad), red = hex(0xb3261e), black = hex(0x202020);
    for (int i = 0; i < 6; ++i) {
        float x = 40.0f + i * 22, len = 60.0f + i * 10;
        img.fill([&](float px, float py) { return sdSegment(px, py, {x, 40}, {x, 40 + len}, 4.0f); }, Solid{steel});
        img.fill([&](float px, float py) { return sdCircle(px, py, x, 40, 8.0f) > 0 && sdCircle(px, py, x, 34, 4.0f) > 0 ? sdCircle(px, py, x, 40, 8.0f) : 1.0f; },
                 Solid{steel});
    }
    img.fill([&](float px, float py) { return sdSegment(px, py, {230, 50}, {230, 170}, 5); }, Solid{hex(0x7a5230)});
    img.fill([&](float px, float py) { return sdRoundRect(px, py, 230, 48, 26, 10, 3); }, Solid{black});
    for (int i = 0; i < 5; ++i) {
        float x = 290.0f + i * 20;
        img.fill([&](float px, float py) { return sdRoundRect(px, py, x, 70, 6, 22, 5); }, Solid{i % 2 ? red : hex(0xe0b020)});
        img.fill([&](float px, float py) { return sdSegment(px, py, {x, 92}, {x, 150}, 2); }, Solid{steel});
    }
    img.fill([&](float px, float py) { return sdSegment(px, py, {420, 60}, {450, 160}, 5); }, Solid{red});
    img.fill([&](float px, float py) { return sdSegment(px, py, {470, 60}, {440, 160}, 5); }, Solid{red});
    img.fill([&](float px, float py) { return sdCircle(px, py, 445, 60, 10); }, Solid{steel});
    return img;
}

Image bannerTexture(const std::string& text) {
    Image img(512, 128, hex(0x111111));
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 512; ++x) {
            bool edge = y < 24 || y >= 104;
            // Writes the light squares only; the dark ones are the colour the image was created
            // with.
            if (edge && (((x / 12) + (y / 12)) % 2 == 0)) img.at(x, y) = hex(0xf2f2f2);
            if (!edge) img.at(x, y) = hex(0xc8201a);
        }
    boldFont().drawCentered(img, text, 256, 64, 64, hex(0xffffff));
    return img;
}

Image checkerTexture(int cells) {
    int s = 256;
    Image img(s, s);
    img.map([&](int x, int y, Color) {
        // With 16 cells a square is 256 / 16 = 16 pixels wide. An odd count puts the same colour
        // on opposite edges, so a repeating checker needs an even one.
        bool w = ((x * cells / s) + (y * cells / s)) % 2 == 0;
        return w ? hex(0xf0f0f0) : hex(0x141414);
    });
    return img;
}

}  // namespace assetgen
