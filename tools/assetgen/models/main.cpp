// Writes every generated model: the eleven cars, the track scenery, the start line and the
// finish gantry, the showroom hall and the garage.
#include <cstdio>
#include <string>

#include "models/car_parts.h"
#include "models/cars.h"
#include "models/scenery.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    bool ok = true;
    for (const auto& car : assetgen::carDesigns()) ok &= assetgen::writeCarModel(car, root);
    ok &= assetgen::writeTrackModels(root);
    ok &= assetgen::writeRoomModels(root);
    return ok ? 0 : 1;
}
