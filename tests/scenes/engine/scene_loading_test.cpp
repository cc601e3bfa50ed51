// Scene files: what they build, immediate and asynchronous loads, persistent objects, and
// requests for scenes that do not exist or are damaged.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/resources.h"
#include "engine/testing/harness.h"
#include "temp_assets.h"
#include "tracker_script.h"

namespace {
using namespace engine;
using enginetest::journal;
using enginetest::journalCount;
using enginetest::journalIndex;
using enginetest::Tracker;

// Fixture for the tests that need ready-made scenes. The scene files live in a temporary assets
// folder of their own, searched first, so a test can add or break scenes without touching the real
// ones.
class SceneLoading : public ::testing::Test {
protected:
    void SetUp() override {
        enginetest::registerTracker();
        // The tests compare exact journal counts, so each one has to begin with an empty journal.
        journal().clear();
        // Only "keeper" is marked persistent. Its child carries no mark and survives because its
        // parent does, while "temp" and "temp_child" must go when the scene ends.
        assets.scene("FIRST", R"({ "objects": [
            { "name": "keeper", "persistent": true, "scripts": ["Tracker"],
              "children": [ { "name": "keeper_child", "scripts": ["Tracker"] } ] },
            { "name": "temp", "scripts": ["Tracker"], "children": [ { "name": "temp_child", "scripts": ["Tracker"] } ] } ] })");
        assets.scene("SECOND", R"({ "objects": [ { "name": "second_obj", "scripts": ["Tracker"] } ] })");
        // The text stops inside the first object, so this scene has a file but cannot be parsed,
        // unlike a name with no file at all.
        assets.scene("DAMAGED", R"({ "objects": [ { "name": "x" )");
    }
    // As a fixture member this is built before SetUp writes into it and destroyed after the test
    // body, so the folder is still there when the body's harness goes away.
    enginetest::TempAssets assets;
};

// All the bad requests go to one world in turn, so a request that did harm would also show in the
// cases after it.
TEST_F(SceneLoading, MissingOrDamagedSceneLogsOneLineAndKeepsTheCurrentScene) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("FIRST"));
    GameObject* temp = h.world().find("temp");
    ASSERT_NE(temp, nullptr);

    struct Case {
        const char* name;
        bool async;
        // Text that the single error line must contain, so that the log names the scene that was
        // asked for.
        const char* fragment;
    };
    const Case cases[] = {{"NO_SUCH_SCENE", false, "NO_SUCH_SCENE"},
                          {"NO_SUCH_SCENE", true, "NO_SUCH_SCENE"},
                          {"DAMAGED", false, "DAMAGED"},
                          {"", false, "Scene ''"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below want exactly one line for each case, so lines from loading FIRST or
        // from the previous case must not be counted.
        Log::clearCaptured();
        const bool accepted = c.async ? h.world().loadSceneAsync(c.name) : h.world().loadScene(c.name);
        EXPECT_FALSE(accepted);
        // The refusal is known at once: the call returns false and leaves no load pending, before
        // any frame has run.
        EXPECT_FALSE(h.world().loadInProgress());
        // A few frames give a load queued by mistake the time to swap the scene or to log a second
        // line.
        h.runFrames(5);
        EXPECT_EQ(h.log().size(), 1u);
        EXPECT_EQ(Log::count(LogLevel::Error), 1);
        EXPECT_EQ(Log::countContaining(c.fragment), 1);
        EXPECT_EQ(h.world().activeSceneName(), "FIRST");
        // Comparing pointers shows that this is the same object, not a new "temp" from FIRST being
        // loaded again.
        EXPECT_EQ(h.world().find("temp"), temp);
        EXPECT_FALSE(temp->destroyed());
    }
    EXPECT_EQ(journalCount("destroy:temp"), 0);
}

