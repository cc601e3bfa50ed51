#pragma once
// What the SDL platform checks before SDL acts on it at start-up: outside input that could
// hang the game or take the machine's memory before a frame is drawn.
#include <string>

namespace engine {

// SDL opens and reads whole the file SDL_GAMECONTROLLERCONFIG_FILE names when pads start: a
// FIFO would block start-up in open(), a device or a huge file would be read without end.
// Anything but a regular file of at most kMaxPadMappingBytes is taken out of the environment
// before that, with one log line; the game plays on with SDL's own pad mappings.
constexpr long long kMaxPadMappingBytes = 1 << 20;
void checkPadMappingFile();

// The window size asked for, scaled down (keeping its shape) to fit `maxWidth` x `maxHeight`:
// the display's size, or kMaxWindowSide a side where there is no display to fit (offscreen).
// Unchanged when it fits.
constexpr int kMaxWindowSide = 4096;
void fitWindow(int& width, int& height, int maxWidth, int maxHeight);

}  // namespace engine
