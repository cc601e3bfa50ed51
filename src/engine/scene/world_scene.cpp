// Scene files (assets/scenes/NAME.json): checked when a load is requested, built when the
// load is swapped in at the end of a frame.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/prefs/pref_store.h"
#include "engine/resources/loaders.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh_shapes.h"
#include "engine/resources/model.h"
#include "engine/resources/particle_effect.h"
#include "engine/resources/resources.h"
#include "engine/scene/components.h"
#include "engine/scene/scene_doc.h"
#include "engine/scene/world.h"

namespace engine {

using nlohmann::json;
using namespace json_util;

// An empty name is refused before the lookup, since "scenes/" alone names no scene. The file is
// located but not opened, so loadScene can still return false for a name that passes here.
bool World::sceneExists(const std::string& name) {
    return !name.empty() && !Resources::resolve("scenes/" + name, ".json").empty();
}

bool World::loadScene(const std::string& name) { return requestLoad(name, 0); }

// A negative framesUntilAsyncSwap counts as 0, which makes the load behave like loadScene.
bool World::loadSceneAsync(const std::string& name) { return requestLoad(name, std::max(0, framesUntilAsyncSwap)); }

const World* World::pendingPreview() {
    if (!pending_ || !pending_->doc) return nullptr;
    if (preview_ && !preview_->preloadsDue_.empty()) {
        const std::vector<std::string> due = std::move(preview_->preloadsDue_);
        preview_->preloadsDue_.clear();
        for (const std::string& name : due) ScriptRegistry::preload(name, *preview_);
        for (const auto& o : preview_->objects_) o->active_ = true;
    }
    if (!preview_) {
        preview_ = std::make_unique<World>();
        preview_->previewOnly_ = true;
        preview_->settings_ = SceneSettings{};
        preview_->buildScene(*pending_->doc);
        for (const auto& o : preview_->objects_) o->active_ = true;  // hidden now, shown later
        // One puff from each emitter, so that the smoke's drawing is prepared too.
        for (ParticleEmitter* e : preview_->emitters_)
            if (e->effect) e->particles.push_back({e->gameObject()->transform().position(), Vec3(0.0f), 0.0f, 1.0f, 1.0f, false});
    }
    return preview_.get();
}

void World::preloadPicture(std::shared_ptr<Texture> picture) {
    if (picture) preloaded_.push_back(std::move(picture));
}

void World::preloadSkin(const std::shared_ptr<Skin>& skin) {
    if (!skin) return;
    auto add = [&](const Style& style) {
        for (const StyleState* state : {&style.normal, &style.hover, &style.active}) preloadPicture(state->background);
    };
    for (const Style* style : {&skin->box, &skin->button, &skin->label, &skin->scrollView, &skin->verticalScrollbar})
        add(*style);
    for (const Style& style : skin->customStyles) add(style);
}

// Finds and reads the file at once, for asynchronous loads too; framesLeft delays the swap, not
// the reading. A missing or unreadable file logs one line and returns false before anything is
// queued.
bool World::requestLoad(const std::string& name, int framesLeft) {
    // A bad request leaves the running scene untouched.
    const std::string file = name.empty() ? std::string() : Resources::resolve("scenes/" + name, ".json");
    if (file.empty()) {
        Log::error("Scene '" + name + "' not found");
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!Resources::readFile(file, bytes)) {
        Log::error("Scene '" + name + "' cannot be read from " + file);
        return false;
    }
    return loadSceneText(name, std::string(bytes.begin(), bytes.end()), framesLeft);
}

// Walks from the object up to its root, so a child of a persistent object is kept without a flag
// of its own. The reverse does not hold: a persistent child does not keep its parent, which is why
// swapScene has to detach such children.
bool World::keptAcrossLoad(const GameObject& o) const {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject()->persistent_) return true;
    return false;
}

