// Writes every generated picture (PNG) into the generated-assets folder.
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "common/raster.h"
#include "pictures/pictures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    // The groups share nothing but the fonts, so they are drawn side by side.
    bool (*groups[])(const std::string&) = {assetgen::writeGaugePictures, assetgen::writeGuiPictures, assetgen::writePartPictures,
                                           assetgen::writeFacePictures,  assetgen::writeDecalPictures, assetgen::writeSurfacePictures};
    assetgen::regularFont();
    assetgen::boldFont();
    std::vector<std::future<bool>> running;
    for (auto* g : groups) running.push_back(std::async(std::launch::async, g, root));
    bool ok = true;
    for (auto& r : running) ok &= r.get();
    return ok ? 0 : 1;
}
