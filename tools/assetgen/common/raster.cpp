/*
 * Paints pictures in floating-point RGBA and encodes them as PNG. Pixels lie row by row with
 * colour not multiplied by alpha, and text and the shadow step both put paint down through
 * blend(), which clips at the borders. The distance functions, gradients and noise touch no
 * picture: they answer for a single point, with distances negative inside a shape. Font loads a
 * TrueType file once and uses the same advances for measuring as for drawing, so centred text
 * lines up.
 */
#include "common/raster.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <stb_image_write.h>
#include <stb_truetype.h>

#include "common/fs.h"

namespace assetgen {

// Takes 0xRRGGBB and ignores the top byte: 0xFF8000 gives 1, 0.502, 0.
Color hex(std::uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}
// t is not clamped, so values outside 0 to 1 run past the end colours; the gradients clamp before
// calling.
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
Color scaleRgb(Color c, float k) {
    return {std::clamp(c.r * k, 0.0f, 1.0f), std::clamp(c.g * k, 0.0f, 1.0f), std::clamp(c.b * k, 0.0f, 1.0f), c.a};
}

Image::Image(int width, int height, Color fill) : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height, fill) {}

// Pixels outside the picture are ignored, so callers may draw across the edge.
void Image::blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    Color& d = at(x, y);
    float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    float oa = sa + d.a * (1.0f - sa);
    // Nothing visible remains, and the divisions by oa below would have no meaning.
    if (oa <= 1e-6f) {
        d = {0, 0, 0, 0};
        return;
    }
    // Dividing by the resulting alpha keeps the colour unmultiplied. Red at half alpha over opaque
    // blue gives (0.5, 0, 0.5); over an empty pixel it stays full red with alpha 0.5.
    d.r = (c.r * sa + d.r * d.a * (1.0f - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1.0f - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1.0f - sa)) / oa;
    d.a = oa;
}

// Only the alpha is blurred, as the shadow is always black. The radius must not be negative, or
// the averages would have no samples.
void Image::dropShadow(float dx, float dy, int radius, float opacity) {
    std::vector<float> a(px_.size()), tmp(px_.size());
    for (std::size_t i = 0; i < px_.size(); ++i) a[i] = px_[i].a;
    // Two box-blur passes approximate a gaussian.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                float s = 0;
                int n = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int xx = x + k;
                    if (xx >= 0 && xx < w_) s += a[static_cast<std::size_t>(y) * w_ + xx];
                    // Samples beyond the border count as transparent, so the shadow fades there:
                    // with radius 1, the first pixel of an opaque row gets 2/3.
                    ++n;
                }
                tmp[static_cast<std::size_t>(y) * w_ + x] = s / n;
            }
        // The vertical half reads the horizontal result from tmp. Splitting the square blur like
        // this costs two runs of 2 * radius + 1 samples per pixel instead of their product.
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                float s = 0;
                int n = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int yy = y + k;
                    if (yy >= 0 && yy < h_) s += tmp[static_cast<std::size_t>(yy) * w_ + x];
                    ++n;
                }
                a[static_cast<std::size_t>(y) * w_ + x] = s / n;
            }
    }
    std::vector<Color> out(px_.size(), Color{0, 0, 0, 0});
    int ox = static_cast<int>(std::lround(dx)), oy = static_cast<int>(std::lround(dy));
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            // Looks back by the offset to find the source pixel, which moves the shadow by (+ox,
            // +oy). Offsets are rounded to whole pixels, so 2.6 moves it by 3.
            int sx = x - ox, sy = y - oy;
            float sa = (sx >= 0 && sy >= 0 && sx < w_ && sy < h_) ? a[static_cast<std::size_t>(sy) * w_ + sx] * opacity : 0.0f;
            out[static_cast<std::size_t>(y) * w_ + x] = {0, 0, 0, sa};
        }
    // Put the picture back over its shadow.
    std::vector<Color> picture = px_;
    // The shadow has to become the canvas first, because blend() paints over whatever px_ holds.
    px_ = out;
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) blend(x, y, picture[static_cast<std::size_t>(y) * w_ + x], 1.0f);
}

