#pragma once
// Checks made on an asset file before it is read whole: where its path leads, how big it is,
// and whether its first bytes are those of its kind. What a file may make the game allocate
// is capped by kind, so a huge or fake file is refused for the price of a few bytes read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// How many first bytes checkAssetHead looks at.
constexpr std::size_t kAssetHeadBytes = 32;

// False, with `why`, for a path that is empty, absolute, or leaves its root through "..".
bool assetPathInside(std::string_view path, std::string& why);

// The most bytes a file of this name may have (by its extension).
std::uint64_t assetSizeCap(std::string_view file);

// False, with `why`, when a file of `size` bytes beginning with `head` (its first bytes, at
// most kAssetHeadBytes) is too big for its kind or is not of its kind: a picture that is no
// PNG or would decode beyond 4096x4096, a model that is no GLB, a sound that is no RIFF WAVE,
// a font that is no TrueType font, a JSON file that does not start with { or [.
bool checkAssetHead(std::string_view file, const unsigned char* head, std::size_t n, std::uint64_t size,
                    std::string& why);

}  // namespace engine
