// PNG pictures through stb_image, always widened to RGBA8.
#include <climits>
#include <cstring>

#include <stb/stb_image.h>

#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace engine {

// 4096 x 4096 at most: a larger picture is a damaged file, not an asset.
constexpr long long kMaxPixels = 4096LL * 4096LL;

namespace {

// Every chunk up to IEND must lie inside the bytes: stb sizes its buffers by the lengths
// the chunks claim, so a truncated or damaged file could otherwise ask for gigabytes.
bool chunksFit(const unsigned char* data, std::size_t size) {
    std::size_t at = 8;
    while (size - at >= 12) {
        const std::size_t length = static_cast<std::size_t>(data[at]) << 24 | static_cast<std::size_t>(data[at + 1]) << 16 |
                                   static_cast<std::size_t>(data[at + 2]) << 8 | data[at + 3];
        if (length > size - at - 12) return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
        at += 12 + length;
    }
    return false;  // ends before IEND
}

// The picture's size once it passes the checks every picture passes; false when refused.
bool checkedSize(const unsigned char* data, std::size_t size, int& w, int& h) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Only PNG is accepted: stb would also take JPEG, BMP and others, which are not assets.
    if (!data || size < sizeof kSignature || size > static_cast<std::size_t>(INT_MAX)) return false;
    if (std::memcmp(data, kSignature, sizeof kSignature) != 0) return false;
    if (!chunksFit(data, size)) return false;
    int channels = 0;
    // Refuse pictures whose pixels would not fit in memory before decoding them.
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) return false;
    return w > 0 && h > 0 && static_cast<long long>(w) * h <= kMaxPixels;
}

}  // namespace

std::shared_ptr<Texture> decodePng(const unsigned char* data, std::size_t size, std::string_view name, bool withPixels) {
    int w = 0, h = 0, channels = 0;
    if (!checkedSize(data, size, w, h)) return nullptr;
    auto t = std::make_shared<Texture>();
    t->path = std::string(name);
    t->width = w;
    t->height = h;
    if (!withPixels) return t;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) return nullptr;
    t->pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return t;
}

}  // namespace engine
