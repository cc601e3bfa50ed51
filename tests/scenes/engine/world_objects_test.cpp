// Scene objects: transforms and parenting, copies, destruction, lookup, models, the
// downward ray cast and particles.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/random.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/model.h"
#include "engine/resources/particle_effect.h"
#include "engine/testing/harness.h"
#include "temp_assets.h"
#include "tracker_script.h"

namespace {
using namespace engine;
using enginetest::journal;
using enginetest::journalCount;
using enginetest::Tracker;

// The checks are EXPECT, not ASSERT, so a wrong vector reports each bad axis in one run. `what`
// names the check, because a failure is reported at these shared lines and not at the caller.
void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class WorldObjects : public ::testing::Test {
protected:
    // The journal is reached through a free function, not the fixture, so entries from an earlier
    // test would upset the exact counts checked below.
    void SetUp() override { journal().clear(); }
    enginetest::TempAssets assets;  // before the harness: it brings the sound bank
    engine::testing::Harness h;
    // Refers into `h`, so it must stay declared after it: members are initialised in declaration
    // order.
    World& w = h.world();
};

TEST(Rotations, QuaternionsFromFilesAndEulerAngles) {
    struct Case {
        Vec4 xyzw;
        Vec3 forward;  // where +z ends up
    };
    // Third case: (0, 1, 0, 1) has length sqrt(2). Normalised, y and w are both 0.7071, the sine
    // and cosine of 45 degrees, which is half of a 90 degree turn, and that takes +z to +x.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 1}},            // unset: no rotation
        {{0, 0, 0, 5}, {0, 0, 1}},            // normalised
        {{0, 1, 0, 1}, {1, 0, 0}},            // 90 degrees about y, not normalised in the file
        {{1, 0, 0, 0}, {0, 0, -1}},           // half turn about x
    };
    for (const Case& c : cases) {
        // The order here is x, y, z, w, while the Quat constructor used further down takes w
        // first: Quat(1, 0, 0, 0) is the identity.
        const Quat q = quatFromXYZW(c.xyzw.x, c.xyzw.y, c.xyzw.z, c.xyzw.w);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-6f);
        expectNear(q * Vec3(0, 0, 1), c.forward, "quatFromXYZW");
    }
    // Euler angles apply z, then x, then y: the two orders give different answers here.
    expectNear(quatFromEulerDegrees({90, 90, 0}) * Vec3(0, 0, 1), {0, -1, 0}, "x before y");
    // z first takes +x to +y, which the turn about y then leaves alone. With y first, +x would go
    // to -z and stay there.
    expectNear(quatFromEulerDegrees({0, 90, 90}) * Vec3(1, 0, 0), {0, 1, 0}, "z before y");
    expectNear(quatFromEulerDegrees({0, 0, 0}) * Vec3(1, 2, 3), {1, 2, 3}, "identity");
}

