#pragma once
#include <string>

namespace assetgen {

// Race-track scenery, the start line and the finish gantry.
bool writeTrackModels(const std::string& root);
// The showroom hall and the tuning garage.
bool writeRoomModels(const std::string& root);

}  // namespace assetgen
