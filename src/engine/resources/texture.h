#pragma once
// An RGBA8 picture; rows top to bottom.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture {
public:
    std::string path;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
    bool repeat = true;                // wrap mode when sampled in 3-D
    unsigned version = 1;              // bumped when pixels change (renderer re-uploads)
    // Set on pictures read from an asset file (Resources): `pixels` can be read again from
    // there, so the GL renderer frees them once it holds its own copy and reads them back
    // after a lost context (Resources::reloadPixels). Pictures made in code keep theirs.
    bool reloadable = false;

    // Whether `pixels` holds the whole picture (false once the renderer freed them).
    bool hasPixels() const {
        return width > 0 && height > 0 && pixels.size() >= static_cast<std::size_t>(width) * height * 4;
    }
};

}  // namespace engine
