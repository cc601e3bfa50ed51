#pragma once
// A tiny 2-D rasteriser for the generated pictures: shapes are signed-distance functions in
// pixel units (negative inside), painted with solid colours or gradients and composited
// source-over with analytic anti-aliasing. Text comes from a TrueType font via stb_truetype.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};
Color hex(std::uint32_t rgb, float alpha = 1.0f);
Color mix(Color a, Color b, float t);
Color withAlpha(Color c, float a);
Color scaleRgb(Color c, float k);

struct P2 {
    float x = 0, y = 0;
};

class Image {
public:
    Image(int width, int height, Color fill = {0, 0, 0, 0});
    int width() const { return w_; }
    int height() const { return h_; }
    Color& at(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    Color at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    // Source-over with `coverage` (0..1) scaling the source alpha.
    void blend(int x, int y, Color c, float coverage);

    // Paints every pixel inside the signed distance field `sdf(x, y)` with `paint(x, y)`;
    // the box (x0, y0)-(x1, y1) bounds the work.
    template <class Sdf, class Paint>
    void fill(Sdf sdf, Paint paint, float x0, float y0, float x1, float y1) {
        int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
        int ix1 = std::min(w_ - 1, static_cast<int>(std::ceil(x1)) + 1);
        int iy1 = std::min(h_ - 1, static_cast<int>(std::ceil(y1)) + 1);
        for (int y = iy0; y <= iy1; ++y)
            for (int x = ix0; x <= ix1; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                float d = sdf(px, py);
                float cov = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cov > 0.0f) blend(x, y, paint(px, py), cov);
            }
    }
    template <class Sdf, class Paint>
    void fill(Sdf sdf, Paint paint) {
        fill(sdf, paint, 0.0f, 0.0f, static_cast<float>(w_), static_cast<float>(h_));
    }
    // Replaces each pixel with f(x, y, old).
    template <class F>
    void map(F f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) at(x, y) = f(x, y, at(x, y));
    }
    // Soft drop shadow of everything drawn so far: blurred alpha offset by (dx, dy), put under.
    void dropShadow(float dx, float dy, int radius, float opacity);

    // Half the size each way, every 2x2 block averaged (the edge repeated on an odd side):
    // drawn at twice the size for finer edges, a picture is stored at the size it is seen.
    Image halved() const;

    std::vector<std::uint8_t> encodePng() const;
    bool save(const std::string& root, const std::string& relativePathWithoutExtension) const;

private:
    int w_, h_;
    std::vector<Color> px_;
};

// Signed distance functions (pixels, negative inside).
float sdCircle(float x, float y, float cx, float cy, float r);
float sdRoundRect(float x, float y, float cx, float cy, float hw, float hh, float radius);
float sdSegment(float x, float y, P2 a, P2 b, float halfWidth);
float sdPolygon(float x, float y, const std::vector<P2>& poly);

// Paints.
struct Solid {
    Color c;
    Color operator()(float, float) const { return c; }
};
struct Linear {
    P2 a, b;
    Color c0, c1;
    Color operator()(float x, float y) const;
};
struct Radial {
    P2 c;
    float r;
    Color c0, c1;
    Color operator()(float x, float y) const;
};

// Deterministic value noise in 0..1 (tileable with period `period` when > 0).
float valueNoise(float x, float y, int seed, int period = 0);
float fbm(float x, float y, int seed, int octaves, int period = 0);
std::uint32_t hash32(std::uint32_t x);

class Font {
public:
    explicit Font(const std::string& ttfPath);
    bool ok() const { return !data_.empty(); }
    float measure(const std::string& text, float pixelSize) const;
    // Draws `text` with its centre at (cx, cy) (baseline-corrected).
    void drawCentered(Image& img, const std::string& text, float cx, float cy, float pixelSize, Color c) const;
    void draw(Image& img, const std::string& text, float x, float baselineY, float pixelSize, Color c) const;

private:
    std::vector<unsigned char> data_;
    std::vector<unsigned char> info_;  // stbtt_fontinfo storage
};

// The fonts every generator uses (Debian's fonts-dejavu-core).
const Font& regularFont();
const Font& boldFont();

}  // namespace assetgen
