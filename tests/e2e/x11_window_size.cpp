/*
 * Gets the X11 display and window handles out of SDL and queries Xlib with them; on failure width
 * and height stay untouched.
 */
#include "x11_window_size.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

bool xWindowSize(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks the caller's version, so it must be filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}