TEST_F(WorldObjects, WorldTransformsFollowParents) {
    GameObject* parent = w.createObject("parent");
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalEulerAngles({0, 90, 0});
    parent->transform().setLocalScale(Vec3(2));
    GameObject* child = w.createObject("child", &parent->transform());
    child->transform().setLocalPosition({1, 0, 0});

    // Scale, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), the 90 degree turn
    // about y makes it (0, 0, -2), and the parent's position brings it to (10, 0, -2).
    expectNear(child->transform().position(), {10, 0, -2}, "child world position");
    expectNear(Vec3(child->transform().worldMatrix()[3]), {10, 0, -2}, "world matrix");
    // The inverse path: the world offset from the parent is (0, 4, 0), the turn about y does not
    // change it, and dividing by the parent's scale of 2 gives a local (0, 2, 0).
    child->transform().setPosition({10, 4, 0});
    expectNear(child->transform().localPosition(), {0, 2, 0}, "setPosition under a scaled parent");

    // Re-parenting keeping the world pose, then keeping the local one.
    GameObject* other = w.createObject("other");
    other->transform().setLocalPosition({0, 0, 5});
    // `other` is neither turned nor scaled, so the child's local values must take over what it had
    // inherited from `parent`: the 90 degree turn and the scale of 2.
    child->transform().setParent(&other->transform(), true);
    expectNear(child->transform().position(), {10, 4, 0}, "keepWorld position");
    expectNear(child->transform().rotation() * Vec3(0, 0, 1), {1, 0, 0}, "keepWorld rotation");
    EXPECT_NEAR(child->transform().localScale().x, 2.0f, 1e-5f);
    EXPECT_TRUE(parent->transform().children().empty());
    ASSERT_EQ(other->transform().children().size(), 1u);

    // With false the local values stay as they are and the world pose may jump. Without a parent
    // the two are the same.
    child->transform().setParent(nullptr, false);
    expectNear(child->transform().position(), child->transform().localPosition(), "no parent");

    // A parent cannot become its own descendant's child.
    other->transform().setParent(&child->transform());
    // This would close a loop, since `other` now hangs under `child`. The call is refused and
    // `child` stays at the root, where setParent(nullptr) left it.
    child->transform().setParent(&other->transform());
    EXPECT_EQ(child->transform().parent(), nullptr);

    // rotateLocal turns about the object's own axis.
    GameObject* car = w.createObject("car");
    car->transform().setLocalEulerAngles({0, 90, 0});
    // The new turn acts in the object's own frame, before the existing one: +z goes to -y, which
    // the turn about y keeps. About the world's x axis the result would have been (1, 0, 0).
    car->transform().rotateLocal({1, 0, 0}, 90);
    expectNear(car->transform().rotation() * Vec3(0, 0, 1), {0, -1, 0}, "rotateLocal");
}

TEST_F(WorldObjects, HiddenParentHidesChildrenFromCallbacksAndLookupFindsThemAnyway) {
    GameObject* parent = w.createObject("parent");
    GameObject* child = w.createObject("child", &parent->transform());
    auto* t = child->addComponent<Tracker>();
    // Hidden before its first frame, so the child's start is still pending. It is put off until
    // the object is active in the hierarchy, not lost.
    parent->setActive(false);
    h.runFrames(3);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(t->updates, 0);
    EXPECT_EQ(journalCount("start:child"), 0);
    EXPECT_EQ(w.find("child"), child);
    EXPECT_EQ(parent->findChild("child"), child);

    parent->setActive(true);
    // One frame is enough for both callbacks: start runs first and update follows in the same
    // frame.
    h.runFrames(1);
    EXPECT_EQ(journalCount("start:child"), 1);
    EXPECT_EQ(t->updates, 1);
}

TEST_F(WorldObjects, FindGivesTheFirstLiveObjectInCreationOrder) {
    GameObject* a = w.createObject("twin");
    GameObject* b = w.createObject("twin");
    EXPECT_EQ(w.find("twin"), a);
    // No frame runs after this, so the lookup has to skip a destroyed object that still awaits its
    // release.
    w.destroy(a);
    EXPECT_EQ(w.find("twin"), b);
    EXPECT_EQ(w.find("nobody"), nullptr);
}

