/*
 * Judges an asset from its name, its length and its first bytes, which the caller supplies;
 * nothing here opens a file. assetSizeCap() picks the limit by extension, and checkAssetHead()
 * applies it before looking at the content. An extension without a branch of its own gets the size
 * test alone. `why` is written only on refusal.
 */
#include "engine/resources/asset_check.h"

#include <cstring>

namespace engine {

namespace {

// The length is compared first, or the subtraction would wrap for a short name.
bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Big-endian, as PNG and TrueType store numbers. The caller must have made sure of four bytes.
std::uint32_t be32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

constexpr std::uint64_t kMB = 1024 * 1024;
constexpr std::uint64_t kMaxPixels = 4096ull * 4096ull;  // as the PNG decoder allows

struct Cap {
    const char* extension;
    std::uint64_t bytes;
};
// Several times the largest file of each kind the game ships (a 1.2 MB model, a 2.8 MB
// sound, a 0.8 MB font, pictures and JSON far below these).
constexpr Cap kCaps[] = {{".png", 16 * kMB}, {".glb", 64 * kMB}, {".wav", 32 * kMB},
                         {".ttf", 16 * kMB}, {".json", 4 * kMB}};
constexpr std::uint64_t kOtherCap = 64 * kMB;

}  // namespace

// Works on the text alone and compares whole parts between slashes: "a/../b" is refused, "a..b/c"
// passes.
bool assetPathInside(std::string_view path, std::string& why) {
    if (path.empty()) {
        why = "an empty path";
        return false;
    }
    if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) {
        why = "not a path inside the asset folders";
        return false;
    }
    // The bound includes size() because a path ending in a slash leaves an empty last part, which
    // substr allows there.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") {
            why = "a path that leaves the asset folders";
            return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::uint64_t assetSizeCap(std::string_view file) {
    for (const Cap& c : kCaps)
        if (endsWith(file, c.extension)) return c.bytes;
    return kOtherCap;
}

bool checkAssetHead(std::string_view file, const unsigned char* head, std::size_t n, std::uint64_t size,
                    std::string& why) {
    const std::uint64_t cap = assetSizeCap(file);
    if (size > cap) {
        why = std::to_string(size) + " bytes, more than the " + std::to_string(cap) + " a file of its kind may have";
        return false;
    }
    // Too short a head answers false before any byte is compared. strlen stops at a zero byte, so
    // a tag containing one has to be compared as a number, as for fonts.
    auto starts = [&](const char* magic, std::size_t at = 0) {
        const std::size_t len = std::strlen(magic);
        return n >= at + len && std::memcmp(head + at, magic, len) == 0;
    };
    if (endsWith(file, ".png")) {
        static const char kSignature[] = "\x89PNG\r\n\x1a\n";
        // The signature takes 8 bytes and the chunk length 4, which puts IHDR at 12, the width at
        // 16 and the height at 20: 24 bytes in all.
        if (!starts(kSignature) || !starts("IHDR", 12) || n < 24) {
            why = "not a PNG picture";
            return false;
        }
        const std::uint64_t w = be32(head + 16), h = be32(head + 20);
        // The area is capped, not each side: 8192 x 2048 is exactly kMaxPixels and passes. Two
        // 32-bit sides cannot overflow the 64-bit product.
        if (w == 0 || h == 0 || w * h > kMaxPixels) {
            why = "a picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels, beyond 4096x4096";
            return false;
        }
    } else if (endsWith(file, ".glb")) {
        // Bytes 8 to 11 hold the whole file's length, little-endian, so a truncated file or one
        // with bytes added is refused.
        if (!starts("glTF") || n < 12 || (head[8] | head[9] << 8 | head[10] << 16 | static_cast<std::uint64_t>(head[11]) << 24) != size) {
            why = "not a GLB model of this length";
            return false;
        }
    } else if (endsWith(file, ".wav")) {
        if (!starts("RIFF") || !starts("WAVE", 8)) {
            why = "not a RIFF WAVE sound";
            return false;
        }
    } else if (endsWith(file, ".ttf")) {
        if (n < 4 || (be32(head) != 0x00010000u && !starts("true"))) {
            why = "not a TrueType font";
            return false;
        }
    } else if (endsWith(file, ".json")) {
        std::size_t i = 0;
        if (starts("\xEF\xBB\xBF")) i = 3;  // a UTF-8 byte order mark
        while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
        if (i < n && head[i] != '{' && head[i] != '[') {
            why = "not a JSON document";
            return false;
        }
    }
    return true;
}

}  // namespace engine
