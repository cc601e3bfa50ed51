// Preloaded into the game for a test: writes the name of every file opened through SDL's
// file functions (SDL_RWFromFile) to the file RW_SPY_LOG names, then opens it as SDL would.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
typedef struct SDL_RWops SDL_RWops;
SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
    static SDL_RWops* (*real)(const char*, const char*);
    if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RWFromFile");
    const char* log = getenv("RW_SPY_LOG");
    FILE* f = log ? fopen(log, "a") : NULL;
    if (f) { fprintf(f, "%s\n", file); fclose(f); }
    return real(file, mode);
}
