#include "race/replay_ghost.h"

#include "engine/core/game_time.h"
#include "engine/resources/material.h"
#include "engine/scene/components.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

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
    CarParameters p;
    p.oponent = true;  // built from the record as it stands
    p.carID = best_.player.carID;
    p.carColor = best_.player.color;
    p.decal = best_.player.decal;
    p.spoiler = best_.player.spoiler;
    p.blower = best_.player.blower;
    p.power = best_.player.power;
    p.active = false;  // no wheels turned, no smoke, no tyre marks
    p.sound = false;
    p.lights = true;
    p.position = {lane.x, lane.y, 0.0f};
    car_ = std::make_unique<WholeCar>();
    car_->LoadCar(p);
    makeSeeThrough(car_->Car, kAlpha);
    // A shell a little larger than the car: where the two runs are level it wraps the
    // player's car instead of hiding inside it.
    if (car_->Car) car_->Car->transform().setLocalScale(engine::Vec3(kShell));
}

// The car's objects belong to the scene and go with it.
ReplayGhost::~ReplayGhost() = default;

void ReplayGhost::Go() {
    if (started_ || go_ < 0) return;
    started_ = true;
    // Unseen: the best run from its first step up to its own GO.
    while (static_cast<long>(step_) < go_) {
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
    WholeCar& c = *car_;
    while (next_ < best_.marks.size() && best_.marks[next_].step <= step_) {
        switch (best_.marks[next_++].event) {
            case ReplayEvent::ShiftUp: c.shiftUP(); break;
            case ReplayEvent::ShiftDown: c.shiftDOWN(); break;
            case ReplayEvent::Lights: c.breaksON = true; break;
            case ReplayEvent::Ready:
                c.gasON = true;
                c.breaksON = false;
                break;
            case ReplayEvent::Check:
                if (c.getGear() > 0) {
                    c.gasON = false;
                    c.breaksON = true;
                }
                break;
            case ReplayEvent::Restart:
                c.gasON = false;
                c.breaksON = false;
                c.setGear(0);
                if (c.Car) {
                    engine::Transform& t = c.Car->transform();
                    const engine::Vec3 p = t.position();
                    t.setPosition({p.x, p.y, 0.0f});
                }
                break;
            case ReplayEvent::FinishBrake:
                c.gasON = false;
                c.breaksON = true;
                break;
            default: break;  // the opponent's, the screen's and the exit
        }
    }
}

void ReplayGhost::stepCar() {
    WholeCar& c = *car_;
    c.UpdateCarTransform();
    ++step_;
    if (cross_ >= 0 || !c.Car || go_ < 0) return;
    // Worked out as the race controller does for the player's car.
    const double after = c.Car->transform().position().z;
    const double before = after - c.speedTransform;
    if (after > finishLineZ_ && static_cast<long>(step_) > go_) {
        cross_ = static_cast<long>(step_) - go_;
        const double frac = after > before ? (finishLineZ_ - before) / (after - before) : 1.0;
        lineSeconds_ = (static_cast<double>(cross_ - 1) + frac) * engine::Time::kFixedStep;
    }
}
