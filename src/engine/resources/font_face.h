#pragma once
// The one reader of the game's TrueType fonts, shared by the GUI's measuring (gui/text_fit)
// and its drawing (render/gles3/font_cache), so the two cannot disagree on whether a font is
// safe or on how wide a caption is. A file is read and checked (font_check.h) once, before
// stb_truetype sees a byte of it. A face that cannot be used measures as the built-in face
// (builtin_face.h), the one the drawer then draws with.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FontFace {
public:
    // The face of `file`, shared by every reader while any holds it. A file that cannot be
    // read or is refused gives a face that is not usable, with one log line; "" gives one
    // quietly (no font asked for).
    static std::shared_ptr<const FontFace> open(const std::string& file);
    // The check and the reading of a font's bytes, which open() makes once per file (the
    // font fuzzer calls it directly); `file` names it in the log line.
    static std::shared_ptr<const FontFace> fromBytes(std::string file, std::vector<unsigned char> bytes);

    struct Pair {
        std::shared_ptr<const FontFace> regular, bold;
    };
    // The faces for plain and bold text: when one cannot be used the other stands in for it.
    static Pair pair(const std::string& regularFile, const std::string& boldFile);
    // A skin's font by resource path ("fonts/DejaVuSans"), with its bold face beside it
    // ("-Bold"); a font that is not among the assets is DejaVu Sans from the system (one log
    // line). Looked up once per font for the whole run.
    static const Pair& forSkin(std::string_view font);

    ~FontFace();
    bool usable() const { return impl_ != nullptr; }
    const std::string& file() const { return file_; }

    // Pixel metrics at a font size, y down from the top of a line.
    float ascent(int pixelSize) const;
    float lineHeight(int pixelSize) const;
    // How far the pen moves for `cp`: the advance of the glyph glyphFor() picks.
    float advance(char32_t cp, int pixelSize) const;

    // Glyphs of a usable face. glyphFor gives the glyph drawn for a code point: U+FFFD's for
    // one the font lacks, and never an index past the font's glyphs.
    int glyphFor(char32_t cp) const;
    float glyphAdvance(int glyph, int pixelSize) const;
    void glyphBox(int glyph, int pixelSize, int& x0, int& y0, int& x1, int& y1) const;
    // The glyph's coverage into a w x h box of `out` (`stride` bytes a row), as glyphBox sizes it.
    void drawGlyph(int glyph, int pixelSize, unsigned char* out, int w, int h, int stride) const;

private:
    struct Impl;
    explicit FontFace(std::string file);
    std::string file_;
    std::unique_ptr<Impl> impl_;  // null: not usable
};

}  // namespace engine
