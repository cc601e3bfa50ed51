#pragma once
// A named scene object: transform, shown/hidden flag and components.
// Objects are owned by the world (engine/scene/world.h); game code holds plain pointers that
// stay valid until the object is destroyed or its scene ends.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/components.h"
#include "engine/scene/transform.h"

namespace engine {

class Script;
class World;

class GameObject {
public:
    explicit GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Shown/hidden. A hidden object and all its children are neither drawn nor updated.
    void setActive(bool on) { active_ = on; }
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;

    bool persistent() const { return persistent_; }  // survives scene loads
    bool destroyed() const { return destroyed_; }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        // The kinds looked up on every fixed step skip the dynamic cast (the emitter the list
        // walk as well).
        if constexpr (std::is_same_v<T, ParticleEmitter>) return emitter_;
        for (const auto& c : components_) {
            if constexpr (std::is_same_v<T, MeshRenderer>) {
                if (auto* t = c->asMeshRenderer()) return t;
            } else if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    // Components of type T on this object and every descendant, depth first.
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeHidden = false) {
        if (!includeHidden && !active_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject()->getComponentsInChildren<T>(out, includeHidden);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Descendant with this name (depth first, hidden ones included), or nullptr.
    GameObject* findChild(std::string_view childName) const;

private:
    friend class World;
    void attach(std::unique_ptr<Component> c);

    std::string name_;
    World* world_ = nullptr;   // the world that made it (none for a free-standing object)
    std::uint64_t serial_ = 0;  // creation order within that world
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    // The first particle emitter attached, looked up on every fixed step; components are only
    // ever added, so it stays the first one in the list.
    ParticleEmitter* emitter_ = nullptr;
    bool active_ = true;
    bool persistent_ = false;
    bool destroyed_ = false;
};

}  // namespace engine