TEST_F(WorldObjects, CloneCopiesChildrenAndComponentsButNotScripts) {
    GameObject* car = w.createObject("car");
    car->transform().setLocalPosition({1, 2, 3});
    auto* mr = car->addComponent<MeshRenderer>();
    mr->mesh = std::make_shared<Mesh>();
    mr->materials.push_back(std::make_shared<Material>());
    mr->materials[0]->color = Vec4(1, 0, 0, 1);
    car->addComponent<Tracker>();
    car->addComponent<Collider>()->size = Vec3(2, 1, 4);
    GameObject* wheel = w.createObject("wheel", &car->transform());
    wheel->transform().setLocalPosition({1, 0, 1});
    wheel->addComponent<ParticleEmitter>()->emitting = false;
    GameObject* holder = w.createObject("holder");
    car->transform().setParent(&holder->transform());
    // Moved after the car was attached, so the car's local position is still (1, 2, 3) but its
    // world position is (101, 2, 3). The copy has no parent and must take the world pose; copying
    // the local one would put it at (1, 2, 3).
    holder->transform().setLocalPosition({100, 0, 0});

    GameObject* copy = w.clone(*car);
    ASSERT_NE(copy, car);
    EXPECT_EQ(copy->name(), "car");
    EXPECT_EQ(copy->transform().parent(), nullptr);
    expectNear(copy->transform().position(), car->transform().position(), "copy stands where the original is");
    EXPECT_EQ(copy->getComponent<Tracker>(), nullptr);
    ASSERT_NE(copy->getComponent<Collider>(), nullptr);
    EXPECT_EQ(copy->getComponent<Collider>()->size, Vec3(2, 1, 4));
    GameObject* wheelCopy = copy->findChild("wheel");
    ASSERT_NE(wheelCopy, nullptr);
    EXPECT_NE(wheelCopy, wheel);
    EXPECT_FALSE(wheelCopy->getComponent<ParticleEmitter>()->emitting);
    expectNear(wheelCopy->transform().localPosition(), {1, 0, 1}, "child local position");

    auto* mrCopy = copy->getComponent<MeshRenderer>();
    ASSERT_NE(mrCopy, nullptr);
    // The mesh is shared between original and copy, while the materials are duplicated so that one
    // car can be repainted alone.
    EXPECT_EQ(mrCopy->mesh, mr->mesh);
    ASSERT_EQ(mrCopy->materials.size(), 1u);
    mrCopy->materials[0]->color = Vec4(0, 0, 1, 1);
    EXPECT_EQ(mr->materials[0]->color, Vec4(1, 0, 0, 1)) << "painting the copy must leave the original";
}

TEST_F(WorldObjects, DestroyTakesChildrenAtOnceAndFreesAtTheEndOfTheFrame) {
    GameObject* keep = w.createObject("keep");
    GameObject* car = w.createObject("car", &keep->transform());
    car->addComponent<Tracker>();
    GameObject* wheel = w.createObject("wheel", &car->transform());
    wheel->addComponent<Tracker>();
    h.runFrames(1);
    const std::size_t before = w.objects().size();

    w.destroy(car);
    // `car` and `wheel` may still be read here because the memory lasts until the end of the
    // frame. After the next runFrames both pointers dangle.
    EXPECT_TRUE(car->destroyed());
    EXPECT_TRUE(wheel->destroyed());
    EXPECT_EQ(w.find("car"), nullptr);
    EXPECT_EQ(w.find("wheel"), nullptr);
    EXPECT_TRUE(keep->transform().children().empty());
    EXPECT_EQ(keep->findChild("wheel"), nullptr);
    for (const char* n : {"car", "wheel"}) {
        EXPECT_EQ(journalCount(std::string("disable:") + n), 1);
        EXPECT_EQ(journalCount(std::string("destroy:") + n), 1);
    }
    w.destroy(car);  // twice is harmless
    w.destroy(nullptr);
    EXPECT_EQ(journalCount("destroy:car"), 1);
    EXPECT_EQ(w.objects().size(), before) << "memory is freed at the end of the frame";
    h.runFrames(1);
    // Two fewer: the car and its wheel.
    EXPECT_EQ(w.objects().size(), before - 2);
    EXPECT_EQ(w.find("keep"), keep);
}

// Scripts that change the world from inside callbacks.
class Spawner : public Script {
public:
    int spawned = 0;
    void update() override {
        if (spawned < 3) {
            // The counter both names the objects and ends the spawning: spawn0, spawn1 and spawn2
            // come from three separate updates, each adding to the world while it is running
            // callbacks.
            GameObject* o = world().createObject("spawn" + std::to_string(spawned++));
            o->addComponent<Tracker>();
        }
    }
};
class Killer : public Script {
public:
    std::string victim;
    // Runs on each update, so after the first one find gives nullptr, which destroy accepts.
    void update() override { world().destroy(world().find(victim)); }
};

