#include "engine/gui/text_fit.h"

#include <algorithm>

#include "engine/gui/gui.h"
#include "engine/resources/font_face.h"

namespace engine {

namespace {

// The faces of the font asked for last are kept at hand: a pass measures without a lookup.
const FontFace& face(std::string_view font, bool bold) {
    static std::string lastFont;
    static const FontFace::Pair* last = nullptr;
    if (!last || lastFont != font) {
        last = &FontFace::forSkin(font);
        lastFont.assign(font);
    }
    return bold ? *last->bold : *last->regular;
}

// The next code point of UTF-8 text (U+FFFD for a broken sequence), advancing `i`.
char32_t next(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    const int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the lead byte's payload bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is left unread, so the next call starts on it: C3 41 gives U+FFFD,
        // then 'A'.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

TextSize TextFit::measure(std::string_view font, bool bold, std::string_view text, int pixelSize, bool wrap,
                          float wrapWidth) {
    const FontFace& f = face(font, bold);
    if (text.empty()) return {};
    TextSize size;
    int lines = 1;
    float width = 0.0f;        // of the line so far
    float widthAtSpace = 0.0f; // of the line up to its last space
    bool lineHasSpace = false;
    float sinceSpace = 0.0f;   // advance after the last space
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = next(text, i);
        if (c == U'\n') {
            size.width = std::max(size.width, width);
            ++lines;
            width = widthAtSpace = sinceSpace = 0.0f;
            lineHasSpace = false;
            continue;
        }
        const float a = f.advance(c, pixelSize);
        if (wrap && c != U' ' && width + a > wrapWidth && width > 0.0f) {
            // Break at the last space of the line, or here when the word fills the line.
            ++lines;
            if (lineHasSpace) {
                size.width = std::max(size.width, widthAtSpace);
                width = sinceSpace;
            } else {
                size.width = std::max(size.width, width);
                width = 0.0f;
            }
            lineHasSpace = false;
            widthAtSpace = sinceSpace = 0.0f;
        }
        if (c == U' ') {
            widthAtSpace = width;
            lineHasSpace = true;
            sinceSpace = 0.0f;
        } else {
            sinceSpace += a;
        }
        width += a;
    }
    size.width = std::max(size.width, width);
    size.height = static_cast<float>(lines) * f.lineHeight(pixelSize);
    return size;
}

void TextFit::captionBox(const Rect& control, const Style& style, float& width, float& height) {
    float left = static_cast<float>(style.padding.left), right = static_cast<float>(style.padding.right);
    if (style.normal.background) {
        // Over a background picture each side keeps at least 30% of the height free: a 200 by 40
        // button with side padding 6 leaves 176.
        const float cap = 0.3f * control.height;
        left = std::max(left, cap);
        right = std::max(right, cap);
    }
    width = control.width - left - right;
    height = control.height - static_cast<float>(style.padding.top + style.padding.bottom);
}

int TextFit::fitSize(std::string_view font, bool bold, std::string_view text, int size, float width, float height,
                     bool wrap) {
    if (size <= 1 || text.empty() || width <= 0.0f || height <= 0.0f) return size;
    auto fits = [&](int px) {
        const TextSize t = measure(font, bold, text, px, wrap, width);
        return t.width <= width + 0.5f && t.height <= height + 0.5f;
    };
    // A face that did not load measures 0 by 0, so it passes here and keeps its full size.
    if (fits(size)) return size;
    // Sizes scale the text linearly: start near the answer, then step down to it.
    const TextSize t = measure(font, bold, text, size, wrap, width);
    if (t.width <= 0.0f || t.height <= 0.0f) return size;  // nothing measured
    // At size 20, text 150 by 24 in a box of 100 by 30 starts at 13.
    int px = static_cast<int>(static_cast<float>(size) * std::min(width / t.width, height / t.height));
    px = std::clamp(px, 1, size - 1);
    while (px > 1 && !fits(px)) --px;
    return px;
}

}  // namespace engine