TEST_F(SceneLoading, AsyncLoadIsInProgressUntilTheSwapAndKeepsPersistentObjects) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("FIRST"));
    GameObject* keeper = h.world().find("keeper");
    ASSERT_NE(keeper, nullptr);
    auto* keeperScript = keeper->getComponent<Tracker>();
    // This script belongs to the scene that is about to end, so the pointer may be used only until
    // the swap.
    auto* tempScript = h.world().find("temp")->getComponent<Tracker>();
    h.runFrames(1);

    ASSERT_TRUE(h.world().loadSceneAsync("SECOND"));
    int framesInProgress = 0;
    // The limit keeps a load that never finishes from hanging the test; the check for fewer than
    // 100 frames then reports it.
    while (h.world().loadInProgress() && framesInProgress < 100) {
        EXPECT_EQ(h.world().activeSceneName(), "FIRST");
        const int before = tempScript->updates;
        h.runFrames(1);
        ++framesInProgress;
        // The frame just run may have done the swap and freed tempScript, so its counter is read
        // only while the load is still going.
        if (h.world().loadInProgress()) {
            EXPECT_EQ(tempScript->updates, before + 1) << "the old scene keeps running";
        }
    }
    // An immediate load is done after one frame, so needing more than one tells the two kinds
    // apart.
    EXPECT_GT(framesInProgress, 1) << "an asynchronous load completes some frames later";
    EXPECT_LT(framesInProgress, 100);
    EXPECT_EQ(h.world().activeSceneName(), "SECOND");

    // The ending scene's scripts were disabled, then destroyed, once each.
    for (const char* name : {"temp", "temp_child"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(h.world().find(name), nullptr);
        EXPECT_EQ(journalCount(std::string("disable:") + name), 1);
        EXPECT_EQ(journalCount(std::string("destroy:") + name), 1);
        EXPECT_LT(journalIndex(std::string("disable:") + name), journalIndex(std::string("destroy:") + name));
    }
    // Persistent objects and their children stay, and their scripts live on.
    EXPECT_EQ(h.world().find("keeper"), keeper);
    ASSERT_NE(h.world().find("keeper_child"), nullptr);
    EXPECT_EQ(h.world().find("keeper_child")->transform().parent(), &keeper->transform());
    EXPECT_EQ(journalCount("destroy:keeper"), 0);
    EXPECT_EQ(journalCount("destroy:keeper_child"), 0);
    const int keeperUpdates = keeperScript->updates;
    h.runFrames(2);
    // Exactly two more updates for two frames: the script neither stopped at the swap nor came to
    // be updated twice a frame.
    EXPECT_EQ(keeperScript->updates, keeperUpdates + 2);
    EXPECT_EQ(journalCount("start:keeper"), 1) << "a persistent script starts once";

    // With "keeper" and "keeper_child", this object makes up the three counted below.
    ASSERT_NE(h.world().find("second_obj"), nullptr);
    EXPECT_EQ(journalCount("start:second_obj"), 1);
    // Freed at the swap: only the survivors and the new scene remain.
    EXPECT_EQ(h.world().objects().size(), 3u);
    EXPECT_EQ(h.errorCount(), 0);
}

// Harness::loadScene returns with the scene in place, whereas World::loadScene only accepts the
// request and the old scene stays active until a frame has run.
TEST_F(SceneLoading, ImmediateLoadSwapsAtTheEndOfTheFrameAndKeepAcrossScenesWorksFromCode) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("SECOND"));
    GameObject* music = h.world().createObject("menumusic");
    GameObject* parent = h.world().find("second_obj");
    // The parent belongs to the scene that will end, so keeping the child has to detach it, and
    // its world position must stay the same when that happens.
    music->transform().setParent(&parent->transform());
    music->transform().setPosition({3, 4, 5});
    h.world().keepAcrossScenes(music);
    EXPECT_EQ(music->transform().parent(), nullptr) << "kept objects move to the top level";
    EXPECT_EQ(music->transform().position(), Vec3(3, 4, 5));

    ASSERT_TRUE(h.world().loadScene("FIRST"));
    EXPECT_TRUE(h.world().loadInProgress());
    EXPECT_EQ(h.world().activeSceneName(), "SECOND");
    h.runFrames(1);
    EXPECT_FALSE(h.world().loadInProgress());
    EXPECT_EQ(h.world().activeSceneName(), "FIRST");
    EXPECT_EQ(h.world().find("menumusic"), music);
    EXPECT_EQ(h.world().find("second_obj"), nullptr);
    EXPECT_EQ(journalCount("destroy:second_obj"), 1);
}

