#pragma once
// Text layout without GL: UTF-8 decoding and line breaking for the GUI renderer.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gles3 {

// Code points of UTF-8 text; a malformed or truncated sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view text);

struct TextLine {
    std::size_t begin = 0, end = 0;  // code point range, without the breaking space or line feed
    float width = 0.0f;
};

// Splits at line feeds and, with `wrap`, between words so that no line is wider than
// `maxWidth`; a word wider than a whole line is split between characters. `advance` gives
// each character's width.
std::vector<TextLine> layoutLines(const std::u32string& text, float maxWidth, bool wrap,
                                  const std::function<float(char32_t)>& advance);

}  // namespace engine::gles3
