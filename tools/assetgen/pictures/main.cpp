// Writes every generated picture (PNG) into the generated-assets folder.
#include <cstdio>
#include <string>

#include "pictures/pictures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    bool ok = assetgen::writeGaugePictures(root);
    ok &= assetgen::writeGuiPictures(root);
    ok &= assetgen::writePartPictures(root);
    ok &= assetgen::writeFacePictures(root);
    ok &= assetgen::writeDecalPictures(root);
    ok &= assetgen::writeSurfacePictures(root);
    return ok ? 0 : 1;
}
