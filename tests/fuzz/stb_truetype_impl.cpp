// stb_truetype compiled into the font fuzzer, so the fuzzer sees inside it (the game links
// Debian's build of the same code).
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
