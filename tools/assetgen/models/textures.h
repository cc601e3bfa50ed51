#pragma once
// Pictures baked into the scenery models (asphalt, facades, tiles, water, ...).
#include "common/raster.h"

namespace assetgen {

Image asphaltTexture(int seed);
Image facadeTexture(int style);  // 0 glass office, 1 brick flats, 2 concrete, 3 canal house
Image concreteTexture(int seed, Color base);
Image tileTexture();
Image waterTexture();
Image stoneTexture();
Image pegboardTexture();
Image brickTexture();
Image bannerTexture(const std::string& text);
Image checkerTexture(int cells);

}  // namespace assetgen
