/*
 * Screens two start-up inputs by editing them in place: the pad mapping variable in the process
 * environment and the requested window size.
 */
#include "engine/platform/sdl/start_checks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

void checkPadMappingFile() {
    const char* name = "SDL_GAMECONTROLLERCONFIG_FILE";
    const char* path = std::getenv(name);
    if (!path || !*path) return;
    struct stat st {};
    if (stat(path, &st) != 0) return;  // SDL finds no file there and goes on without it
    std::string what;
    // stat follows links, so a link to a regular file passes; an empty `what` means accepted.
    if (!S_ISREG(st.st_mode)) what = S_ISFIFO(st.st_mode) ? "a FIFO" : "not a regular file";
    else if (st.st_size > kMaxPadMappingBytes) what = std::to_string(st.st_size) + " bytes, more than pad mappings take";
    if (what.empty()) return;
    Log::warning(std::string("Pads: ") + name + " names " + path + ", " + what + "; not read");
    // Comes after the message, since `path` points into the environment.
    unsetenv(name);
}

void fitWindow(int& width, int& height, int maxWidth, int maxHeight) {
    if (width <= maxWidth && height <= maxHeight) return;
    // The tighter side decides: 8192x1024 within 4096x4096 gives min(0.5, 4) = 0.5, so 4096x512.
    const double s = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    width = std::max(1, static_cast<int>(width * s));
    height = std::max(1, static_cast<int>(height * s));
}

}  // namespace engine
