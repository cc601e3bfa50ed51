/*
 * Turns UTF-8 bytes into code points and cuts those into lines. The ranges in TextLine index the
 * decoded string, not the bytes it came from. Both functions keep no state and take at least one
 * element in each round, so malformed bytes or a width too small for one character cannot stall
 * them.
 */
#include "engine/render/gles3/text_layout.h"

namespace engine::gles3 {

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // When the sequence would run past the end, k stays 1 and only the lead byte is skipped;
        // the bytes after it are judged anew. A final E2 82 therefore gives two U+FFFD.
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        std::size_t k = 1;
        for (; ok && k <= static_cast<std::size_t>(extra); ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            i += k;  // skip the lead byte and the continuation bytes read so far
            continue;
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// Empty text still gives one empty line, and a line feed at the very end adds another.
std::vector<TextLine> layoutLines(const std::u32string& text, float maxWidth, bool wrap,
                                  const std::function<float(char32_t)>& advance) {
    std::vector<TextLine> lines;
    std::size_t lineStart = 0;
    while (true) {
        std::size_t lineEnd = text.find(U'\n', lineStart);
        if (lineEnd == std::u32string::npos) lineEnd = text.size();
        // One paragraph: [lineStart, lineEnd)
        if (!wrap) {
            TextLine l{lineStart, lineEnd, 0.0f};
            for (std::size_t i = lineStart; i < lineEnd; ++i) l.width += advance(text[i]);
            lines.push_back(l);
        } else {
            std::size_t begin = lineStart;
            while (true) {
                float width = 0.0f;
                std::size_t i = begin, lastSpace = std::u32string::npos;
                float widthAtSpace = 0.0f;
                bool broke = false;
                for (; i < lineEnd; ++i) {
                    const float a = advance(text[i]);
                    if (text[i] == U' ') {
                        // The width is noted before the space is added, so a line broken here does
                        // not count it.
                        lastSpace = i;
                        widthAtSpace = width;
                    }
                    // A space never forces a break, and the first character is taken even when too
                    // wide. With advances of 1 and maxWidth 5, "hello world" breaks at the w and
                    // yields [0, 5) and [6, 11).
                    if (width + a > maxWidth && i > begin && text[i] != U' ') {
                        broke = true;
                        break;
                    }
                    width += a;
                }
                if (!broke) {
                    lines.push_back({begin, lineEnd, width});
                    break;
                }
                // A space at begin itself is no place to break, as the line would be empty.
                if (lastSpace != std::u32string::npos && lastSpace > begin) {
                    lines.push_back({begin, lastSpace, widthAtSpace});
                    begin = lastSpace + 1;
                } else {
                    lines.push_back({begin, i, width});
                    begin = i;
                }
                while (begin < lineEnd && text[begin] == U' ') ++begin;
                if (begin >= lineEnd) break;
            }
        }
        if (lineEnd >= text.size()) break;
        lineStart = lineEnd + 1;
    }
    return lines;
}

}  // namespace engine::gles3
