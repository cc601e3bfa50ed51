#include "race/replay_ghost.h"

#include "engine/core/game_time.h"
#include "engine/resources/material.h"
#include "engine/scene/components.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "race/race_referee.h"
#include "race/race_rules.h"

namespace {

// Every mesh of the car and its children drawn blended, faint and in one flat tint that no
// paint has, casting no shadow.
void makeSeeThrough(engine::GameObject* o, float alpha) {
    if (!o) return;
    if (auto* r = o->getComponent<engine::MeshRenderer>()) {
        r->castShadows = false;
        for (auto& m : r->materials) {
            if (!m) continue;
            m = std::make_shared<engine::Material>(*m);  // this car's own copy
            m->blend = engine::Material::Blend::Alpha;
            m->color = engine::Vec4(ReplayGhost::kTint, alpha);
            m->texture = nullptr;
            m->unlit = true;
        }
    }
    for (engine::Transform* c : o->transform().children()) makeSeeThrough(c->gameObject(), alpha);
}

}  // namespace

ReplayGhost::ReplayGhost(ReplayTape best, float finishLineZ, engine::Vec3 lane)
    : best_(std::move(best)), finishLineZ_(finishLineZ) {
    go_ = best_.lastGo();
    CarParameters p = raceRules::carFromTape(best_.player, lane.x);
    p.active = false;  // no wheels turned, no smoke, no tyre marks
    p.sound = false;
    p.position = {lane.x, lane.y, 0.0f};
    car_ = std::make_unique<WholeCar>();
    car_->LoadCar(p);
    makeSeeThrough(car_->Car, kAlpha);
    // A shell a little larger than the car: where the two runs are level it wraps the
    // player's car instead of hiding inside it.
    if (car_->Car) car_->Car->transform().setLocalScale(engine::Vec3(kShell));
    slip_.reset(car_->z(), finishLineZ_, engine::Time::fixedDeltaTime());
}

// The car's objects belong to the scene and go with it.
ReplayGhost::~ReplayGhost() = default;

void ReplayGhost::Go() {
    if (started_ || go_ < 0) return;
    started_ = true;
    // Unseen: the best run from its first step up to its own GO (a tape's steps are bounded
    // by what a race can be, so this is a few hundred steps).
    while (static_cast<long>(step_) < go_ && step_ <= ReplayTape::kMaxStep) {
        applyDue();
        stepCar();
    }
}

void ReplayGhost::Step() {
    if (!started_) return;
    applyDue();
    stepCar();
}

void ReplayGhost::applyDue() {
    // The same changes the race controller makes to the player's car for these events.
    while (next_ < best_.marks.size() && best_.marks[next_].step <= step_)
        raceRules::playerEvent(best_.marks[next_++].event, *car_, slip_, finishLineZ_);
}

void ReplayGhost::stepCar() {
    WholeCar& c = *car_;
    c.UpdateCarTransform();
    slip_.advance(c.speedTransform);
    ++step_;
    if (cross_ >= 0 || !c.Car || go_ < 0) return;
    const double after = c.Car->transform().position().z;
    if (after > finishLineZ_ && static_cast<long>(step_) > go_) {
        cross_ = static_cast<long>(step_) - go_;
        lineSeconds_ = RaceReferee::lineSeconds(static_cast<long>(step_), go_, after - c.speedTransform, after, finishLineZ_);
    }
}