TEST_F(WorldObjects, CallbacksMayCreateAndDestroyObjects) {
    w.createObject("spawner")->addComponent<Spawner>();
    GameObject* a = w.createObject("a");
    auto* ta = a->addComponent<Tracker>();
    // Must be created before "b": updates follow creation order, and the test relies on the
    // killer's turn coming first.
    w.createObject("killer")->addComponent<Killer>()->victim = "b";
    w.createObject("b")->addComponent<Tracker>();
    // Spawning takes three frames, one object in each. The frames left over let the last one start
    // and update too.
    h.runFrames(5);
    EXPECT_GT(ta->updates, 0);
    EXPECT_EQ(journalCount("update:b"), 0) << "destroyed in the first update, before its own turn";
    EXPECT_EQ(w.find("b"), nullptr);
    EXPECT_EQ(journalCount("destroy:b"), 1);
    for (int i = 0; i < 3; ++i) {
        const std::string n = "spawn" + std::to_string(i);
        ASSERT_NE(w.find(n), nullptr) << n;
        EXPECT_EQ(journalCount("start:" + n), 1);
        EXPECT_GT(w.find(n)->getComponent<Tracker>()->updates, 0);
    }
}

TEST_F(WorldObjects, ModelInstancesOwnTheirMaterials) {
    Model model;
    model.path = "cars/test_car";
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->setTriangles({0, 1, 2});
    auto paint = std::make_shared<Material>();
    paint->color = Vec4(1, 1, 0, 1);
    model.meshes.push_back({mesh, {paint}});
    // Node fields are name, position, rotation, scale, mesh index and child indices. The body
    // draws mesh 0 and has node 1 as its child; the wheel's -1 means no mesh.
    model.nodes.push_back({"body", {0, 0.5f, 0}, Quat(1, 0, 0, 0), Vec3(1), 0, {1}});
    model.nodes.push_back({"wheel_FL", {1, 0, 1}, Quat(1, 0, 0, 0), Vec3(1), -1, {}});
    model.roots = {0};

    GameObject* one = w.instantiate(model, {0, 0, 10}, Quat(1, 0, 0, 0));
    GameObject* two = w.instantiate(model, {5, 0, 0}, quatFromEulerDegrees({0, 90, 0}));
    // The instance is named after the last part of the model's path.
    EXPECT_EQ(one->name(), "test_car");
    ASSERT_NE(one->findChild("body"), nullptr);
    ASSERT_NE(one->findChild("wheel_FL"), nullptr);
    EXPECT_EQ(one->findChild("wheel_FL")->transform().parent(), &one->findChild("body")->transform());
    // Body and wheel offsets add up to (1, 0.5, 1). The 90 degree turn about y makes that (1, 0.5,
    // -1), and the instance position (5, 0, 0) gives (6, 0.5, -1).
    expectNear(two->findChild("wheel_FL")->transform().position(), {6, 0.5f, -1}, "instance placed and turned");

    auto* m1 = one->findChild("body")->getComponent<MeshRenderer>();
    auto* m2 = two->findChild("body")->getComponent<MeshRenderer>();
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    EXPECT_EQ(m1->mesh, mesh);
    // Painting one instance must reach neither the other instance nor the model's own material,
    // from which later instances are made.
    m1->materials[0]->color = Vec4(0, 0, 0, 1);
    EXPECT_EQ(m2->materials[0]->color, Vec4(1, 1, 0, 1));
    EXPECT_EQ(paint->color, Vec4(1, 1, 0, 1));
}

