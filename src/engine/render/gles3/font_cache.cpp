/*
 * Looks up a glyph by character and pixel size and, on the first request, reserves a spot in an
 * atlas page, draws it into the page's CPU pixels and marks the page dirty. pageTexture() later
 * sends dirty pages to GL, so ask for a text's glyphs before fetching the textures they are drawn
 * from. Glyphs come from the font face when it is usable, otherwise from the built-in cells, and
 * both share the same pages and map.
 */
#include "engine/render/gles3/font_cache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/resources/builtin_face.h"

namespace engine::gles3 {

FontCache::FontCache() : face_(FontFace::open("")) {}
FontCache::FontCache(std::shared_ptr<const FontFace> face) : face_(std::move(face)) {}
FontCache::~FontCache() {
    for (Page& p : pages_)
        if (p.texture) glDeleteTextures(1, &p.texture);
}

// Cached glyphs are keyed without their face, so they must go when it changes, which ends
// references handed out by glyph(). Pages stay, and new glyphs are placed after the old ones.
bool FontCache::load(const std::string& file) {
    face_ = FontFace::open(file);
    glyphs_.clear();
    return face_->usable();
}

bool FontCache::loaded() const { return face_->usable(); }
float FontCache::ascent(int px) const { return face_->ascent(px); }
float FontCache::lineHeight(int px) const { return face_->lineHeight(px); }

// Fills shelves left to right with a blank pixel between glyphs, so linear filtering does not pick
// up a neighbour. On a fresh page a 10x12 glyph lands at (1, 1) and the next at x = 12; the shelf
// below starts at y = 14. Only the last page is tried before a new one is added.
bool FontCache::place(int w, int h, int& page, int& x, int& y) {
    if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (pages_.empty() || attempt == 1) {
            if (pages_.size() >= 16) return false;  // a runaway of sizes: stop growing
            Page fresh;
            fresh.pixels.assign(static_cast<std::size_t>(kPageSize) * kPageSize, 0);
            pages_.push_back(std::move(fresh));
        }
        Page& p = pages_.back();
        if (p.shelfX + w + 1 > kPageSize) {  // next shelf
            p.shelfY += p.shelfHeight + 1;
            p.shelfX = 1;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h + 1 <= kPageSize) {
            page = static_cast<int>(pages_.size()) - 1;
            x = p.shelfX;
            y = p.shelfY;
            p.shelfX += w + 1;
            if (h > p.shelfHeight) p.shelfHeight = h;
            return true;
        }
    }
    return false;
}

// The reference survives later insertions, since unordered_map does not move its elements.
const FontCache::Glyph& FontCache::glyph(char32_t cp, int px) {
    const std::uint64_t key = (static_cast<std::uint64_t>(px) << 32) | cp;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    Glyph g;
    if (!face_->usable()) return glyphs_.emplace(key, builtin(cp, px)).first->second;
    const int index = face_->glyphFor(cp);
    g.advance = face_->glyphAdvance(index, px);
    int x0, y0, x1, y1;
    face_->glyphBox(index, px, x0, y0, x1, y1);
    const int w = x1 - x0, h = y1 - y0;
    int page, ax, ay;
    // An empty box or a full atlas leaves page at -1 but keeps the advance; that result is cached
    // too, so placing is not tried again.
    if (w > 0 && h > 0 && place(w, h, page, ax, ay)) {
        Page& p = pages_[page];
        face_->drawGlyph(index, px, &p.pixels[static_cast<std::size_t>(ay) * kPageSize + ax], w, h, kPageSize);
        p.dirty = true;
        g.page = page;
        g.x0 = static_cast<float>(x0), g.y0 = static_cast<float>(y0);
        g.x1 = static_cast<float>(x1), g.y1 = static_cast<float>(y1);
        const float inv = 1.0f / kPageSize;
        g.u0 = ax * inv, g.v0 = ay * inv, g.u1 = (ax + w) * inv, g.v1 = (ay + h) * inv;
    }
    return glyphs_.emplace(key, g).first->second;
}

// A glyph of the built-in face, its 5x7 cells scaled to the size.
FontCache::Glyph FontCache::builtin(char32_t cp, int px) {
    Glyph g;
    const int unit = builtinCell(px);
    g.advance = builtinAdvance(px);
    const BuiltinGlyph& b = builtinGlyph(cp);
    const int w = kBuiltinColumns * unit, h = kBuiltinRows * unit;
    int page, ax, ay;
    if (cp == U' ' || !place(w, h, page, ax, ay)) return g;
    Page& p = pages_[page];
    // Dividing by unit repeats each cell: at unit 2, pixels 0 and 1 both read column 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (b.rows[y / unit][x / unit] == '#')
                p.pixels[static_cast<std::size_t>(ay + y) * kPageSize + static_cast<std::size_t>(ax + x)] = 255;
    p.dirty = true;
    g.page = page;
    g.x0 = 0, g.y0 = static_cast<float>(-h), g.x1 = static_cast<float>(w), g.y1 = 0;
    const float inv = 1.0f / kPageSize;
    g.u0 = ax * inv, g.v0 = ay * inv, g.u1 = (ax + w) * inv, g.v1 = (ay + h) * inv;
    return g;
}

GLuint FontCache::pageTexture(int page) {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return 0;
    Page& p = pages_[page];
    if (!p.texture) {
        glGenTextures(1, &p.texture);
        glBindTexture(GL_TEXTURE_2D, p.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        p.dirty = true;
    }
    // One new glyph resends the whole page. A clean page returns without being bound, so callers
    // must bind it themselves.
    if (p.dirty) {
        glBindTexture(GL_TEXTURE_2D, p.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kPageSize, kPageSize, 0, GL_RED, GL_UNSIGNED_BYTE, p.pixels.data());
        p.dirty = false;
    }
    return p.texture;
}

// Placements and pixels stay valid, so only the texture names are dropped, undeleted.
void FontCache::forgetAll() {
    for (Page& p : pages_) {
        p.texture = 0;
        p.dirty = true;
    }
}

}  // namespace engine::gles3
