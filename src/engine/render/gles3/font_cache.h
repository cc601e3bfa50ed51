#pragma once
// A font face's glyphs (resources/font_face.h) rasterised on demand into 1024x1024
// one-channel atlas pages, at any pixel size. Pages keep a CPU copy so they can be uploaded
// again after a context loss.
#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/resources/font_face.h"

namespace engine::gles3 {

class FontCache {
public:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline, pixels, y down
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;
        int page = -1;  // -1: nothing to draw (a space)
    };
    static constexpr int kPageSize = 1024;

    FontCache();  // the built-in face
    explicit FontCache(std::shared_ptr<const FontFace> face);
    ~FontCache();
    // Takes the face of a .ttf file; false when it cannot be used (FontFace logs why once).
    // Without a usable face the built-in face (builtin_face.h) draws the text.
    bool load(const std::string& file);
    bool loaded() const;
    const Glyph& glyph(char32_t codepoint, int pixelSize);
    float ascent(int pixelSize) const;
    float lineHeight(int pixelSize) const;
    // The page's texture, uploading pending glyphs first.
    GLuint pageTexture(int page);
    void forgetAll();
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    Glyph builtin(char32_t cp, int pixelSize);
    struct Page {
        std::vector<unsigned char> pixels;
        GLuint texture = 0;
        int shelfX = 1, shelfY = 1, shelfHeight = 0;
        bool dirty = true;
    };
    bool place(int w, int h, int& page, int& x, int& y);
    std::shared_ptr<const FontFace> face_;
    std::vector<Page> pages_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

}  // namespace engine::gles3