TEST_F(WorldObjects, DownwardRayCastMeetsTheNearestColliderBelow) {
    auto box = [&](const char* name, Vec3 pos, Vec3 size, Vec3 scale = Vec3(1)) {
        GameObject* o = w.createObject(name);
        o->transform().setLocalPosition(pos);
        o->transform().setLocalScale(scale);
        // The road shows this: it is 10 wide, so if it really were turned by 45 degrees, the ray
        // at z = -20 would pass about 14 from its centre line and miss.
        o->transform().setLocalEulerAngles({0, 45, 0});  // rotation is ignored
        o->addComponent<Collider>()->size = size;
        return o;
    };
    box("road", {0, 0, 0}, {10, 1, 100});
    box("ramp", {0, 2, 20}, {4, 1, 4});
    box("scaled", {50, 0, 0}, {1, 1, 1}, {4, 6, 4});
    // If it still counted, its top at 5.5 would stop the ray at z = -20 before the road's 0.5.
    GameObject* hidden = box("hidden", {0, 5, -20}, {4, 1, 4});
    hidden->setActive(false);

    struct Case {
        Vec3 origin;
        float maxDistance;
        // Empty means the ray must hit nothing.
        std::optional<float> hitY;
    };
    const Case cases[] = {
        {{0, 10, 0}, 1e30f, 0.5f},      // onto the road's top
        {{0, 10, 20}, 1e30f, 2.5f},     // the ramp is above the road
        {{0, 2.2f, 20}, 1e30f, 2.2f},   // starting inside the ramp meets it at once
        {{0, 10, 0}, 5.0f, {}},         // too far
        {{30, 10, 0}, 1e30f, {}},       // beside everything
        {{0, -3, 0}, 1e30f, {}},        // below the road
        {{51.9f, 10, 0}, 1e30f, 3.0f},  // scaled box: 4 wide, 6 tall
        {{0, 10, -20}, 1e30f, 0.5f},    // the hidden box is not there
    };
    for (const Case& c : cases) {
        const auto hit = w.raycastDown(c.origin, c.maxDistance);
        SCOPED_TRACE(::testing::Message() << "origin " << c.origin.x << "," << c.origin.y << "," << c.origin.z);
        // ASSERT, because the block below reads *c.hitY whenever there is a hit.
        ASSERT_EQ(hit.has_value(), c.hitY.has_value());
        if (hit) {
            EXPECT_NEAR(hit->y, *c.hitY, 1e-5f);
            // Exact comparison is right here: the ray is vertical, so x and z pass through
            // unchanged.
            EXPECT_EQ(hit->x, c.origin.x);
            EXPECT_EQ(hit->z, c.origin.z);
        }
    }
}

TEST_F(WorldObjects, ParticlesUseTheCosmeticStreamOnly) {
    auto fx = std::make_shared<ParticleEffect>();
    fx->path = "fx/smoke";
    fx->rate = 50;
    fx->lifetime = 0.5f;
    fx->maxParticles = 1000;
    GameObject* o = w.instantiate(fx, {0, 1, 0}, Quat(1, 0, 0, 0));
    auto* em = o->getComponent<ParticleEmitter>();
    ASSERT_NE(em, nullptr);
    EXPECT_EQ(o->name(), "smoke");

    // A copy of the generator's state. If nothing draws from the game stream during the run, both
    // give the same next number.
    RandomStream gameCopy = Random::stream();
    // Four lifetimes, long enough for births and deaths to balance at 50 x 0.5 = 25 particles.
    h.runSeconds(2.0);
    EXPECT_EQ(Random::stream().next(), gameCopy.next()) << "particles drew from the game stream";
    // Rate x lifetime particles live in the steady state.
    EXPECT_NEAR(static_cast<int>(em->particles.size()), 25, 2);
    for (const auto& p : em->particles) EXPECT_LT(p.age, p.life);

    em->emitting = false;
    // Slightly longer than the 0.5 s lifetime, so the last particle born has expired too.
    h.runSeconds(0.6);
    EXPECT_TRUE(em->particles.empty());

    // The emitter shares this effect, so the new limit applies to it while it runs. The rate alone
    // would keep about 25 alive; the cap holds them at 5.
    fx->maxParticles = 5;
    em->emitting = true;
    h.runSeconds(1.0);
    EXPECT_EQ(em->particles.size(), 5u);
}

}  // namespace

namespace {
using namespace engine;

// A script that uses the world in its last callback.
class LooksAround : public Script {
public:
    // Points outside the script, because the script is gone by the time the result is read.
    bool* sawWorld = nullptr;
    void onDestroy() override {
        if (hasWorld()) *sawWorld = world().objects().size() > 0;
    }
};

TEST(EngineShutdown, ScriptsStillReachTheWorldInTheirLastCallbacks) {
    enginetest::TempAssets assets;
    bool sawWorld = false;
    {
        // The inner block exists for its closing brace: destroying the harness there is the
        // shutdown under test, while `sawWorld` and the assets outlive it.
        engine::testing::Harness h;
        GameObject* o = h.world().createObject("music");
        h.world().keepAcrossScenes(o);
        o->addComponent<LooksAround>()->sawWorld = &sawWorld;
        h.runFrames(1);
    }
    EXPECT_TRUE(sawWorld) << "persistent scripts end at shutdown too, with the world reachable";
}

}  // namespace
