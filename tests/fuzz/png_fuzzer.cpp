// PNG pictures: any bytes give either no texture or one whose pixel buffer matches its size.
#include <cstddef>
#include <cstdint>

#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto t = engine::decodePng(data, size, "fuzz/picture");
    if (t) {
        fuzz::check(t->width > 0 && t->height > 0, "a decoded picture has no size");
        fuzz::check(t->pixels.size() == static_cast<std::size_t>(t->width) * static_cast<std::size_t>(t->height) * 4,
                    "a decoded picture's pixels do not match its size");
    }
    fuzz::resetLog();
    return 0;
}
