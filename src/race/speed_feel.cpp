#include "race/speed_feel.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/scene/components.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "progress/view_settings.h"

namespace {
constexpr float kWidenFromKMH = 80.0f, kWidestAtKMH = 250.0f, kWidenDegrees = 10.0f;
constexpr float kStreakAhead = 70.0f;  // streaks appear this far ahead of the car
constexpr float kHalfWidth = 0.03f;
}  // namespace

float SpeedFeel::fieldOfView(float baseDegrees, float speedKMH, bool reducedMotion) {
    if (reducedMotion) return baseDegrees;
    const float t = std::clamp((speedKMH - kWidenFromKMH) / (kWidestAtKMH - kWidenFromKMH), 0.0f, 1.0f);
    return baseDegrees + kWidenDegrees * t * t * (3.0f - 2.0f * t);
}

float SpeedFeel::streakStrength(float speedKMH, bool reducedMotion) {
    if (reducedMotion) return 0.0f;
    return std::clamp((speedKMH - kStreaksFromKMH) / (210.0f - kStreaksFromKMH), 0.0f, 1.0f);
}

void SpeedFeel::start(engine::GameObject* chaseCamera) {
    reduced_ = ViewSettings::GetReducedMotion();
    camera_ = chaseCamera ? chaseCamera->getComponent<engine::Camera>() : nullptr;
    if (camera_) baseFov_ = fov_ = camera_->fieldOfView;

    material_ = std::make_shared<engine::Material>();
    material_->name = "speed streaks";
    material_->blend = engine::Material::Blend::Additive;
    material_->unlit = true;
    material_->doubleSided = true;
    material_->color = engine::Vec4(0.85f, 0.9f, 1.0f, 0.0f);
    mesh_ = std::make_shared<engine::Mesh>();
    streakObject_ = engine::world().createObject("SPEED_STREAKS");
    auto* r = streakObject_->addComponent<engine::MeshRenderer>();
    r->mesh = mesh_;
    r->materials = {material_};
    r->castShadows = false;
    streakObject_->setActive(false);
    heads_.assign(kStreaks, engine::Vec3(0.0f));
}

void SpeedFeel::placeStreak(int i, float fromZ) {
    // A small generator of its own: the same pattern on every run, off the race's random stream.
    auto next = [&] {
        seed_ = seed_ * 1664525u + 1013904223u;
        return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
    };
    const float side = (i % 2) ? 1.0f : -1.0f;
    // Outside the lanes (cars at x = +-1.5), from kerb height to head height.
    heads_[i] = {side * (3.6f + 3.0f * next()), 0.25f + 2.6f * next(), fromZ + kStreakAhead * next()};
}

void SpeedFeel::update(float speedKMH, engine::Vec3 carPosition, float dt) {
    const float target = fieldOfView(baseFov_, speedKMH, reduced_);
    // Eased towards the target so a gear change's dip in speed does not pump the view.
    fov_ += (target - fov_) * std::clamp(dt * 2.5f, 0.0f, 1.0f);
    if (camera_) camera_->fieldOfView = fov_;

    const float strength = streakStrength(speedKMH, reduced_);
    if (!streakObject_) return;
    if (strength <= 0.0f) {
        streakObject_->setActive(false);
        return;
    }
    if (!streakObject_->activeSelf()) {
        for (int i = 0; i < kStreaks; ++i) placeStreak(i, carPosition.z + 5.0f);
        streakObject_->setActive(true);
    }
    // A streak left behind the camera comes back far ahead.
    for (int i = 0; i < kStreaks; ++i)
        if (heads_[i].z < carPosition.z - 6.0f) placeStreak(i, carPosition.z + kStreakAhead * 0.6f);
    // As long as the road travelled in 0.15 s, so faster reads longer.
    rebuildMesh(speedKMH / 3.6f * 0.15f, strength);
}

void SpeedFeel::rebuildMesh(float length, float strength) {
    engine::Mesh& m = *mesh_;
    constexpr std::size_t kVertices = kStreaks * 8;
    // Only the positions move from frame to frame; the rest is laid down once.
    if (m.vertices.size() != kVertices) {
        m.vertices.assign(kVertices, engine::Vec3(0.0f));
        m.normals.assign(kVertices, {0, 1, 0});
        m.uv.assign(kVertices, {0, 0});
        m.colors.clear();
        std::vector<std::uint32_t> tris;
        tris.reserve(kStreaks * 12);
        for (std::uint32_t base = 0; base < kVertices; base += 4) {
            m.colors.insert(m.colors.end(), {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 1, 0}});
            tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
        m.setTriangles(std::move(tris));
    }
    engine::Vec3* v = m.vertices.data();
    for (const engine::Vec3& h : heads_) {
        // Two crossed ribbons, bright at the head and fading to nothing at the tail.
        const engine::Vec3 tail = h - engine::Vec3(0, 0, length);
        const engine::Vec3 offsets[2] = {{kHalfWidth, 0, 0}, {0, kHalfWidth, 0}};
        for (const engine::Vec3& o : offsets) {
            *v++ = h - o;
            *v++ = h + o;
            *v++ = tail + o;
            *v++ = tail - o;
        }
    }
    ++m.version;  // the renderer uploads it again
    material_->color.a = 0.2f + 0.6f * strength;
}
