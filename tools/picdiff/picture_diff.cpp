// picture_diff A.png B.png: counts the pixels whose largest channel difference is over 2, 8
// and 32 (of 255) and prints the largest difference and where it is.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace {
// Loads both pictures whole, compares them in one pass only if their sizes match, and exits with 2
// for bad usage or input but 0 after any finished comparison, however large the differences.
std::shared_ptr<engine::Texture> read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also gives no bytes, so it ends as null like an empty one.
    auto t = bytes.empty() ? nullptr : engine::decodePng(bytes.data(), bytes.size(), path);
    if (!t) std::fprintf(stderr, "picture_diff: cannot read %s\n", path);
    return t;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_diff A.png B.png\n");
        return 2;
    }
    auto a = read(argv[1]), b = read(argv[2]);
    if (!a || !b) return 2;
    // The loop below indexes b by a's size, so equal buffer sizes keep it in range.
    if (a->width != b->width || a->height != b->height || a->pixels.size() != b->pixels.size()) {
        std::fprintf(stderr, "picture_diff: sizes differ (%dx%d, %dx%d)\n", a->width, a->height, b->width, b->height);
        return 2;
    }
    long over2 = 0, over8 = 0, over32 = 0;
    int largest = 0, lx = 0, ly = 0;
    const std::size_t n = a->pixels.size() / 4;
    for (std::size_t i = 0; i < n; ++i) {
        int d = 0;
        // The fourth value of each pixel is skipped, so a difference only there counts as none.
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(a->pixels[4 * i + c] - b->pixels[4 * i + c]));
        // The counts overlap: d = 40 adds to all three, d = 8 only to over2.
        over2 += d > 2;
        over8 += d > 8;
        over32 += d > 32;
        // Strict comparison keeps the first of equal maxima in row order; at width 1280, i = 1285
        // gives (5, 1).
        if (d > largest) largest = d, lx = static_cast<int>(i % a->width), ly = static_cast<int>(i / a->width);
    }
    std::printf("%zu pixels: %ld differ by more than 2/255, %ld by more than 8/255, %ld by more than 32/255; "
                "largest %d/255 at (%d, %d)\n", n, over2, over8, over32, largest, lx, ly);
    return 0;
}