// Odd sizes round down: 5 columns become 2, made from columns 0 to 3. A side of one pixel stays at
// one.
Image Image::halved() const {
    Image out(std::max(1, w_ / 2), std::max(1, h_ / 2));
    for (int y = 0; y < out.h_; ++y)
        for (int x = 0; x < out.w_; ++x) {
            // The limit matters for a one-pixel side, where both samples read the same pixel.
            const int x0 = std::min(2 * x, w_ - 1), x1 = std::min(2 * x + 1, w_ - 1);
            const int y0 = std::min(2 * y, h_ - 1), y1 = std::min(2 * y + 1, h_ - 1);
            const Color q[4] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
            Color& c = out.at(x, y);
            c = {0, 0, 0, 0};
            for (const Color& p : q) {
                c.r += p.r * 0.25f;
                c.g += p.g * 0.25f;
                c.b += p.b * 0.25f;
                c.a += p.a * 0.25f;
            }
        }
    return out;
}

std::vector<std::uint8_t> Image::encodePng() const {
    std::vector<std::uint8_t> rgba(px_.size() * 4);
    for (std::size_t i = 0; i < px_.size(); ++i) {
        const Color& c = px_[i];
        // Clamped before the cast, since a value outside 0 to 255 would wrap round in a byte.
        // Rounding to nearest turns 0.5 into 128.
        rgba[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255.0f));
    }
    std::vector<std::uint8_t> out;
    // The callback appends whatever the encoder passes on to out. The last argument is the row
    // stride, w_ * 4, because the rows are packed without gaps.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
            auto* p = static_cast<std::uint8_t*>(data);
            v->insert(v->end(), p, p + size);
        },
        &out, w_, h_, 4, rgba.data(), w_ * 4);
    return out;
}

bool Image::save(const std::string& root, const std::string& rel) const {
    // Both arguments are worked out before writeBytes starts, so the parent folders exist by then.
    return writeBytes(prepareOutput(root, rel + ".png"), encodePng());
}

float sdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float sdRoundRect(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    // A corner radius cannot exceed half the shorter side, so an oversized one turns the short
    // ends into half circles.
    radius = std::min({radius, hw, hh});
    float qx = std::fabs(x - cx) - hw + radius;
    float qy = std::fabs(y - cy) - hh + radius;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // The hypot part measures outside the corners, the min part inside. At the centre of a shape
    // with hw = 4, hh = 2 and radius 1, qx = -3 and qy = -1, giving 0 - 1 - 1 = -2, the distance
    // to the nearest side.
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sdSegment(float x, float y, P2 a, P2 b, float halfWidth) {
    float px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
    float len2 = bx * bx + by * by;
    // h is the position of the nearest point along a-b. Clamping it gives the line round ends, and
    // a segment of no length becomes a disc.
    float h = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - bx * h, py - by * h) - halfWidth;
}

float sdPolygon(float x, float y, const std::vector<P2>& v) {
    float d = 1e30f;
    bool inside = false;
    // j trails i and begins at the last point, which closes the outline. An empty list never
    // enters the loop and yields 1e30, far outside.
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        float wx = x - v[i].x, wy = y - v[i].y;
        float len2 = ex * ex + ey * ey;
        float h = len2 > 0 ? std::clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
        d = std::min(d, std::hypot(wx - ex * h, wy - ey * h));
        // Counts edges crossed by a ray towards +x; an odd count means inside, so doubly covered
        // areas count as outside. The first test also rules out level edges, whose equal y values
        // would divide by zero.
        if (((v[i].y > y) != (v[j].y > y)) && (x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x))
            inside = !inside;
    }
    return inside ? -d : d;
}

Color Linear::operator()(float x, float y) const {
    float dx = b.x - a.x, dy = b.y - a.y;
    float len2 = dx * dx + dy * dy;
    // Projects the point onto a-b: 0 at a, 1 at b, held at the end colours beyond them. Coinciding
    // points give c0 everywhere.
    float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return mix(c0, c1, t);
}

Color Radial::operator()(float x, float y) const {
    // r must be positive. With r = 10, a point 5 away from c gets an even mix, and beyond 10 the
    // colour stays c1.
    float t = std::clamp(std::hypot(x - c.x, y - c.y) / r, 0.0f, 1.0f);
    return mix(c0, c1, t);
}

// Every step can be undone (shifted xor, multiplication by an odd number), so different inputs
// never share a result. Unsigned wrap-around is well defined, which makes the values repeatable.
std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

static float lattice(int x, int y, int seed, int period) {
    if (period > 0) {
        // In C++ the remainder keeps the sign, hence the second step: with period 4, -1 gives -1,
        // then 3, the same lattice point as 3.
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
    }
    std::uint32_t h = hash32(static_cast<std::uint32_t>(x) * 73856093U ^ static_cast<std::uint32_t>(y) * 19349663U ^
                             static_cast<std::uint32_t>(seed) * 83492791U);
    // Keeps 24 bits, which a float holds exactly, and maps them to 0 to 1 with both ends included.
    return (h & 0xffffff) / static_cast<float>(0xffffff);
}

