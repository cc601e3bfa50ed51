#pragma once
// An RGBA8 picture; rows top to bottom.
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
};

}  // namespace engine
