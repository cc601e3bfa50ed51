#pragma once
// Opens one small offscreen GL ES 3.0 window for the renderer tests (no X server needed)
// and helps build scenes and read pixels back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gles3/scene_view.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/texture.h"

namespace e2e {

struct Pixel {
    int r, g, b;
};

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 240;
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static engine::SdlPlatform* platform();

    // RGBA rows top to bottom of the current back buffer.
    static std::vector<unsigned char> readBack();
    static Pixel at(const std::vector<unsigned char>& px, int x, int y);
    static void writePng(const std::vector<unsigned char>& px, const std::string& name);
};

// A camera at the origin looking along +z, filling the window.
engine::gles3::CameraView frontCamera();
// An axis-aligned cube of side `size` with outward normals, one submesh.
std::shared_ptr<engine::Mesh> makeCube(float size);
// A square in the xy plane facing -z (towards a camera at the origin) when `towardsCamera`.
std::shared_ptr<engine::Mesh> makeQuad(float size, bool towardsCamera);
std::shared_ptr<engine::Material> makeMaterial(engine::Vec4 color);
std::shared_ptr<engine::Texture> makeTexture(int w, int h, engine::Vec4 fill, engine::Vec4 border, int borderPx);
std::string fontFile();
std::string outputDir();  // where test pictures go (the build tree)

}  // namespace e2e
