// Trimming the resource cache: what nothing but the cache holds goes, the longest unused
// first, down to the stock it may keep; what a scene still holds stays and is not loaded twice.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class ResourceCache : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "resource-cache-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        oldRoots_ = Resources::roots();
        Resources::setRoots({root_});
        // Three materials of exactly 1000 bytes each.
        for (const char* name : {"a", "b", "c"}) {
            std::string text = R"({"color": [1, 1, 1, 1]})";
            text.resize(1000, ' ');
            std::ofstream(fs::path(root_) / (std::string(name) + ".material.json")) << text;
        }
    }
    void TearDown() override {
        Resources::setRoots(oldRoots_);
        fs::remove_all(root_);
    }
    // A file of the game's own assets, copied into the test's root.
    void copyAsset(const std::string& path, const std::string& extension) {
        Resources::setRoots(oldRoots_);
        const std::string real = Resources::resolve(path, extension);
        ASSERT_FALSE(real.empty()) << path;
        fs::create_directories((fs::path(root_) / path).parent_path());
        fs::copy_file(real, fs::path(root_) / (path + extension));
        Resources::setRoots({root_});
    }
    std::string root_;
    std::vector<std::string> oldRoots_;
};

struct Case {
    const char* name;
    std::vector<std::string> loads;  // in this order (a name twice: asked for again later)
    std::string heldByScene;         // kept alive outside the cache, or none
    std::size_t keepBytes;
    std::vector<std::string> kept;  // still cached afterwards
};

