#pragma once
#include <string>

namespace assetgen {

bool writeGaugePictures(const std::string& root);    // gauge face, needle, shift lights, countdown
bool writeGuiPictures(const std::string& root);      // skin backgrounds, icons, bars, padlock, check mark
bool writePartPictures(const std::string& root);     // the five part pictures and the engine
bool writeFacePictures(const std::string& root);     // sixteen rivals and the player
bool writeDecalPictures(const std::string& root);    // decal overlays for the car bodies
bool writeSurfacePictures(const std::string& root);  // backgrounds, tyre mark, smoke puff, floors

}  // namespace assetgen
