#pragma once
// The size of an SDL window as the X server has it, asked apart from the platform (kept in a
// file of its own: Xlib's macros clash with the test framework's names).
struct SDL_Window;

bool xWindowSize(SDL_Window* window, int& width, int& height);
