#pragma once
#include <vector>

#include "models/car_body.h"

namespace assetgen {

// The eleven cars in car-number order (0..10).
std::vector<CarSpec> carSpecs();

}  // namespace assetgen
