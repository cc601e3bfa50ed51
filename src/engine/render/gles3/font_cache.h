#pragma once
// TrueType glyphs rasterised on demand with stb_truetype into 1024x1024 one-channel atlas
// pages, at any pixel size. Pages keep a CPU copy so they can be uploaded again after a
// context loss.
#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    FontCache();
    ~FontCache();
    // Reads a .ttf file; false (one log line) when it cannot be read or is not a usable font.
    // Without a font the built-in face (builtin_face.h) draws the text.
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
    struct Impl;
    Glyph builtin(char32_t cp, int pixelSize);
    struct Page {
        std::vector<unsigned char> pixels;
        GLuint texture = 0;
        int shelfX = 1, shelfY = 1, shelfHeight = 0;
        bool dirty = true;
    };
    bool place(int w, int h, int& page, int& x, int& y);
    std::unique_ptr<Impl> impl_;
    std::vector<Page> pages_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
};

}  // namespace engine::gles3
