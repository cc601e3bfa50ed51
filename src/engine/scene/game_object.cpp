#include "engine/scene/game_object.h"

#include "engine/scene/script.h"
#include "engine/scene/world.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
    // Unlink from the tree so that neither a surviving parent nor a child keeps a dangling
    // pointer, whatever order a batch of destroyed objects is freed in.
    transform_.setParent(nullptr, false);
    const std::vector<Transform*> kids = transform_.children();
    for (Transform* child : kids) child->setParent(nullptr, false);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject()->active_) return false;
    return true;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    if (!emitter_) emitter_ = c->asParticleEmitter();
    components_.push_back(std::move(c));
    if (world_) world_->enlist(*components_.back());
}

GameObject* GameObject::findChild(std::string_view childName) const {
    for (Transform* child : transform_.children()) {
        GameObject* o = child->gameObject();
        if (o->destroyed_) continue;
        if (o->name_ == childName) return o;
        if (GameObject* deeper = o->findChild(childName)) return deeper;
    }
    return nullptr;
}

}  // namespace engine