float valueNoise(float x, float y, int seed, int period) {
    // floor, not a plain cast, so that -0.5 falls in cell -1 and the pattern has no fold at zero.
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    // Eases the blend so its slope is zero at lattice points, which hides the cell borders: 0.25
    // becomes 0.156.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = lattice(ix, iy, seed, period), b = lattice(ix + 1, iy, seed, period);
    float c = lattice(ix, iy + 1, seed, period), d = lattice(ix + 1, iy + 1, seed, period);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Adds layers of doubling detail and halving strength, then divides by the total strength to stay
// within 0 to 1; three layers sum to 0.875. At least one octave is needed.
float fbm(float x, float y, int seed, int octaves, int period) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, seed + o * 101, period);
        norm += amp;
        x *= 2;
        y *= 2;
        // The coordinates have just doubled, so the period must too, or the finer layers would
        // repeat at a different spacing from the first.
        if (period > 0) period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

Font::Font(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "assetgen: font %s missing\n", path.c_str());
        return;
    }
    data_.assign(std::istreambuf_iterator<char>(in), {});
    // Raw bytes serve as storage for the stb_truetype record. That record keeps a pointer into
    // data_, so data_ must not be changed or moved once the font is set up.
    info_.resize(sizeof(stbtt_fontinfo));
    auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
    if (!stbtt_InitFont(info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) data_.clear();
}

float Font::measure(const std::string& text, float size) const {
    if (!ok()) return 0;
    auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.data());
    float scale = stbtt_ScaleForPixelHeight(info, size);
    float w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int adv, lsb;
        // Each byte is looked up as one code point, so multi-byte UTF-8 characters do not come out
        // as a single glyph.
        stbtt_GetCodepointHMetrics(info, static_cast<unsigned char>(text[i]), &adv, &lsb);
        w += adv * scale;
        if (i + 1 < text.size())
            w += scale * stbtt_GetCodepointKernAdvance(info, static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
    }
    return w;
}

void Font::draw(Image& img, const std::string& text, float x, float baseline, float size, Color c) const {
    if (!ok()) return;
    auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.data());
    float scale = stbtt_ScaleForPixelHeight(info, size);
    for (std::size_t i = 0; i < text.size(); ++i) {
        int cp = static_cast<unsigned char>(text[i]);
        int w, h, xo, yo;
        // The fraction of x is given to the rasteriser, so glyphs sit between pixels: x = 10.3
        // draws at pixel 10 shifted by 0.3. The baseline is rounded to a whole pixel.
        float fx = x - std::floor(x);
        unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(info, scale, scale, fx, 0, cp, &w, &h, &xo, &yo);
        int bx = static_cast<int>(std::floor(x)) + xo, by = static_cast<int>(std::lround(baseline)) + yo;
        // A space has a bitmap of zero size, so nothing is painted, but x still advances below.
        for (int yy = 0; yy < h; ++yy)
            for (int xx = 0; xx < w; ++xx) {
                float cov = bmp[yy * w + xx] / 255.0f;
                if (cov > 0) img.blend(bx + xx, by + yy, c, cov);
            }
        // stb_truetype allocates a new bitmap for every glyph, and it has to be released here.
        stbtt_FreeBitmap(bmp, nullptr);
        int adv, lsb;
        stbtt_GetCodepointHMetrics(info, cp, &adv, &lsb);
        x += adv * scale;
        if (i + 1 < text.size()) x += scale * stbtt_GetCodepointKernAdvance(info, cp, static_cast<unsigned char>(text[i + 1]));
    }
}

void Font::drawCentered(Image& img, const std::string& text, float cx, float cy, float size, Color c) const {
    if (!ok()) return;
    auto* info = reinterpret_cast<const stbtt_fontinfo*>(info_.data());
    float scale = stbtt_ScaleForPixelHeight(info, size);
    int x0, y0, x1, y1;
    // The height of H stands for the whole text, so labels with and without descenders share a
    // baseline. y grows downward: a capital height of 14 around cy = 50 puts the baseline at 57.
    stbtt_GetCodepointBox(info, 'H', &x0, &y0, &x1, &y1);
    float capHeight = y1 * scale;
    draw(img, text, cx - measure(text, size) * 0.5f, cy + capHeight * 0.5f, size, c);
}

// The static inside the function loads the file on the first call and serves the same object from
// then on, so a missing font is reported once.
const Font& regularFont() {
    static Font f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return f;
}
const Font& boldFont() {
    static Font f("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    return f;
}

}  // namespace assetgen