void World::swapScene(const Pending& pending) {
    // A clean point: the progress so far goes into the store's main file, so that file alone
    // holds it even if the game is killed later and its -wal cannot be read.
    Prefs::checkpoint();
    const std::uint64_t sceneStart = sceneUseMark_;
    const std::uint64_t heldAtEnd = Resources::markHeld();  // before the ending scene lets go
    // The ending scene: every script but those of persistent objects is disabled and
    // destroyed. Not a snapshot: objects made by an onDestroy belong to the ending scene too.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed_ || keptAcrossLoad(*o)) continue;
        o->destroyed_ = true;
        anyDestroyed_ = true;
        for (std::size_t j = 0; j < o->components_.size(); ++j)
            if (auto* s = o->components_[j]->asScript()) endScript(*s);
    }
    // A persistent object under an ending one moves to the top level.
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->transform().parent() && o->transform().parent()->gameObject()->destroyed_)
            o->transform().setParent(nullptr, true);
    freeDestroyed();

    settings_ = SceneSettings{};
    sceneName_ = pending.name;
    Gui::resetState();
    sceneUseMark_ = Resources::useClock() + 1;  // the first request of the new scene on
    if (pending.doc) buildScene(*pending.doc);
    preview_.reset();  // its resources are the scene's now
    // What no scene holds any more (the cars, tracks and pictures of scenes gone by) is let go
    // beyond a small stock of the latest, so that a long session does not keep every scene it
    // visited, with the driver's copies of their meshes and pictures. What the scene just
    // left still held as it ended stays until the next change: from the result screen the
    // game mostly goes back to the race it came from, whose pictures would otherwise be
    // decoded again. What it asked for and let go of before it ended (the showroom's cars
    // looked at and passed by) goes now, stock or not.
    // A world's first scene ends none: nothing goes (the cache may hold what an earlier world
    // on it, a test's or a benchmark's, will ask for again).
    constexpr std::size_t kKeepUnusedBytes = 6u << 20;
    const bool sceneEnded = sceneStart != 0;
    Resources::trimCache(kKeepUnusedBytes, sceneEnded ? heldAtEnd : 0, sceneEnded ? sceneStart : UINT64_MAX);
}

