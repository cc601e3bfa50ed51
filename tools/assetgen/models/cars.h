#pragma once
#include <vector>

#include "models/car_body.h"

namespace assetgen {

// The eleven cars in car-number order (0..10).
std::vector<CarDesign> carDesigns();

}  // namespace assetgen
