/*
 * Turns TrueType files into faces that give pixel measurements and glyph pictures through
 * stb_truetype. A skin's name goes to forSkin, which resolves it to files, then through pair and
 * open to fromBytes, where the font must pass the check before stb_truetype parses it. Metrics are
 * kept in font units and scaled by the pixel size at each query. A face left without its Impl
 * answers with fixed fallback measures, so text can still be laid out.
 */
#include "engine/resources/font_face.h"

#include <stb_truetype.h>

#include <map>
#include <mutex>
#include <vector>

#include "engine/core/log.h"
#include "engine/resources/builtin_face.h"
#include "engine/resources/font_check.h"
#include "engine/resources/resources.h"

namespace engine {

namespace {

constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A code point the font lacks gives glyph 0, so U+FFFD is tried next; if that is missing too, the
// result stays 0. A missing space is not replaced, because a visible mark would then appear
// between words.
int glyphIn(const stbtt_fontinfo& info, char32_t cp) {
    int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
    if (index == 0 && cp != U' ') index = stbtt_FindGlyphIndex(&info, 0xFFFD);
    if (index < 0 || index >= info.numGlyphs) index = 0;  // a character map naming no glyph
    return index;
}

}  // namespace

struct FontFace::Impl {
    std::vector<unsigned char> data;  // stb_truetype reads the file in place
    // Points into data's storage, so the two must live together and data must not be resized after
    // stbtt_InitFont.
    stbtt_fontinfo info{};
    float unitsToEm = 0.0f;                      // pixels per font unit at a size of 1
    float ascentUnits = 0.0f, lineUnits = 0.0f;  // line: ascent - descent + line gap
    float asciiUnits[128] = {};                  // advances of the first code points, looked up once
    float scale(int px) const { return unitsToEm * static_cast<float>(px); }
};

FontFace::FontFace(std::string file) : file_(std::move(file)) {}
FontFace::~FontFace() = default;

std::shared_ptr<const FontFace> FontFace::open(const std::string& file) {
    static std::mutex mutex;
    // Weak pointers let a face be freed when its last holder drops it; the next open then reads
    // the file again. The lock is held through the reading, so two threads cannot both load one
    // file.
    static std::map<std::string, std::weak_ptr<const FontFace>, std::less<>> open;
    std::lock_guard lock(mutex);
    if (auto it = open.find(file); it != open.end())
        if (auto face = it->second.lock()) return face;

    std::shared_ptr<const FontFace> face;
    if (file.empty()) {
        face.reset(new FontFace(file));
    } else {
        std::vector<unsigned char> bytes;
        std::string why;
        if (Resources::readFile(file, bytes, &why)) {
            face = fromBytes(file, std::move(bytes));
        } else {
            Log::error("Fonts: cannot read font file " + file + " (" + why + "); text is drawn in the built-in face");
            face.reset(new FontFace(file));
        }
    }
    // Unusable faces are remembered too, so a bad file is not read and logged again while its face
    // is held.
    open[file] = face;
    return face;
}

std::shared_ptr<const FontFace> FontFace::fromBytes(std::string file, std::vector<unsigned char> bytes) {
    std::shared_ptr<FontFace> face(new FontFace(std::move(file)));
    auto impl = std::make_unique<Impl>();
    impl->data = std::move(bytes);
    std::string why;
    // The check has to come first in this condition, since stbtt_InitFont already follows offsets
    // in the file.
    if (!checkTrueType(impl->data.data(), impl->data.size(), why) || !stbtt_InitFont(&impl->info, impl->data.data(), 0)) {
        Log::error("Fonts: font file " + face->file_ + " cannot be used (" + (why.empty() ? "not a TrueType font" : why) +
                   "); text is drawn in the built-in face");
        return face;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &gap);
    impl->ascentUnits = static_cast<float>(ascent);
    impl->lineUnits = static_cast<float>(ascent - descent + gap);
    // With 2048 units to the em this is 1/2048, so an advance of 1024 units at 16 pixels is 1024 *
    // 16 / 2048 = 8 pixels.
    impl->unitsToEm = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    for (char32_t c = 0; c < 128; ++c) {
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&impl->info, glyphIn(impl->info, c), &advance, &lsb);
        impl->asciiUnits[c] = static_cast<float>(advance);
    }
    // Set last, because a non-null impl_ is what makes the face usable.
    face->impl_ = std::move(impl);
    return face;
}

FontFace::Pair FontFace::pair(const std::string& regularFile, const std::string& boldFile) {
    Pair p{open(regularFile), boldFile.empty() ? nullptr : open(boldFile)};
    // This must precede the usable() tests, which dereference both pointers. If neither face
    // works, both end up as the regular one.
    if (!p.bold) p.bold = p.regular;
    if (!p.regular->usable() && p.bold->usable()) p.regular = p.bold;
    if (!p.bold->usable()) p.bold = p.regular;
    return p;
}

const FontFace::Pair& FontFace::forSkin(std::string_view font) {
    static std::mutex mutex;
    static std::map<std::string, Pair, std::less<>> skins;
    // Held while pair() takes the lock in open(); open() never calls back here, so the two cannot
    // deadlock. The returned reference stays valid because map entries do not move and none is
    // erased.
    std::lock_guard lock(mutex);
    if (auto it = skins.find(font); it != skins.end()) return it->second;
    std::string regular = Resources::resolve(font, ".ttf");
    if (regular.empty()) {
        // A skin naming a font that is not there still gets readable text.
        regular = kSystemFont;
        Log::warning("Fonts: font " + std::string(font) + " not found; using " + regular);
    }
    const std::string bold = Resources::resolve(std::string(font) + "-Bold", ".ttf");
    return skins.emplace(std::string(font), pair(regular, bold)).first->second;
}

float FontFace::ascent(int px) const { return impl_ ? impl_->ascentUnits * impl_->scale(px) : px * 0.8f; }

float FontFace::lineHeight(int px) const { return impl_ ? impl_->lineUnits * impl_->scale(px) : px * 1.2f; }

float FontFace::advance(char32_t cp, int px) const {
    if (!impl_) return builtinAdvance(px);
    if (cp < 128) return impl_->asciiUnits[cp] * impl_->scale(px);
    return glyphAdvance(glyphFor(cp), px);
}

int FontFace::glyphFor(char32_t cp) const { return impl_ ? glyphIn(impl_->info, cp) : 0; }

float FontFace::glyphAdvance(int glyph, int px) const {
    if (!impl_) return builtinAdvance(px);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &lsb);
    return static_cast<float>(advance) * impl_->scale(px);
}

void FontFace::glyphBox(int glyph, int px, int& x0, int& y0, int& x1, int& y1) const {
    x0 = y0 = x1 = y1 = 0;
    if (!impl_) return;
    const float s = impl_->scale(px);
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, s, s, &x0, &y0, &x1, &y1);
}

void FontFace::drawGlyph(int glyph, int px, unsigned char* out, int w, int h, int stride) const {
    if (!impl_) return;
    const float s = impl_->scale(px);
    stbtt_MakeGlyphBitmap(&impl_->info, out, w, h, stride, s, s, glyph);
}

}  // namespace engine