// A world's first scene ends none, so it lets nothing of the cache go: a new world on the
// same cache (the next test's, a benchmark's next round) finds what an earlier one loaded.
TEST_F(SceneLoading, AWorldsFirstSceneLetsNothingOfTheCacheGo) {
    assets.write("kept.material.json", R"({"color": [1, 1, 1, 1]})");
    // A weak pointer does not keep the material alive, so expired() tells whether the cache still
    // holds it.
    std::weak_ptr<Material> earlier;
    {
        engine::testing::Harness first;
        ASSERT_TRUE(first.loadScene("SECOND"));
        earlier = Resources::load<Material>("kept");  // asked for, held by nothing
    }
    // The first world is gone by now, so the cache alone keeps the material; without this check
    // the later one could blame the second world wrongly.
    ASSERT_FALSE(earlier.expired());
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("FIRST"));
    EXPECT_FALSE(earlier.expired());
    // The same pointer means the cached material was handed out again rather than a second one
    // built from the file.
    EXPECT_EQ(Resources::load<Material>("kept"), earlier.lock()) << "read again";
}

TEST_F(SceneLoading, SceneFileBuildsObjectsAndComponents) {
    assets.write("mats/red.material.json", R"({ "color": [1, 0, 0], "glossiness": 0.8 })");
    assets.scene("CONTENT", R"({
      "settings": { "ambient": [0.1, 0.2, 0.3], "fogDensity": 0.01 },
      "objects": [
        { "name": "road", "position": [0, -1, 0], "scale": [2, 1, 2],
          "mesh": { "shape": "box", "size": [10, 1, 100], "material": "mats/red" },
          "collider": { "center": [0, 0, 0], "size": [10, 1, 100] } },
        { "name": "post", "euler": [0, 90, 0], "mesh": { "shape": "cylinder", "size": [1, 4, 1], "color": [0, 1, 0, 0.5] } },
        { "name": "ball", "mesh": { "shape": "sphere", "size": [1, 1, 1] }, "active": false },
        { "name": "ground", "mesh": { "shape": "plane", "size": [50, 0, 50] } },
        { "name": "Camera", "camera": { "fov": 45, "near": 0.5, "far": 900, "viewport": [0.7, 0.7, 0.3, 0.3], "depth": 2, "mirror": true } },
        { "name": "sun", "light": { "type": "point", "color": [1, 0.9, 0.8], "intensity": 2, "range": 30 } },
        { "name": "holder", "position": [5, 0, 0], "scripts": ["Tracker", "NoSuchScript"],
          "children": [ { "name": "inner", "position": [1, 0, 0], "rotation": [0, 0, 0, 0] } ] },
        { "name": "odd", "mesh": { "shape": "teapot" } } ] })");
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("CONTENT"));

    EXPECT_EQ(h.world().settings().ambientColor, Vec3(0.1f, 0.2f, 0.3f));
    EXPECT_FLOAT_EQ(h.world().settings().fogDensity, 0.01f);

    GameObject* road = h.world().find("road");
    ASSERT_NE(road, nullptr);
    auto* mr = road->getComponent<MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    ASSERT_EQ(mr->materials.size(), 1u);
    // The file gives three numbers for this colour and alpha becomes 1; the post below gives four
    // and keeps its 0.5.
    EXPECT_EQ(mr->materials[0]->color, Vec4(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(mr->materials[0]->glossiness, 0.8f);
    // Half of the size 10, 1, 100 on each axis, as the box is centred on its origin. The object's
    // scale of 2, 1, 2 is not part of the mesh bounds.
    EXPECT_EQ(mr->mesh->boundsMax(), Vec3(5, 0.5f, 50));
    // Six faces of two triangles with three entries each make 36, so the list holds corners, not
    // whole triangles.
    EXPECT_EQ(mr->mesh->triangles().size(), 36u);
    ASSERT_NE(road->getComponent<Collider>(), nullptr);
    EXPECT_EQ(road->getComponent<Collider>()->size, Vec3(10, 1, 100));

    auto* post = h.world().find("post")->getComponent<MeshRenderer>();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->materials[0]->color, Vec4(0, 1, 0, 0.5f));
    // A turn of 90 degrees about y takes the forward axis from +z to +x, which also shows that the
    // file's angles are in degrees.
    const Vec3 fwd = h.world().find("post")->transform().rotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(fwd.x, 1.0f, 1e-5f);
    EXPECT_FALSE(h.world().find("ball")->activeSelf());
    EXPECT_NE(h.world().find("ground")->getComponent<MeshRenderer>(), nullptr);

    auto* cam = h.world().find("Camera")->getComponent<Camera>();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45);
    EXPECT_EQ(cam->viewport, Vec4(0.7f, 0.7f, 0.3f, 0.3f));
    EXPECT_EQ(cam->depth, 2);
    EXPECT_TRUE(cam->mirror);
    auto* light = h.world().find("sun")->getComponent<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, Light::Type::Point);
    EXPECT_FLOAT_EQ(light->range, 30);

    GameObject* inner = h.world().find("inner");
    ASSERT_NE(inner, nullptr);
    // World position: the holder's 5 plus the child's own 1 along x.
    EXPECT_EQ(inner->transform().position(), Vec3(6, 0, 0));
    EXPECT_EQ(inner->transform().localRotation(), Quat(1, 0, 0, 0)) << "an all-zero rotation is no rotation";
    EXPECT_NE(h.world().find("holder")->getComponent<Tracker>(), nullptr);

    // One line for the unknown script, one for the unknown shape; the rest loaded.
    EXPECT_EQ(Log::countContaining("NoSuchScript"), 1);
    EXPECT_EQ(Log::countContaining("teapot"), 1);
    EXPECT_EQ(h.errorCount(), 2);
    // An unknown shape costs the object its mesh, not its existence. That leaves road, post and
    // ground as the three drawn below.
    EXPECT_NE(h.world().find("odd"), nullptr);

    // The null renderer draws the visible meshes only (the hidden ball is left out).
    EXPECT_EQ(h.engine().renderer().stats().objectsDrawn, 3);
}

}  // namespace

