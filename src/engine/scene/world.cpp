// The world's objects: creation, copies, destruction, lookup, the script callbacks of the
// frame loop, the downward ray cast and particles. Scene files are in world_scene.cpp.
#include "engine/scene/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_time.h"
#include "engine/core/random.h"
#include "engine/resources/material.h"
#include "engine/resources/model.h"
#include "engine/resources/particle_effect.h"

namespace engine {

World& world() { return Engine::current()->world(); }
bool hasWorld() { return Engine::current() != nullptr; }

World::World() = default;

World::~World() { endAll(); }

void World::endAll() {
    // Not a snapshot: whatever an onDestroy creates ends too.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        for (std::size_t j = 0; j < o->components_.size(); ++j)
            if (auto* s = o->components_[j]->asScript()) endScript(*s);
        o->destroyed_ = true;
    }
    pending_.reset();
    freeDestroyed();
}

namespace {
std::string lastSegment(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
}  // namespace

// --- objects ---

GameObject* World::createObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(std::move(name)));
    GameObject* o = objects_.back().get();
    if (parent) o->transform().setParent(parent, false);
    return o;
}

GameObject* World::instantiate(const Model& model, Vec3 position, Quat rotation) {
    GameObject* root = createObject(lastSegment(model.path));
    root->transform().setLocalPosition(position);
    root->transform().setLocalRotation(rotation);
    // Nodes are reached from the roots; a node listed twice (a malformed file) is made once.
    std::vector<char> made(model.nodes.size(), 0);
    struct Item {
        int node;
        Transform* parent;
    };
    std::vector<Item> todo;
    for (int r : model.roots) todo.push_back({r, &root->transform()});
    std::size_t next = 0;
    while (next < todo.size()) {
        const Item item = todo[next++];
        if (item.node < 0 || static_cast<std::size_t>(item.node) >= model.nodes.size() || made[item.node]) continue;
        made[item.node] = 1;
        const Model::Node& node = model.nodes[item.node];
        GameObject* o = createObject(node.name, item.parent);
        o->transform().setLocalPosition(node.translation);
        o->transform().setLocalRotation(node.rotation);
        o->transform().setLocalScale(node.scale);
        if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < model.meshes.size()) {
            const Model::MeshEntry& entry = model.meshes[node.mesh];
            auto* mr = o->addComponent<MeshRenderer>();
            mr->mesh = entry.mesh;
            // Each instance owns its materials, so painting one car leaves the others alone.
            for (const auto& m : entry.materials)
                mr->materials.push_back(m ? std::make_shared<Material>(*m) : std::make_shared<Material>());
        }
        for (int c : node.children) todo.push_back({c, &o->transform()});
    }
    return root;
}

GameObject* World::instantiate(const std::shared_ptr<ParticleEffect>& effect, Vec3 position, Quat rotation) {
    GameObject* o = createObject(effect ? lastSegment(effect->path) : std::string("particles"));
    o->transform().setLocalPosition(position);
    o->transform().setLocalRotation(rotation);
    o->addComponent<ParticleEmitter>()->effect = effect;
    return o;
}

GameObject* World::cloneTree(const GameObject& original, Transform* parent) {
    GameObject* copy = createObject(original.name(), parent);
    const Transform& t = original.transform();
    copy->transform().setLocalPosition(t.localPosition());
    copy->transform().setLocalRotation(t.localRotation());
    copy->transform().setLocalScale(t.localScale());
    copy->active_ = original.active_;
    for (std::size_t j = 0; j < original.components_.size(); ++j)
        if (auto c = original.components_[j]->clone()) copy->attach(std::move(c));
    // Children are copied from a snapshot: the copy's own creation must not disturb the walk.
    const std::vector<Transform*> kids = t.children();
    for (Transform* child : kids)
        if (!child->gameObject()->destroyed_) cloneTree(*child->gameObject(), &copy->transform());
    return copy;
}

GameObject* World::clone(const GameObject& original) {
    GameObject* copy = cloneTree(original, nullptr);
    copy->transform().setLocalPosition(original.transform().position());
    copy->transform().setLocalRotation(original.transform().rotation());
    return copy;
}

void World::markDestroyed(GameObject* object, std::vector<GameObject*>& out) {
    if (object->destroyed_) return;
    object->destroyed_ = true;
    out.push_back(object);
    for (Transform* child : object->transform().children()) markDestroyed(child->gameObject(), out);
}

void World::destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    std::vector<GameObject*> gone;
    markDestroyed(object, gone);  // out of find() before any script hears of it
    for (GameObject* o : gone)
        for (std::size_t j = 0; j < o->components_.size(); ++j)
            if (auto* s = o->components_[j]->asScript()) endScript(*s);
    // Out of the parent's children at once; the memory goes at the end of the frame.
    object->transform().setParent(nullptr, false);
}

void World::keepAcrossScenes(GameObject* object) {
    if (!object || object->destroyed_) return;
    if (object->transform().parent()) object->transform().setParent(nullptr, true);
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->persistent_ = true;
        for (Transform* c : o->transform().children()) stack.push_back(c->gameObject());
    }
}

GameObject* World::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->name_ == name) return o.get();
    return nullptr;
}

void World::freeDestroyed() {
    if (std::none_of(objects_.begin(), objects_.end(), [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; }))
        return;
    // A partition, not remove_if: the destroyed objects must still be there to be unlinked.
    const auto gone = std::stable_partition(objects_.begin(), objects_.end(),
                                            [](const std::unique_ptr<GameObject>& o) { return !o->destroyed_; });
    if (gone == objects_.end()) return;
    // Unlink the whole batch first so that no destructor sees a half-freed neighbour.
    for (auto it = gone; it != objects_.end(); ++it) (*it)->transform().setParent(nullptr, false);
    objects_.erase(gone, objects_.end());
}

