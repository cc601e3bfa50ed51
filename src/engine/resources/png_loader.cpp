// PNG pictures through stb_image, always widened to RGBA8.
#include <climits>
#include <cstring>

#include <stb/stb_image.h>

#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace engine {

std::shared_ptr<Texture> decodePng(const unsigned char* data, std::size_t size, std::string_view name) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Only PNG is accepted: stb would also take JPEG, BMP and others, which are not assets.
    if (!data || size < sizeof kSignature || size > static_cast<std::size_t>(INT_MAX)) return nullptr;
    if (std::memcmp(data, kSignature, sizeof kSignature) != 0) return nullptr;
    int w = 0, h = 0, channels = 0;
    // Refuse pictures whose pixels would not fit in memory before decoding them.
    if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels)) return nullptr;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    unsigned char* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
    if (!pixels) return nullptr;
    auto t = std::make_shared<Texture>();
    t->path = std::string(name);
    t->width = w;
    t->height = h;
    t->pixels.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return t;
}

}  // namespace engine
