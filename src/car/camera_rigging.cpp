/*
 * Places the camera at an offset from the followed object on each refresh, with a gradual
 * pull-back and an occasional vertical tremble. Refreshing does nothing until InitializeCamera has
 * found the camera and FollowObject has set a target.
 */
#include "car/camera_rigging.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"

void cameraRigging::InitializeCamera() {
    kamera = engine::findObject("PLAYER_KAMERA");
    if (!kamera) engine::Log::error("Cant find game object camera named: PLAYER_KAMERA");
}

void cameraRigging::FollowObject(engine::GameObject* objektKojiSePrati) { promatraniObjekt = objektKojiSePrati; }

void cameraRigging::refreshKameraTransform(float speedKMH, float akceleracija) {
    if (!kamera || !promatraniObjekt) return;

    // The pull-back follows five times the acceleration by 0.01 per step.
    const float target = 5.0f * akceleracija;
    // Both tests run in turn on the updated value: from 0 with target 0.005 it steps to 0.01 and
    // straight back to 0.
    if (akceleracijaDumper < target) akceleracijaDumper += 0.01f;
    if (target < akceleracijaDumper) akceleracijaDumper -= 0.01f;

    // The offset is along world axes and does not turn with the object.
    engine::Vec3 p = promatraniObjekt->transform().position() + engine::Vec3(0.0f, 2.0f, -5.0f);
    // Looks only: the tremble draws from the cosmetic stream.
    if (engine::CosmeticRandom::range(0, 7) == 0) {
        const float r = engine::CosmeticRandom::range(-0.001f, 0.001f);
        p.y += r * speedKMH * 0.1f;
    }
    kamera->transform().setPosition(engine::Vec3(p.x, p.y, p.z - akceleracijaDumper));
}
