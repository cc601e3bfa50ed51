// An instrumented copy of stb_image for the picture and model fuzzers (Debian ships it as a
// shared library built without coverage). The executable's copy takes the place of the
// shared one for the engine's calls too.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