namespace {

// An unknown shape gives nullptr, which buildScene logs; the object then stays without a renderer.
std::shared_ptr<Mesh> shapeMesh(const std::string& shape, Vec3 size) {
    if (shape == "box") return makeBoxMesh(size);
    if (shape == "plane") return makePlaneMesh(size);
    if (shape == "cylinder") return makeCylinderMesh(size);
    if (shape == "sphere") return makeSphereMesh(size);
    return nullptr;
}

// A "rotation" array of exactly four entries wins over "euler", which is in degrees. An array of
// any other length is passed over, and with neither key the object is unrotated. The file order is
// x, y, z, w, so [0, 0, 0, 1] equals the Quat(1, 0, 0, 0) returned at the end, whose constructor
// takes w first.
Quat objectRotation(const json& j) {
    if (auto it = j.find("rotation"); it != j.end() && it->is_array() && it->size() == 4) {
        float q[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < 4; ++i)
            q[i] = toFloat((*it)[i], 0.0f);
        return quatFromXYZW(q[0], q[1], q[2], q[3]);
    }
    if (j.contains("euler")) return quatFromEulerDegrees(vec3(j, "euler", Vec3(0.0f)));
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

void World::buildScene(const SceneDoc& scene) {
    const json& doc = scene.doc;
    if (auto it = doc.find("settings"); it != doc.end() && it->is_object()) {
        const json& s = *it;
        settings_.ambientColor = Vec3(color(s, "ambient", Vec4(settings_.ambientColor, 1.0f)));
        settings_.ambientProbeColor = Vec3(color(s, "ambientProbe", Vec4(settings_.ambientProbeColor, 1.0f)));
        settings_.skyTop = Vec3(color(s, "skyTop", Vec4(settings_.skyTop, 1.0f)));
        settings_.skyBottom = Vec3(color(s, "skyBottom", Vec4(settings_.skyBottom, 1.0f)));
        settings_.fogColor = Vec3(color(s, "fogColor", Vec4(settings_.fogColor, 1.0f)));
        settings_.fogDensity = number(s, "fogDensity", settings_.fogDensity);
    }
    const std::string where = "Scene '" + scene.name + "': ";
    std::vector<GameObject*> keep;

    // Depth first; `depth` guards against absurdly nested files.
    auto build = [&](auto&& self, const json& j, Transform* parent, int depth) -> void {
        if (!j.is_object() || depth > 64) {
            Log::error(where + "an object entry is not an object");
            return;
        }
        GameObject* o = createObject(string(j, "name", "object"), parent);
        Transform& t = o->transform();
        t.setLocalPosition(vec3(j, "position", Vec3(0.0f)));
        t.setLocalRotation(objectRotation(j));
        t.setLocalScale(vec3(j, "scale", Vec3(1.0f)));
        o->active_ = boolean(j, "active", true);
        if (boolean(j, "persistent", false) && !previewOnly_) keep.push_back(o);

        if (const std::string model = string(j, "model"); !model.empty()) {
            if (auto m = Resources::load<Model>(model)) {
                GameObject* inst = instantiate(*m, Vec3(0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
                // The model's nodes become children of this object.
                const std::vector<Transform*> nodes = inst->transform().children();
                for (Transform* n : nodes) n->setParent(&t, false);
                destroy(inst);
            }
        }
        if (auto it = j.find("mesh"); it != j.end() && it->is_object()) {
            const std::string shape = string(*it, "shape", "box");
            if (auto mesh = shapeMesh(shape, vec3(*it, "size", Vec3(1.0f)))) {
                auto* mr = o->addComponent<MeshRenderer>();
                mr->mesh = std::move(mesh);
                std::shared_ptr<Material> mat;
                if (const std::string path = string(*it, "material"); !path.empty())
                    if (auto shared = Resources::load<Material>(path)) mat = std::make_shared<Material>(*shared);
                if (!mat) {
                    mat = std::make_shared<Material>();
                    mat->color = color(*it, "color", mat->color);
                }
                mr->materials.push_back(std::move(mat));
                mr->useLightProbes = boolean(*it, "lightProbes", false);
            } else {
                Log::error(where + "unknown mesh shape '" + shape + "'");
            }
        }
        if (auto it = j.find("collider"); it != j.end() && it->is_object()) {
            auto* c = o->addComponent<Collider>();
            c->center = vec3(*it, "center", c->center);
            c->size = vec3(*it, "size", c->size);
        }
        if (auto it = j.find("camera"); it != j.end() && it->is_object()) {
            auto* c = o->addComponent<Camera>();
            c->fieldOfView = number(*it, "fov", c->fieldOfView);
            c->nearClip = number(*it, "near", c->nearClip);
            c->farClip = number(*it, "far", c->farClip);
            c->viewport = color(*it, "viewport", c->viewport);
            c->depth = integer(*it, "depth", c->depth);
            c->mirror = boolean(*it, "mirror", c->mirror);
            c->keepWidth = boolean(*it, "keepWidth", c->keepWidth);
        }
        if (auto it = j.find("light"); it != j.end() && it->is_object()) {
            auto* l = o->addComponent<Light>();
            l->type = string(*it, "type", "directional") == "point" ? Light::Type::Point : Light::Type::Directional;
            l->color = Vec3(color(*it, "color", Vec4(l->color, 1.0f)));
            l->intensity = number(*it, "intensity", l->intensity);
            l->range = number(*it, "range", l->range);
        }
        if (const std::string fx = string(j, "particles"); !fx.empty()) {
            if (auto effect = Resources::load<ParticleEffect>(fx)) {
                auto* e = o->addComponent<ParticleEmitter>();
                e->effect = std::move(effect);
                e->emitting = boolean(j, "emitting", true);
            }
        }
        if (auto it = j.find("scripts"); it != j.end() && it->is_array()) {
            for (const auto& s : *it) {
                const std::string name = s.is_string() ? s.get<std::string>() : std::string();
                if (previewOnly_) preloadsDue_.push_back(name);  // no scripts: what they will load, later
                else if (auto script = ScriptRegistry::create(name)) o->attach(std::move(script));
                else Log::error(where + "no script registered as '" + name + "'");
            }
        }
        if (auto it = j.find("children"); it != j.end() && it->is_array())
            for (const auto& child : *it) self(self, child, &t, depth + 1);
    };
    if (auto it = doc.find("objects"); it != doc.end() && it->is_array())
        for (const auto& j : *it) build(build, j, nullptr, 0);
    for (GameObject* o : keep) keepAcrossScenes(o);
}

void World::endOfFrame() {
    if (pending_) {
        const bool waits = holdSwap_ && pending_->async && pending_->heldFrames < kMostHeldFrames;
        if (pending_->framesLeft <= 0 && waits) {
            ++pending_->heldFrames;
        } else if (pending_->framesLeft <= 0) {
            const Pending p = std::move(*pending_);
            pending_.reset();
            holdSwap_ = false;
            swapScene(p);
        } else {
            --pending_->framesLeft;
        }
    }
    freeDestroyed();
    if (letGoOfDropped_ && !anyDestroyed_) {  // not while destroyed objects wait to be freed
        letGoOfDropped_ = false;
        Resources::trimCache(SIZE_MAX, UINT64_MAX, sceneUseMark_);
    }
}

}  // namespace engine
