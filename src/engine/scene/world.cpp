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
        anyDestroyed_ = true;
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
    o->world_ = this;
    o->serial_ = nextSerial_++;
    if (parent) o->transform().setParent(parent, false);
    return o;
}

// --- component registries ---
// The frame loop walks these instead of every object: a race has a handful of scripts and
// colliders among thousands of tyre marks.

namespace {
// Inserts keeping creation order of the owners (components of one object in attach order);
// returns the index it went to. Nearly always an append: components are attached to the
// object just made.
template <class T>
std::size_t insertInOrder(std::vector<T*>& list, T* item, std::uint64_t serial,
                          std::uint64_t (*serialOf)(const T*)) {
    if (list.empty() || serialOf(list.back()) <= serial) {
        list.push_back(item);
        return list.size() - 1;
    }
    const auto at = std::upper_bound(list.begin(), list.end(), serial,
                                     [&](std::uint64_t s, const T* e) { return s < serialOf(e); });
    const auto index = static_cast<std::size_t>(at - list.begin());
    list.insert(at, item);
    return index;
}

template <class T>
bool hasOther(const GameObject& o, const Component& except) {
    for (const auto& c : o.components())
        if (c.get() != &except && dynamic_cast<const T*>(c.get())) return true;
    return false;
}
}  // namespace

void World::enlist(Component& c) {
    GameObject& o = *c.gameObject();
    const std::uint64_t serial = o.serial_;
    auto serialOf = [](const auto* e) { return e->gameObject()->serial_; };
    if (auto* s = c.asScript()) {
        const std::size_t at = insertInOrder<Script>(scripts_, s, serial, serialOf);
        // Listed before the script being called: the walk's place moves along with it.
        if (walkCursor_ && at <= *walkCursor_) ++*walkCursor_;
        return;
    }
    if (auto* e = c.asParticleEmitter()) {
        insertInOrder<ParticleEmitter>(emitters_, e, serial, serialOf);
        return;
    }
    // The renderer, the ray cast and the main camera take the first of each kind on an object.
    if (auto* r = c.asMeshRenderer()) {
        if (!hasOther<MeshRenderer>(o, c)) insertInOrder<MeshRenderer>(renderers_, r, serial, serialOf);
    } else if (auto* col = dynamic_cast<Collider*>(&c)) {
        if (!hasOther<Collider>(o, c)) insertInOrder<Collider>(colliders_, col, serial, serialOf);
    } else if (auto* cam = dynamic_cast<Camera*>(&c)) {
        if (!hasOther<Camera>(o, c)) insertInOrder<Camera>(cameras_, cam, serial, serialOf);
    }
}

void World::pruneRegistries() {
    auto gone = [](const Component* c) { return c->gameObject()->destroyed_; };
    std::erase_if(scripts_, gone);
    std::erase_if(renderers_, gone);
    std::erase_if(colliders_, gone);
    std::erase_if(emitters_, gone);
    std::erase_if(cameras_, gone);
}

const Camera* World::mainCamera() const {
    const Camera* best = nullptr;
    for (const Camera* c : cameras_) {
        const GameObject* o = c->gameObject();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        if (!best || c->depth < best->depth) best = c;
    }
    return best;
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
    anyDestroyed_ = true;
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
    // Never under a script walk (a callback ending the frame by hand): the walk holds places
    // in the lists and pointers to what would be freed. The next end of frame does it.
    if (!anyDestroyed_ || walkCursor_) return;
    anyDestroyed_ = false;
    pruneRegistries();  // before the memory goes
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

// Calls `fn` on every live script of every shown object, in creation order. A callback may
// create objects, add scripts or destroy anything without upsetting the walk: scripts of
// objects made during the walk wait for the next one, scripts added to older objects further
// on are reached in this one.
template <class Fn>
void World::eachLiveScript(Fn&& fn) {
    const std::uint64_t madeBefore = nextSerial_;
    std::size_t i = 0;
    std::size_t* const outer = walkCursor_;
    walkCursor_ = &i;
    // Shown or hidden is decided once per object, before its first script is called.
    const GameObject* seen = nullptr;
    bool shown = false;
    for (; i < scripts_.size(); ++i) {
        Script* s = scripts_[i];
        const GameObject* o = s->gameObject();
        if (o->serial_ >= madeBefore) break;  // the list is in creation order
        if (o != seen) seen = o, shown = o->activeInHierarchy();
        if (s->finished || o->destroyed_ || !shown) continue;
        fn(*s);
    }
    walkCursor_ = outer;
}

void World::forEachScript(void (*fn)(Script&)) { eachLiveScript(fn); }

void World::startPending() {
    if (Script::unstartedCount() == 0) return;
    // Not a snapshot: objects created by a start() are started in the same walk.
    std::size_t i = 0;
    std::size_t* const outer = walkCursor_;
    walkCursor_ = &i;
    const GameObject* seen = nullptr;
    bool shown = false;
    for (; i < scripts_.size(); ++i) {
        Script* s = scripts_[i];
        const GameObject* o = s->gameObject();
        if (s->started || s->finished || o->destroyed_) continue;
        if (o != seen) seen = o, shown = o->activeInHierarchy();
        if (!shown) continue;
        s->markStarted();
        s->start();
    }
    walkCursor_ = outer;
}

void World::runFixedUpdate() {
    startPending();
    eachLiveScript([](Script& s) {
        if (s.started) s.fixedUpdate();
    });
}

void World::runUpdate() {
    startPending();
    eachLiveScript([](Script& s) {
        if (s.started) s.update();
    });
}

void World::runSequences() {
    const double now = Time::timeExact();
    const long frame = Time::frameCount();
    eachLiveScript([&](Script& s) { s.resumeSequences(now, frame); });
}

void World::runGuiPass() {
    // A scene swapped in at the end of this frame draws in this frame's passes; its scripts
    // start first.
    startPending();
    eachLiveScript([](Script& s) {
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
    for (const Collider* c : colliders_) {
        const GameObject* o = c->gameObject();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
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
    for (ParticleEmitter* em : emitters_) {
        const GameObject* o = em->gameObject();
        if (o->destroyed_ || !o->activeInHierarchy() || !em->effect) continue;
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
            p.odd = em->nextOdd;
            em->nextOdd = !em->nextOdd;
            ps.push_back(p);
        }
    }
}

}  // namespace engine
