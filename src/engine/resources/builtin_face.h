#pragma once
// The face text is drawn with when no font file can be read at all: 5x7 pixel capitals,
// digits and common punctuation, built into the binary. Small letters are drawn as
// capitals, letters with marks as their base letter, anything else as a box.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct BuiltinGlyph {
    const char* rows[7];  // '#' lit, anything else dark; 5 columns
};

// The glyph for `cp`: never null.
const BuiltinGlyph& builtinGlyph(char32_t cp);
constexpr int kBuiltinColumns = 5, kBuiltinRows = 7;

// The side of one cell at a font size, in pixels: capitals come out 0.78 of the size high.
inline int builtinCell(int pixelSize) { return std::max(1, static_cast<int>(std::lround(pixelSize / 9.0f))); }
// Every glyph's advance: its five columns and one blank.
inline float builtinAdvance(int pixelSize) { return static_cast<float>((kBuiltinColumns + 1) * builtinCell(pixelSize)); }

}  // namespace engine