namespace {
using namespace engine;

class GoButton : public Script {
public:
    // Static, because each scene builds its own script object and the count has to run on across
    // the change.
    static inline int presses = 0;
    void onGUI() override {
        if (Gui::button(Rect{10, 10, 100, 50}, "Go", Gui::skin().button)) ++presses;
    }
};

TEST(SceneSwap, APressHeldAcrossASceneChangeIsForgotten) {
    enginetest::TempAssets assets;
    ScriptRegistry::add("GoButton", [] { return std::make_unique<GoButton>(); });
    assets.scene("GO1", R"({ "objects": [ { "name": "a", "scripts": ["GoButton"] } ] })");
    assets.scene("GO2", R"({ "objects": [ { "name": "b", "scripts": ["GoButton"] } ] })");
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("GO1"));
    GoButton::presses = 0;
    ASSERT_TRUE(h.press("Go"));
    EXPECT_EQ(GoButton::presses, 1);

    // Down in the first scene, up on the same spot of the next: the new screen's button
    // was never pressed.
    h.platform().touchDown({60, 35});
    // This frame lets the first scene's button see the finger go down before the change is asked
    // for.
    h.runFrames(1);
    ASSERT_TRUE(h.world().loadScene("GO2"));
    h.runFrames(1);
    ASSERT_EQ(h.world().activeSceneName(), "GO2");
    h.platform().touchUp();
    h.runFrames(1);
    EXPECT_EQ(GoButton::presses, 1);
    // A fresh press must count in the new scene, which shows that the release was ignored because
    // of the change and not because the button is dead.
    ASSERT_TRUE(h.press("Go"));
    EXPECT_EQ(GoButton::presses, 2);
}

}  // namespace

namespace {

// A scene change is a clean point: the progress written so far is in the store's main file,
// so a copy of that file alone (without its -wal) already holds it.
TEST_F(SceneLoading, SceneChangeCheckpointsTheStore) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.loadScene("FIRST"));
    h.store().setInt("RACES_WON", 31);
    // The copy has a name of its own, so opening it cannot pick up the -wal that belongs to the
    // store's file.
    const std::string copy = h.storePath() + ".main-only";
    std::filesystem::copy_file(h.storePath(), copy);
    EXPECT_EQ(engine::PrefStore(copy).getInt("RACES_WON", -1), -1);  // before the change: only in the -wal
    // copy_file does not overwrite by default, so the first copy must go before the second is
    // made.
    std::filesystem::remove(copy);
    ASSERT_TRUE(h.loadScene("SECOND"));
    // The harness still has the store open here, so it is the scene change, not closing the store,
    // that brought the value into the main file.
    std::filesystem::copy_file(h.storePath(), copy);
    EXPECT_EQ(engine::PrefStore(copy).getInt("RACES_WON", -1), 31);
    std::filesystem::remove(copy);
}

}  // namespace
