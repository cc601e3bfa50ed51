// An instrumented copy of tinygltf for the model fuzzer, with the header's default
// configuration, the one Debian's shared build uses.
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
