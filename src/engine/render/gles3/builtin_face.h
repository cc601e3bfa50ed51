#pragma once
// The face text is drawn with when no font file can be read at all: 5x7 pixel capitals,
// digits and common punctuation, built into the binary. Small letters are drawn as
// capitals, letters with marks as their base letter, anything else as a box.
#include <cstdint>

namespace engine::gles3 {

struct BuiltinGlyph {
    const char* rows[7];  // '#' lit, anything else dark; 5 columns
};

// The glyph for `cp`: never null.
const BuiltinGlyph& builtinGlyph(char32_t cp);
constexpr int kBuiltinColumns = 5, kBuiltinRows = 7;

}  // namespace engine::gles3
