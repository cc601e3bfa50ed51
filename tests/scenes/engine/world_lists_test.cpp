// The world keeps its scripts, colliders, emitters, renderers and cameras in lists so that the
// frame loop need not walk every object. These tests hold the lists to what a walk over every
// object in creation order would do: callback order, late additions, hidden and destroyed
// objects, and what the headless renderer counts.
#include <gtest/gtest.h>

#include "engine/resources/mesh.h"
#include "engine/resources/mesh_shapes.h"
#include "engine/testing/harness.h"
#include "temp_assets.h"
#include "tracker_script.h"

namespace {
using namespace engine;
using enginetest::journal;

// Notes its starts and its first update, like Tracker, but under a name of its own choosing
// so that two scripts on one object can be told apart.
class Noter : public Script {
public:
    std::string label;
    explicit Noter(std::string l) : label(std::move(l)) {}
    void start() override { journal().push_back("start:" + label); }
    void update() override {
        if (!updated) journal().push_back("update:" + label);
        updated = true;
    }
    bool updated = false;
};

// In its start(): gives an older object a script, a newer one a second script, and makes a
// new object with a script.
class Adder : public Script {
public:
    GameObject* older = nullptr;
    GameObject* newer = nullptr;
    void start() override {
        journal().push_back("start:adder");
        older->addComponent<Noter>("older");
        newer->addComponent<Noter>("newer");
        world().createObject("made")->addComponent<Noter>("made");
    }
};

class WorldLists : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    enginetest::TempAssets assets;
    engine::testing::Harness h;
    World& w = h.world();
};

TEST_F(WorldLists, ScriptsRunInTheCreationOrderOfTheirObjectsWhateverOrderTheyWereAddedIn) {
    GameObject* older = w.createObject("older");
    GameObject* adderObject = w.createObject("adder");
    GameObject* newer = w.createObject("newer");
    newer->addComponent<Noter>("newer-first");
    auto* adder = adderObject->addComponent<Adder>();
    adder->older = older;
    adder->newer = newer;

    h.runFrames(2);
    // The start walk reaches what is added ahead of it (the newer object's second script, the
    // object made on the way); the older object's script waits for the next walk.
    const std::vector<std::string> starts(journal().begin(), journal().begin() + 5);
    EXPECT_EQ(starts, (std::vector<std::string>{"start:adder", "start:newer-first", "start:newer", "start:made",
                                                "start:older"}));
    // From then on every callback goes by object creation, then by attachment on one object.
    const std::vector<std::string> updates(journal().begin() + 5, journal().end());
    EXPECT_EQ(updates, (std::vector<std::string>{"update:older", "update:newer-first", "update:newer", "update:made"}));
    EXPECT_EQ(w.findScript<Noter>()->label, "older");
}

TEST_F(WorldLists, RayCastSeesCollidersAddedLateAndForgetsDestroyedOnesAtOnce) {
    // Plenty of objects without colliders, as a long squeal lays.
    for (int i = 0; i < 200; ++i) w.createObject("Mark")->addComponent<MeshRenderer>()->mesh = makeBoxMesh(Vec3(1));
    GameObject* road = w.createObject("road");
    road->addComponent<Collider>()->size = {10, 1, 100};
    GameObject* bridge = w.createObject("bridge");
    bridge->transform().setLocalPosition({0, 5, 0});
    GameObject* deck = w.createObject("deck", &bridge->transform());
    EXPECT_NEAR(w.raycastDown({0, 20, 0})->y, 0.5f, 1e-5f);

    // A collider given to an existing object counts from then on; only the first of an
    // object's colliders is used.
    deck->addComponent<Collider>()->size = {4, 1, 4};
    deck->addComponent<Collider>()->size = {4, 20, 4};
    EXPECT_NEAR(w.raycastDown({0, 20, 0})->y, 5.5f, 1e-5f);

    bridge->setActive(false);  // a hidden parent hides the deck
    EXPECT_NEAR(w.raycastDown({0, 20, 0})->y, 0.5f, 1e-5f);
    bridge->setActive(true);
    w.destroy(bridge);  // gone at once, before the end of the frame
    EXPECT_NEAR(w.raycastDown({0, 20, 0})->y, 0.5f, 1e-5f);
    h.runFrames(1);  // freed: the list must not keep it
    EXPECT_NEAR(w.raycastDown({0, 20, 0})->y, 0.5f, 1e-5f);
    w.destroy(road);
    h.runFrames(1);
    EXPECT_FALSE(w.raycastDown({0, 20, 0}).has_value());
    EXPECT_TRUE(w.colliders().empty());
}

