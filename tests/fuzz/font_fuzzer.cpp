// Font files: any bytes are refused by the font reader's check, or stb_truetype reads them
// inside the file for every call the GUI makes through the reader (resources/font_face.h):
// the measuring's metrics and advances, and the glyph cache's glyph lookup (kept below the
// glyph count), its bitmap box and its bitmap.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/resources/font_face.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::resetLog();
    // A copy of exactly `size` bytes, so any read past the end is seen by ASan.
    const auto face = engine::FontFace::fromBytes("fuzz.ttf", std::vector<unsigned char>(data, data + size));
    if (!face->usable()) return 0;
    std::vector<unsigned char> bitmap(64 * 64);
    for (int px : {9, 31}) {
        (void)face->lineHeight(px);
        for (char32_t cp : {U' ', U'A', U'B', U'a', U'\u010C', U'\uFFFD', U'\U0001F697'}) {
            (void)face->advance(cp, px);
            const int glyph = face->glyphFor(cp);
            int x0, y0, x1, y1;
            face->glyphBox(glyph, px, x0, y0, x1, y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0 && w <= 64 && h <= 64) face->drawGlyph(glyph, px, bitmap.data(), w, h, 64);
        }
    }
    return 0;
}