TEST_F(ResourceCache, TrimLetsGoOfWhatNothingHoldsLongestUnusedFirst) {
    const Case cases[] = {
        {"nothing held, no stock", {"a", "b", "c"}, "", 0, {}},
        {"one still held", {"a", "b", "c"}, "b", 0, {"b"}},
        {"stock for one: the latest asked for", {"a", "b", "c", "a"}, "", 1000, {"a"}},
        {"stock for two", {"c", "a", "b"}, "", 2000, {"a", "b"}},
        {"all fit", {"a", "b", "c"}, "", 3000, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resources::clearCache();
        std::map<std::string, std::weak_ptr<Material>> first;
        std::shared_ptr<Material> held;
        for (const std::string& n : c.loads) {
            auto m = Resources::load<Material>(n);
            ASSERT_TRUE(m);
            first.emplace(n, m);
            if (n == c.heldByScene) held = m;
        }
        Resources::trimCache(c.keepBytes);
        EXPECT_EQ(Resources::cacheFigures().entries, c.kept.size());
        for (const auto& [n, weak] : first) {
            const bool shouldStay = std::find(c.kept.begin(), c.kept.end(), n) != c.kept.end();
            EXPECT_EQ(!weak.expired(), shouldStay) << n;
            // What stayed is the same object, not a second copy read from the file.
            if (shouldStay) {
                EXPECT_EQ(Resources::load<Material>(n).get(), weak.lock().get()) << n;
            }
        }
    }
}

// What the scene just left asked for stays through the next trim (a return from the result
// screen to the race finds its pictures), however small the stock; older things go.
TEST_F(ResourceCache, TrimKeepsWhatWasAskedForSinceTheMark) {
    struct MarkCase {
        const char* name;
        int markAfter;  // loads before the mark
        std::vector<std::string> kept;
    } cases[] = {
        {"mark before every load", 0, {"a", "b", "c"}},
        {"mark after the first two", 2, {"a", "c"}},  // a asked for again after the mark
        {"mark after every load", 4, {}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Resources::clearCache();
        std::map<std::string, std::weak_ptr<Material>> seen;
        std::uint64_t mark = 0;
        int n = 0;
        for (const std::string name : {"a", "b", "c", "a"}) {
            if (n++ == c.markAfter) mark = Resources::useClock() + 1;
            seen[name] = Resources::load<Material>(name);
        }
        if (c.markAfter >= n) mark = Resources::useClock() + 1;
        Resources::trimCache(0, mark);
        for (const auto& [name, weak] : seen) {
            const bool shouldStay = std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end();
            EXPECT_EQ(!weak.expired(), shouldStay) << name;
        }
    }
}

// At a scene change: what the ending scene still held stays one change; what it asked for and
// let go of before it ended goes whatever the stock; leftovers of older scenes share the stock.
TEST_F(ResourceCache, WhatASceneLetGoOfGoesAndWhatItHeldStays) {
    struct SceneCase {
        const char* name;
        std::vector<std::string> before;  // asked for by earlier scenes, held by none
        std::vector<std::string> during;  // asked for while the ending scene ran
        std::vector<std::string> heldAtEnd;
        std::vector<std::string> askedByNext;  // asked for again by the incoming scene
        std::size_t keepBytes;
        std::vector<std::string> kept;
    } cases[] = {
        {"let go of: gone though the stock has room", {}, {"a", "b"}, {"a"}, {}, 3000, {"a"}},
        {"held at the end: stays without any stock", {}, {"a", "b"}, {"a", "b"}, {}, 0, {"a", "b"}},
        {"older leftovers: in the stock", {"c"}, {"a", "b"}, {"a"}, {}, 3000, {"a", "c"}},
        {"older leftovers: no stock", {"c"}, {"a", "b"}, {"a"}, {}, 0, {"a"}},
        {"let go of, then asked for by the next scene", {}, {"a", "b"}, {}, {"b"}, 0, {"b"}},
        {"an older leftover asked for again and let go", {"c"}, {"c", "a"}, {"a"}, {}, 3000, {"a"}},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Resources::clearCache();
        std::map<std::string, std::weak_ptr<Material>> seen;
        for (const std::string& n : c.before) seen[n] = Resources::load<Material>(n);
        const std::uint64_t sceneStart = Resources::useClock() + 1;
        std::vector<std::shared_ptr<Material>> held;
        for (const std::string& n : c.during) {
            auto m = Resources::load<Material>(n);
            seen[n] = m;
            if (std::find(c.heldAtEnd.begin(), c.heldAtEnd.end(), n) != c.heldAtEnd.end()) held.push_back(m);
        }
        const std::uint64_t atEnd = Resources::markHeld();
        held.clear();  // the ending scene's objects go
        for (const std::string& n : c.askedByNext) Resources::load<Material>(n);
        Resources::trimCache(c.keepBytes, atEnd, sceneStart);
        for (const auto& [n, weak] : seen) {
            const bool shouldStay = std::find(c.kept.begin(), c.kept.end(), n) != c.kept.end();
            EXPECT_EQ(!weak.expired(), shouldStay) << n;
        }
        EXPECT_EQ(Resources::cacheFigures().entries, c.kept.size());
    }
}

// A scene holds a model's meshes, not the model: while they are in use the model stays
// cached, so that asking for it again does not make second copies of them.
TEST_F(ResourceCache, AModelStaysWhileItsMeshesAreInUse) {
    const std::string model = "tracks/common/gantry";
    copyAsset(model, ".glb");
    auto loaded = Resources::load<Model>(model);
    ASSERT_TRUE(loaded && !loaded->meshes.empty());
    std::shared_ptr<Mesh> inScene = loaded->meshes[0].mesh;
    std::weak_ptr<Model> first = loaded;
    loaded.reset();
    Resources::trimCache(0);
    EXPECT_FALSE(first.expired());
    EXPECT_EQ(Resources::load<Model>(model), first.lock());
    inScene.reset();
    Resources::trimCache(0);
    EXPECT_EQ(Resources::cacheFigures().entries, 0u);
}

// A car's parts refer to one another: the wheel mesh in four entries, each body part's
// coarser copy, one paint material on many submeshes, one picture on many materials. Those
// references alone do not hold it: once the scene lets go of every part the car goes, and
// any one part still in use keeps it.
TEST_F(ResourceCache, AModelsOwnSharedPartsDoNotHoldIt) {
    const std::string car = "SLS/sls_fbx";
    copyAsset(car, ".glb");
    struct PartCase {
        const char* name;
        std::function<std::shared_ptr<void>(const Model&)> pick;  // what the scene still holds
    };
    auto firstWith = [](const Model& m, auto pred) -> std::shared_ptr<void> {
        for (const auto& e : m.meshes)
            if (auto p = pred(e)) return p;
        return nullptr;
    };
    const PartCase cases[] = {
        {"nothing", [](const Model&) { return std::shared_ptr<void>(); }},
        {"a mesh", [&](const Model& m) { return firstWith(m, [](const auto& e) { return std::shared_ptr<void>(e.mesh); }); }},
        {"a coarser copy only",
         [&](const Model& m) { return firstWith(m, [](const auto& e) { return std::shared_ptr<void>(e.mesh ? e.mesh->coarser : nullptr); }); }},
        {"a material", [&](const Model& m) {
             return firstWith(m, [](const auto& e) { return std::shared_ptr<void>(e.materials.empty() ? nullptr : e.materials[0]); });
         }},
        {"a picture", [&](const Model& m) {
             return firstWith(m, [](const auto& e) {
                 for (const auto& mat : e.materials)
                     if (mat && mat->texture) return std::shared_ptr<void>(mat->texture);
                 return std::shared_ptr<void>();
             });
         }},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Resources::clearCache();
        auto loaded = Resources::load<Model>(car);
        ASSERT_TRUE(loaded);
        // The car must share parts within itself, or this shows nothing.
        std::map<const void*, int> uses;
        for (const auto& e : loaded->meshes) {
            ++uses[e.mesh.get()];
            if (e.mesh && e.mesh->coarser) ++uses[e.mesh->coarser.get()];
            for (const auto& mat : e.materials) ++uses[mat.get()];
        }
        ASSERT_TRUE(std::any_of(uses.begin(), uses.end(), [](const auto& u) { return u.first && u.second > 1; }));
        std::shared_ptr<void> held = c.pick(*loaded);
        const bool holds = held != nullptr;
        ASSERT_EQ(holds, std::string(c.name) != "nothing");
        std::weak_ptr<Model> first = loaded;
        loaded.reset();
        Resources::trimCache(0);
        EXPECT_EQ(!first.expired(), holds);
        held.reset();
        Resources::trimCache(0);
        EXPECT_TRUE(first.expired());
        EXPECT_EQ(Resources::cacheFigures().entries, 0u);
    }
}

}  // namespace
