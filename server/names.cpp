/*
 * Decides whether a text may be a player's name and derives the key that makes names unique
 * regardless of case. A raw name is decoded to code points, trimmed and measured, then each
 * character is tested against the control ranges and every loaded font. Characters that pass are
 * encoded again twice, as they are for the name and folded for the key. The fonts are read once on
 * construction and only looked up afterwards.
 */
#include "names.h"

#include "engine/resources/font_face.h"

#include <filesystem>
#include <stdexcept>

struct NameRules::Font {
    std::shared_ptr<const engine::FontFace> face;
    // The glyph drawn for a code point the font lacks.
    int missing = 0;
    // U+FFFD is let through by itself: its glyph is the very one that `missing` holds, so the
    // comparison would refuse it.
    bool draws(char32_t c) const { return c == 0xFFFD || face->glyphFor(c) != missing; }
};

namespace {

// Decodes UTF-8 strictly (no overlong forms, no surrogates); false on any bad byte.
bool decodeUtf8(const std::string& s, std::vector<char32_t>& out) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of bytes that follow, read from the leading bits: 0xC4 starts with 110
        // and gives 1. A continuation byte in first place gives -1.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (n < 0) return false;
        // The mask keeps the lead byte's payload: 0x1F for n = 1, 0x0F for 2, 0x07 for 3.
        char32_t cp = n == 0 ? c : c & (0x3F >> n);
        for (int k = 1; k <= n; ++k) {
            if (i + static_cast<std::size_t>(k) >= s.size()) return false;
            const auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code point each length may carry. The bytes C0 80 decode to 0, below 0x80,
        // so this overlong form is refused.
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        out.push_back(cp);
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

// The inverse of decodeUtf8, for code points it has accepted: U+010D becomes C4 8D.
void encodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isSpace(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A); }
bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF);
}

// Simple case folding for the scripts the font covers in both cases: Latin (with the
// Croatian letters), Greek and Cyrillic.
char32_t fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Here capital and small letters are neighbours. The capital is the odd one in the two ranges
    // of oddLower (U+017D gives U+017E) and the even one elsewhere (U+010C gives U+010D). The
    // excluded code points do not follow this pairing.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x178 && c != 0x17F) {
        const bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c == 0x178) return 0xFF;
    // Each digraph has three forms in a row, and all go to the last: 0x1C4, 0x1C5 and 0x1C6 all
    // give 0x1C6.
    if (c >= 0x1C4 && c <= 0x1CC) return c - (c - 0x1C4) % 3 + 2;  // the digraphs DŽ Dž dž, LJ Lj lj, NJ Nj nj
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c == 0x3C2) return 0x3C3;  // final sigma
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

}  // namespace

NameRules::NameRules(const std::vector<std::string>& fontFiles) {
    for (const std::string& path : fontFiles) {
        auto* f = new Font{engine::FontFace::open(path)};
        if (!f->face->usable()) {
            delete f;
            throw std::runtime_error("cannot read the font " + path);
        }
        f->missing = f->face->glyphFor(0xFFFD);
        fonts_.push_back(f);
    }
}

NameRules::~NameRules() {
    for (Font* f : fonts_) delete f;
}

NameRules::Checked NameRules::check(const std::string& raw) const {
    Checked out;
    std::vector<char32_t> cps;
    if (!decodeUtf8(raw, cps)) {
        out.error = "the name is not valid UTF-8";
        return out;
    }
    std::size_t b = 0, e = cps.size();
    while (b < e && isSpace(cps[b])) ++b;
    while (e > b && isSpace(cps[e - 1])) --e;
    if (e == b) {
        out.error = "the name is empty";
        return out;
    }
    // Counts code points after trimming, not bytes, so a letter of two bytes counts once.
    if (e - b > kMaxCharacters) {
        out.error = "the name is longer than 16 characters";
        return out;
    }
    // Name and key grow while the characters are checked, so after an error they may hold a part
    // of the name: look at `error` first.
    for (std::size_t i = b; i < e; ++i) {
        const char32_t c = cps[i];
        if (isControl(c)) {
            out.error = "the name holds a control character";
            return out;
        }
        if (c != ' ')
            for (const Font* f : fonts_)
                if (!f->draws(c)) {
                    out.error = "the game's font cannot draw a character of the name";
                    return out;
                }
        encodeUtf8(c, out.name);
        encodeUtf8(fold(c), out.key);
    }
    return out;
}

std::vector<std::string> defaultNameFonts() {
    namespace fs = std::filesystem;
    const fs::path built = DRAGRACE_SERVER_FONT;
    std::vector<std::string> out;
    // The first regular font found ends the search, and the bold one is taken from the same
    // folder. If neither path exists, the list is empty.
    for (const fs::path& regular : {built, fs::path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}) {
        if (!fs::exists(regular)) continue;
        out.push_back(regular.string());
        const fs::path bold = regular.parent_path() / "DejaVuSans-Bold.ttf";
        if (fs::exists(bold)) out.push_back(bold.string());
        break;
    }
    return out;
}
