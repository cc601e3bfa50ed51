#include "car/contact_shadow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/scene/components.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace {

constexpr float kLift = 0.015f;  // above the road, under the tyre marks

// A unit footprint (x and z in -0.5..0.5 at its edge) shaded by vertex alpha: dark under the
// middle, still half dark at the body's edge, gone a little outside it. Rings of a
// rounded rectangle (a superellipse), so the shade keeps the car's plan when scaled to it.
std::shared_ptr<engine::Mesh> shadowMesh() {
    constexpr int kAround = 32;
    struct Ring {
        float scale, alpha;
    };
    constexpr Ring rings[] = {{0.0f, 0.88f}, {0.8f, 0.84f}, {1.04f, 0.6f}, {1.18f, 0.28f}, {1.4f, 0.0f}};
    auto m = std::make_shared<engine::Mesh>();
    for (const Ring& r : rings)
        for (int i = 0; i < kAround; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kAround;
            const float c = std::cos(a), s = std::sin(a);
            // |x|^4 + |z|^4 = 1: square-ish with round corners.
            const float x = std::copysign(std::sqrt(std::abs(c)), c), z = std::copysign(std::sqrt(std::abs(s)), s);
            m->vertices.push_back({0.5f * r.scale * x, 0.0f, 0.5f * r.scale * z});
            m->normals.push_back({0.0f, 1.0f, 0.0f});
            m->uv.push_back({0.5f + 0.5f * x, 0.5f + 0.5f * z});
            m->colors.push_back({1.0f, 1.0f, 1.0f, r.alpha});
        }
    std::vector<std::uint32_t> tris;
    const auto at = [](int ring, int i) { return static_cast<std::uint32_t>(ring * kAround + (i % kAround)); };
    for (int ring = 0; ring + 1 < static_cast<int>(std::size(rings)); ++ring)
        for (int i = 0; i < kAround; ++i) {
            // Facing up (+y) as the engine winds it.
            tris.insert(tris.end(), {at(ring, i), at(ring + 1, i + 1), at(ring + 1, i)});
            if (ring > 0) tris.insert(tris.end(), {at(ring, i), at(ring, i + 1), at(ring + 1, i + 1)});
        }
    m->setTriangles(std::move(tris));
    return m;
}

// The body's extent in the car's own frame (x across, z along), from the painted body.
bool footprint(engine::GameObject& car, engine::Vec2& lo, engine::Vec2& hi) {
    engine::GameObject* body = car.findChild("SASIJA");
    auto* r = body ? body->getComponent<engine::MeshRenderer>() : nullptr;
    if (!r || !r->mesh || r->mesh->vertices.empty()) return false;
    const engine::Mat4 toCar = glm::inverse(car.transform().worldMatrix()) * body->transform().worldMatrix();
    const engine::Vec3 a = r->mesh->boundsMin(), b = r->mesh->boundsMax();
    engine::Vec2 l(1e9f), h(-1e9f);
    for (int k = 0; k < 8; ++k) {
        const engine::Vec3 c{(k & 1) ? b.x : a.x, (k & 2) ? b.y : a.y, (k & 4) ? b.z : a.z};
        const engine::Vec3 p = engine::Vec3(toCar * engine::Vec4(c, 1.0f));
        l = glm::min(l, engine::Vec2(p.x, p.z));
        h = glm::max(h, engine::Vec2(p.x, p.z));
    }
    if (!(h.x > l.x && h.y > l.y)) return false;
    lo = l;
    hi = h;
    return true;
}

}  // namespace

engine::GameObject* ContactShadow::addUnder(engine::GameObject& car) {
    // Black, unlit, its alpha from the vertices; shared by every shadow.
    static const std::shared_ptr<engine::Material> material = [] {
        auto m = std::make_shared<engine::Material>();
        m->name = "contact shadow";
        m->color = engine::Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        m->blend = engine::Material::Blend::Alpha;
        m->glossiness = 0.0f;
        m->unlit = true;
        return m;
    }();
    engine::Vec2 lo{-0.95f, -2.2f}, hi{0.95f, 2.2f};  // a mid-sized car when the body is not found
    footprint(car, lo, hi);
    const engine::Vec2 size = hi - lo, centre = 0.5f * (lo + hi);

    // One mesh shared by every shadow; the object's scale gives it the car's footprint.
    static const std::shared_ptr<engine::Mesh> mesh = shadowMesh();
    engine::GameObject* shadow = engine::world().createObject(std::string(kObjectName), &car.transform());
    shadow->transform().setLocalPosition({centre.x, kLift, centre.y});
    shadow->transform().setLocalScale({size.x, 1.0f, size.y});
    auto* r = shadow->addComponent<engine::MeshRenderer>();
    r->mesh = mesh;
    r->materials = {material};
    r->castShadows = false;
    return shadow;
}
