// The SDL build's asset files: read through SDL_RWFromFile (on Android the APK's assets),
// byte for byte what the standard library reads, and the game's loaders going through it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/platform/sdl/sdl_files.h"
#include "engine/resources/material.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"

namespace {

namespace fs = std::filesystem;
using engine::Resources;

// Restores the standard library's files and an empty cache after each test.
class SdlFiles : public ::testing::Test {
protected:
    void TearDown() override {
        Resources::setFileSource(nullptr);
        Resources::clearCache();
    }
};

TEST_F(SdlFiles, EveryAssetReadsAsTheStandardLibraryReadsIt) {
    int files = 0;
    for (const std::string& root : Resources::roots()) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const std::string file = entry.path().string();
            std::vector<unsigned char> viaSdl, viaStd;
            ASSERT_TRUE(engine::sdlFileExists(file)) << file;
            ASSERT_TRUE(engine::sdlReadFile(file, viaSdl)) << file;
            ASSERT_TRUE(Resources::readFile(file, viaStd)) << file;  // the standard library's
            ASSERT_EQ(viaSdl, viaStd) << file;
            ++files;
        }
    }
    EXPECT_GT(files, 100);  // the committed and the generated folders were both there
}

TEST_F(SdlFiles, EmptyAndMissingFiles) {
    const fs::path dir = fs::temp_directory_path() / ("dragrace-sdlfiles-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string empty = (dir / "empty.bin").string();
    std::ofstream(empty).close();
    std::vector<unsigned char> out{1, 2, 3};
    EXPECT_TRUE(engine::sdlFileExists(empty));
    EXPECT_TRUE(engine::sdlReadFile(empty, out));
    EXPECT_TRUE(out.empty());
    const std::string missing = (dir / "missing.bin").string();
    EXPECT_FALSE(engine::sdlFileExists(missing));
    EXPECT_FALSE(engine::sdlReadFile(missing, out));
    fs::remove_all(dir);
}

TEST_F(SdlFiles, TheGamesLoadersFindAndReadThroughSdl) {
    engine::useSdlFiles();
    ASSERT_EQ(&Resources::fileSource(), &engine::kSdlFiles);
    Resources::clearCache();
    EXPECT_TRUE(Resources::load<engine::Texture>("TUNE/PNG/arrow_left"));
    EXPECT_TRUE(Resources::load<engine::Model>("TUNE/props/garage"));
    EXPECT_TRUE(Resources::load<engine::Material>("showroom/floor"));
    // A lookup that misses leaves SDL's own error naming the file it tried to open: the
    // search went through SDL, not around it.
    SDL_ClearError();
    EXPECT_FALSE(Resources::load<engine::Texture>("no/such/picture"));
    EXPECT_NE(std::string(SDL_GetError()).find("no/such/picture"), std::string::npos) << SDL_GetError();
}

}  // namespace
