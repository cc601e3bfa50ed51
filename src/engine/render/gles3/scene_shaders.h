#pragma once
// GLSL ES 3.00 sources of the 3-D passes.
namespace engine::gles3::shaders {
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
}  // namespace engine::gles3::shaders