TEST_F(WorldLists, NullRendererCountsShownMeshesOnly) {
    auto two = std::make_shared<Mesh>();  // two submeshes of one and two triangles
    two->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    two->submeshes = {{0, 1, 2}, {0, 1, 2, 1, 3, 2}};
    auto box = makeBoxMesh(Vec3(1));  // one submesh of 12 triangles
    const int boxTriangles = static_cast<int>(box->submeshes[0].size() / 3);

    auto* painted = w.createObject("painted")->addComponent<MeshRenderer>();
    painted->mesh = two;
    painted->materials.resize(3);  // the third repaints the last submesh
    GameObject* parent = w.createObject("parent");
    GameObject* child = w.createObject("child", &parent->transform());
    child->addComponent<MeshRenderer>()->mesh = box;
    GameObject* doubled = w.createObject("doubled");
    doubled->addComponent<MeshRenderer>()->mesh = box;
    doubled->addComponent<MeshRenderer>()->mesh = two;  // only an object's first renderer draws
    w.createObject("empty")->addComponent<MeshRenderer>();  // no mesh: nothing to draw

    struct Step {
        const char* what;
        std::function<void()> change;
        int objects, draws, triangles;
    };
    const Step steps[] = {
        {"all shown", [] {}, 3, 5, 1 + 2 + 2 + 2 * boxTriangles},
        {"parent hidden", [&] { parent->setActive(false); }, 2, 4, 1 + 2 + 2 + boxTriangles},
        {"painted destroyed", [&] { w.destroy(painted->gameObject()); }, 1, 1, boxTriangles},
        {"parent shown", [&] { parent->setActive(true); }, 2, 2, 2 * boxTriangles},
    };
    for (const Step& s : steps) {
        s.change();
        h.runFrames(1);
        const RenderStats r = h.engine().renderer().stats();
        EXPECT_EQ(r.objectsDrawn, s.objects) << s.what;
        EXPECT_EQ(r.drawCalls, s.draws) << s.what;
        EXPECT_EQ(r.triangles, s.triangles) << s.what;
    }
}

TEST_F(WorldLists, ListsEndWithTheSceneButPersistentObjectsStay) {
    assets.scene("ONE", R"({ "objects": [
        { "name": "ground", "collider": { "size": [10, 1, 10] }, "mesh": { "shape": "box" } },
        { "name": "eye", "camera": {} },
        { "name": "keeper", "persistent": true, "scripts": ["Tracker"], "collider": { "size": [2, 1, 2] },
          "position": [0, 3, 0] } ] })");
    assets.scene("TWO", R"({ "objects": [ { "name": "other", "scripts": ["Tracker"] } ] })");
    enginetest::registerTracker();
    ASSERT_TRUE(h.loadScene("ONE"));
    EXPECT_EQ(w.scripts().size(), 1u);
    EXPECT_EQ(w.colliders().size(), 2u);
    EXPECT_EQ(w.cameras().size(), 1u);
    EXPECT_EQ(w.meshRenderers().size(), 1u);
    ASSERT_TRUE(h.loadScene("TWO"));
    ASSERT_EQ(w.scripts().size(), 2u);
    EXPECT_EQ(w.scripts()[0]->gameObject()->name(), "keeper") << "made first, so called first";
    EXPECT_EQ(w.scripts()[1]->gameObject()->name(), "other");
    ASSERT_EQ(w.colliders().size(), 1u);
    EXPECT_NEAR(w.raycastDown({0, 20, 0})->y, 3.5f, 1e-5f);
    EXPECT_TRUE(w.cameras().empty());
    EXPECT_TRUE(w.meshRenderers().empty());
    EXPECT_EQ(enginetest::journalCount("destroy:keeper"), 0);
}

}  // namespace
