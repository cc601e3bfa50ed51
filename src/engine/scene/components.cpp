/*
 * Copies components for object cloning and widens the camera's view on narrow pictures. Each
 * clone() fills a new component field by field, so a setting added to a class must be added here
 * too or copies fall back to its default. The owner is left unset until GameObject::attach takes
 * the copy.
 */
#include "engine/scene/components.h"

#include <algorithm>
#include <cmath>

#include <glm/trigonometric.hpp>

#include "engine/resources/material.h"

namespace engine {

std::unique_ptr<Component> MeshRenderer::clone() const {
    auto c = std::make_unique<MeshRenderer>();
    c->mesh = mesh;  // meshes are shared; materials are the object's own
    c->materials.reserve(materials.size());
    // Null entries are kept so that later materials stay matched to their submeshes.
    for (const auto& m : materials) c->materials.push_back(m ? std::make_shared<Material>(*m) : nullptr);
    c->useLightProbes = useLightProbes;
    c->castShadows = castShadows;
    return c;
}

float Camera::verticalFieldOfView(float fieldOfView, float aspect) {
    // Written as a negation so that a NaN aspect also returns the angle unchanged.
    if (!(aspect > 0.0f) || aspect >= kComposedAspect) return fieldOfView;
    const float half = glm::radians(fieldOfView) * 0.5f;
    // Scales the half-angle's tangent, not the angle: 60 degrees at 4:3 becomes about 75.
    const float widened = 2.0f * std::atan(std::tan(half) * kComposedAspect / aspect);
    return std::min(glm::degrees(widened), 170.0f);
}

std::unique_ptr<Component> Camera::clone() const {
    auto c = std::make_unique<Camera>();
    c->fieldOfView = fieldOfView;
    c->keepWidth = keepWidth;
    c->nearClip = nearClip;
    c->farClip = farClip;
    c->viewport = viewport;
    c->depth = depth;
    c->mirror = mirror;
    return c;
}

std::unique_ptr<Component> Light::clone() const {
    auto c = std::make_unique<Light>();
    c->type = type;
    c->color = color;
    c->intensity = intensity;
    c->range = range;
    return c;
}

std::unique_ptr<Component> Collider::clone() const {
    auto c = std::make_unique<Collider>();
    c->center = center;
    c->size = size;
    return c;
}

std::unique_ptr<Component> ParticleEmitter::clone() const {
    auto c = std::make_unique<ParticleEmitter>();
    c->effect = effect;
    c->emitting = emitting;
    // Live particles stay with the original; the copy starts clean.
    return c;
}

}  // namespace engine
