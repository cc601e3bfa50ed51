// Looking up a component by kind on an object: the first of that kind in the order they were
// added, whatever else the object carries, or none.
#include <gtest/gtest.h>

#include "engine/scene/game_object.h"

namespace {

using namespace engine;

TEST(ComponentLookup, FirstOfEachKindInTheOrderAdded) {
    GameObject o("smoke");
    EXPECT_EQ(o.getComponent<ParticleEmitter>(), nullptr);
    EXPECT_EQ(o.getComponent<MeshRenderer>(), nullptr);

    auto* renderer = o.addComponent<MeshRenderer>();
    auto* collider = o.addComponent<Collider>();
    EXPECT_EQ(o.getComponent<ParticleEmitter>(), nullptr) << "other kinds are no emitter";
    auto* first = o.addComponent<ParticleEmitter>();
    auto* second = o.addComponent<ParticleEmitter>();
    auto* secondRenderer = o.addComponent<MeshRenderer>();

    EXPECT_EQ(o.getComponent<ParticleEmitter>(), first);
    EXPECT_EQ(o.getComponent<MeshRenderer>(), renderer);
    EXPECT_EQ(o.getComponent<Collider>(), collider);
    EXPECT_NE(second, first);
    EXPECT_NE(secondRenderer, renderer);
    ASSERT_EQ(o.components().size(), 5u);
    EXPECT_EQ(o.components()[2].get(), first);
}

}  // namespace
