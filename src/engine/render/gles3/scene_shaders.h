#pragma once
// GLSL ES 3.00 sources of the 3-D passes.
namespace engine::gles3::shaders {
// The lit vertex shader's body follows one of the two headers: with or without the sky sheen
// of reflective paint, chrome and glass.
extern const char* const kLitVertexSheen;
extern const char* const kLitVertexPlain;
extern const char* const kLitVertex;
// The lit fragment shader's body follows the header and the defines of its variant.
extern const char* const kLitFragmentHeader;
extern const char* const kLitFragment;
extern const char* const kMarkVertex;
extern const char* const kMarkFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
// The particles' fragment shader's body follows the header and the defines of its variant.
extern const char* const kParticleFragmentHeader;
extern const char* const kParticleFragment;
}  // namespace engine::gles3::shaders
