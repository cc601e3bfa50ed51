// Font files: any bytes are refused by the engine's check, or stb_truetype reads them inside
// the file for every call the GUI's glyph cache makes (font_cache.cpp): metrics, the glyph
// index of a character (kept below the glyph count, as the cache does), its advance, its
// bitmap box and its bitmap.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <stb_truetype.h>

#include "engine/resources/font_check.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so any read past the end is seen by ASan.
    std::vector<unsigned char> bytes(data, data + size);
    std::string why;
    if (!engine::checkTrueType(bytes.data(), bytes.size(), why)) {
        fuzz::check(!why.empty(), "a refused font has no reason");
        return 0;
    }
    stbtt_fontinfo info{};
    if (!stbtt_InitFont(&info, bytes.data(), 0)) return 0;
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    std::vector<unsigned char> bitmap(64 * 64);
    for (int px : {9, 31}) {
        const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px));
        for (int cp : {0x20, 0x41, 0x42, 0x61, 0x10C, 0xFFFD, 0x1F697}) {
            int index = stbtt_FindGlyphIndex(&info, cp);
            if (index < 0 || index >= info.numGlyphs) index = 0;
            int advance, lsb, x0, y0, x1, y1;
            stbtt_GetGlyphHMetrics(&info, index, &advance, &lsb);
            stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0 && w <= 64 && h <= 64) stbtt_MakeGlyphBitmap(&info, bitmap.data(), w, h, 64, scale, scale, index);
        }
    }
    return 0;
}