// --- scripts ---

void World::endScript(Script& s) {
    if (s.finished) return;
    s.markFinished();
    s.stopAllSequences();
    s.onDisable();
    s.onDestroy();
}

namespace {
// Calls `fn` on every live script of every active object. Index loops throughout: a
// callback may create objects, add scripts or destroy anything without upsetting the walk.
// Objects created during the walk wait for the next one.
template <class Fn>
void eachLiveScript(const std::vector<std::unique_ptr<GameObject>>& objects, Fn&& fn) {
    const std::size_t n = objects.size();
    for (std::size_t i = 0; i < n && i < objects.size(); ++i) {
        GameObject* o = objects[i].get();
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        const auto& comps = o->components();
        for (std::size_t j = 0; j < comps.size(); ++j) {
            if (o->destroyed()) break;
            auto* s = comps[j]->asScript();
            if (s && !s->finished) fn(*s);
        }
    }
}
}  // namespace

void World::forEachScript(void (*fn)(Script&)) { eachLiveScript(objects_, fn); }

void World::startPending() {
    if (Script::unstartedCount() == 0) return;
    // Not a snapshot: objects created by a start() are started in the same walk.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (std::size_t j = 0; j < o->components_.size(); ++j) {
            if (o->destroyed_) break;
            auto* s = o->components_[j]->asScript();
            if (s && !s->started && !s->finished) {
                s->markStarted();
                s->start();
            }
        }
    }
}

void World::runFixedUpdate() {
    startPending();
    eachLiveScript(objects_, [](Script& s) {
        if (s.started) s.fixedUpdate();
    });
}

void World::runUpdate() {
    startPending();
    eachLiveScript(objects_, [](Script& s) {
        if (s.started) s.update();
    });
}

void World::runSequences() {
    const double now = Time::timeExact();
    const long frame = Time::frameCount();
    eachLiveScript(objects_, [&](Script& s) { s.resumeSequences(now, frame); });
}

void World::runGuiPass() {
    // A scene swapped in at the end of this frame draws in this frame's passes; its scripts
    // start first.
    startPending();
    eachLiveScript(objects_, [](Script& s) {
        if (s.started) s.onGUI();
    });
}

// --- ray cast ---

namespace {
Vec3 worldScale(const Transform& t) {
    Vec3 s = t.localScale();
    for (const Transform* p = t.parent(); p; p = p->parent()) s *= p->localScale();
    return s;
}
}  // namespace

std::optional<Vec3> World::raycastDown(Vec3 origin, float maxDistance) const {
    std::optional<Vec3> best;
    float bestDistance = maxDistance;
    for (const auto& o : objects_) {
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        const auto* c = o->getComponent<Collider>();
        if (!c) continue;
        const Vec3 scale = worldScale(o->transform());
        const Vec3 center = o->transform().position() + c->center * scale;
        const Vec3 half = glm::abs(c->size * scale) * 0.5f;
        const Vec3 lo = center - half, hi = center + half;
        if (origin.x < lo.x || origin.x > hi.x || origin.z < lo.z || origin.z > hi.z) continue;
        if (origin.y < lo.y) continue;  // the box is above the ray's start
        const float hitY = std::min(origin.y, hi.y);  // starting inside a box hits at once
        const float distance = origin.y - hitY;
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = Vec3(origin.x, hitY, origin.z);
        }
    }
    return best;
}

// --- particles ---

void World::advanceParticles(float dt) {
    if (!(dt > 0.0f)) return;
    for (const auto& o : objects_) {
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (const auto& comp : o->components_) {
            auto* em = comp->asParticleEmitter();
            if (!em || !em->effect) continue;
            const ParticleEffect& fx = *em->effect;
            auto& ps = em->particles;
            for (std::size_t i = 0; i < ps.size();) {
                auto& p = ps[i];
                p.age += dt;
                if (p.age >= p.life) {
                    p = ps.back();
                    ps.pop_back();
                    continue;
                }
                p.velocity += fx.gravity * dt;
                p.position += p.velocity * dt;
                const float t = p.life > 0.0f ? p.age / p.life : 1.0f;
                p.size = fx.startSize + (fx.endSize - fx.startSize) * t;
                ++i;
            }
            if (!em->emitting) {
                em->emitCarry = 0.0f;
                continue;
            }
            em->emitCarry += std::max(0.0f, fx.rate) * dt;
            const int cap = std::max(0, fx.maxParticles);
            const Vec3 origin = o->transform().position();
            // Emitted along the emitter's forward (+z) axis, spread on every axis.
            const Vec3 forward = o->transform().rotation() * Vec3(0.0f, 0.0f, 1.0f);
            while (em->emitCarry >= 1.0f) {
                em->emitCarry -= 1.0f;
                if (static_cast<int>(ps.size()) >= cap) continue;
                ParticleEmitter::Particle p{};
                p.position = origin;
                p.velocity = forward * fx.speed + Vec3(CosmeticRandom::range(-fx.spread, fx.spread),
                                                       CosmeticRandom::range(-fx.spread, fx.spread),
                                                       CosmeticRandom::range(-fx.spread, fx.spread));
                p.age = 0.0f;
                p.life = std::max(0.01f, fx.lifetime);
                p.size = fx.startSize;
                ps.push_back(p);
            }
        }
    }
}

}  // namespace engine
