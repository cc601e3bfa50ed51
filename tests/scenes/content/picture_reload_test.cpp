// The GL renderer frees a loaded picture's pixels once it holds its own copy; these come back
// from the file when asked for, byte for byte: a picture of its own and one inside a car
// model. A file that no longer holds the same picture is refused with one log line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/resources/material.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/resources/texture.h"
#include "engine/testing/harness.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

std::shared_ptr<Texture> firstModelPicture(const Model& m) {
    for (const auto& entry : m.meshes)
        for (const auto& material : entry.materials)
            if (material && material->texture) return material->texture;
    return nullptr;
}

TEST(PictureReload, LoadedPicturesComeBackByteForByte) {
    auto decal = Resources::load<Texture>("DECALS/tex/decal3");
    auto car = Resources::load<Model>("ASTON/ruvozar_VELTRA");
    ASSERT_TRUE(decal);
    ASSERT_TRUE(car);
    auto body = firstModelPicture(*car);
    ASSERT_TRUE(body) << "the car model carries its picture";
    EXPECT_NE(body->path.find('#'), std::string::npos) << body->path;
    for (const auto& picture : {decal, body}) {
        EXPECT_TRUE(picture->reloadable) << picture->path;
        const std::vector<std::uint8_t> original = picture->pixels;
        std::vector<std::uint8_t>().swap(picture->pixels);
        ASSERT_FALSE(picture->hasPixels());
        Log::clearCaptured();
        ASSERT_TRUE(Resources::reloadPixels(*picture)) << picture->path;
        EXPECT_TRUE(picture->pixels == original) << picture->path;
        EXPECT_EQ(Log::count(LogLevel::Error), 0);
    }
}

// A renderer that would draw pictures, and draws nothing.
class PictureReader : public Renderer {
public:
    void renderFrame(const World&, const std::vector<GuiRecord>&, int, int) override {}
};

// Headless (the null renderer), nothing reads a picture's pixels: a picture and a model's
// picture load as their sizes alone, and come back whole from their files when asked for.
// With a renderer that draws, and once the headless engine is gone, they load whole.
TEST(PictureReload, AHeadlessEngineLoadsPicturesAsTheirSizesAlone) {
    // Decoded with no engine about: what every other load must match.
    Resources::clearCache();
    const auto decal = Resources::load<Texture>("DECALS/tex/decal3");
    const auto carModel = Resources::load<Model>("ASTON/ruvozar_VELTRA");
    ASSERT_TRUE(decal && decal->hasPixels());
    ASSERT_TRUE(carModel);
    const auto body = firstModelPicture(*carModel);
    ASSERT_TRUE(body && body->hasPixels());
    struct Case {
        const char* what;
        bool drawing;  // a renderer that reads pictures, or the headless one
    } cases[] = {{"headless", false}, {"drawing", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Resources::clearCache();
        std::optional<engine::testing::Harness> h;
        h.emplace(engine::testing::HarnessOptions{
            .renderer = c.drawing ? [] { return std::unique_ptr<Renderer>(new PictureReader); }
                                  : std::function<std::unique_ptr<Renderer>()>()});
        const auto picture = Resources::load<Texture>("DECALS/tex/decal3");
        const auto model = Resources::load<Model>("ASTON/ruvozar_VELTRA");
        ASSERT_TRUE(picture && model);
        const auto inModel = firstModelPicture(*model);
        ASSERT_TRUE(inModel);
        for (const auto& [loaded, whole] : {std::pair{picture, decal}, std::pair{inModel, body}}) {
            SCOPED_TRACE(loaded->path);
            EXPECT_EQ(loaded->width, whole->width);
            EXPECT_EQ(loaded->height, whole->height);
            EXPECT_TRUE(loaded->reloadable);
            EXPECT_EQ(loaded->hasPixels(), c.drawing);
            if (!loaded->hasPixels()) {
                ASSERT_TRUE(Resources::reloadPixels(*loaded));
            }
            EXPECT_TRUE(loaded->pixels == whole->pixels);
        }
        h.reset();
        Resources::clearCache();
        const auto after = Resources::load<Texture>("DECALS/tex/decal3");
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->hasPixels()) << "whole again once the engine is gone";
    }
    Resources::clearCache();
}

TEST(PictureReload, FileThatChangedOrWentIsRefusedWithOneLogLine) {
    const fs::path root = fs::temp_directory_path() / ("dragrace-reload-" + std::to_string(::getpid()));
    fs::create_directories(root / "pics");
    const std::vector<std::string> previous = Resources::roots();
    std::vector<std::string> roots{root.string()};
    roots.insert(roots.end(), previous.begin(), previous.end());
    Resources::setRoots(roots);
    // A copy of a real picture under a test-only name, loaded, then replaced or removed.
    const std::string source = Resources::resolve("gui/shifter/light/lightRed", ".png");
    const std::string other = Resources::resolve("gui/shifter/clock", ".png");
    ASSERT_FALSE(source.empty());
    ASSERT_FALSE(other.empty());
    struct Case {
        const char* what;
        std::string replacement;  // empty: the file is removed
    } cases[] = {{"another size", other}, {"gone", ""}, {"not a picture", "-"}};
    for (const Case& c : cases) {
        const fs::path file = root / "pics" / "light.png";
        fs::copy_file(source, file, fs::copy_options::overwrite_existing);
        Resources::clearCache();
        auto picture = Resources::load<Texture>("pics/light");
        ASSERT_TRUE(picture && picture->hasPixels()) << c.what;
        if (c.replacement.empty()) fs::remove(file);
        else if (c.replacement == "-") std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a png";
        else fs::copy_file(c.replacement, file, fs::copy_options::overwrite_existing);
        std::vector<std::uint8_t>().swap(picture->pixels);
        Log::clearCaptured();
        EXPECT_FALSE(Resources::reloadPixels(*picture)) << c.what;
        EXPECT_FALSE(picture->hasPixels()) << c.what;
        EXPECT_EQ(Log::countContaining("cannot be read again"), 1) << c.what;
    }
    Resources::setRoots(previous);
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
