#include "car/tyre_tracks.h"

#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"

TyreTracks::TyreTracks() : texturepath("tracks/tyretrack") {}

void TyreTracks::Initialize() {
    // A missing material leaves the marks unpainted (the loader logs it).
    trackteksture = engine::Resources::load<engine::Material>(texturepath);
    initialized = true;
}

void TyreTracks::TyreTracksRefresh(engine::Vec3 wheelposition, bool onoff) {
    using engine::Vec3;
    if (!initialized) return;
    if (!onoff) {
        skidding = 0;
        return;
    }

    const Vec3 g = engine::world().raycastDown(wheelposition).value_or(Vec3(0.0f));
    const float w = markwidth;
    const Vec3 a = g + Vec3(-w, 0.01f, 0.0f);
    const Vec3 b = g + Vec3(w, 0.01f, 0.0f);

    engine::GameObject* mark = engine::createObject("Mark");
    auto* renderer = mark->addComponent<engine::MeshRenderer>();
    auto mesh = std::make_shared<engine::Mesh>();

    if (skidding == 1) {
        mesh->vertices = {lastpos[1], lastpos[0], a, b};
    } else {
        // First quad of a strip: zero area, it only records where the strip begins.
        mesh->vertices = {b, a, a, b};
        skidding = 1;
    }
    lastpos[0] = mesh->vertices[2];
    lastpos[1] = mesh->vertices[3];

    mesh->setTriangles({0, 1, 2, 2, 3, 0});
    // u across the mark, v along it: one texture repeat per quad.
    mesh->uv = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    mesh->recalculateNormals();

    renderer->mesh = std::move(mesh);
    renderer->materials.push_back(trackteksture);
    renderer->castShadows = false;
}
