#pragma once
// Asset files through SDL's file abstraction (SDL_RWFromFile): plain files on a desktop, the
// APK's assets on Android, where a relative path names a file inside the package and the
// standard library cannot see it.
#include <string>
#include <vector>

#include "engine/resources/resources.h"

namespace engine {

bool sdlFileExists(const std::string& file);
bool sdlReadFile(const std::string& file, std::vector<unsigned char>& out);
extern const Resources::FileSource kSdlFiles;

// From now on every asset is found and read through SDL.
void useSdlFiles();

}  // namespace engine
