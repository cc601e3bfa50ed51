/*
 * Holds three event instances for one car. InitializeCarSound creates them and starts the engine
 * loop; CarSoundUpdate then moves them with the car and feeds the engine its parameters, but only
 * logs an error until initialization has succeeded.
 */
#include "car/car_sound.h"

#include "engine/core/log.h"

CarSound::CarSound()
    : MUSTANG("event:/mustang"),
      FERRARI("event:/ferrari"),
      INLINE4("event:/inline4"),
      FMODORIG("event:/fmodorig"),
      MUSTANG2("event:/mustang2"),
      SQUIEL("event:/squiel"),
      BLOWOFF("event:/blowoff") {}

CarSound::~CarSound() { blowoff.release(); }

const std::string& CarSound::EnginePath(int carID) const {
    // Ids share sounds in steps of five: car 7 sounds like car 2.
    switch (carID) {
        case 0: case 5: case 10: return MUSTANG;
        case 1: case 6: return FERRARI;
        case 2: case 7: return INLINE4;
        case 3: case 8: return FMODORIG;
        case 4: case 9: return MUSTANG2;
        default: return FERRARI;
    }
}

void CarSound::InitializeCarSound(int carID) {
    // A car rebuilt with sound must not leave its earlier engine loop running.
    releaseFMOD();
    blowoff.release();
    // Cleared before the early returns below, so a failed rebuild does not keep the flag of an
    // earlier success.
    initialized = false;

    engineFM = engine::Audio::createInstance(EnginePath(carID));
    if (!engineFM.isValid()) {
        engine::Log::error("Cant find sound file: engine");
        return;
    }
    squiel = engine::Audio::createInstance(SQUIEL);
    if (!squiel.isValid()) {
        engine::Log::error("Cant find sound file: squiel");
        return;
    }
    // Not checked for validity: a missing blow-off does not keep the engine loop from starting.
    blowoff = engine::Audio::createInstance(BLOWOFF);
    engineFM.start();
    initialized = true;
}

void CarSound::CarSoundUpdate(bool gasON, float RPM, bool skripanje, engine::Vec3 position) {
    if (!initialized) {
        engine::Log::error("Engine sound not initiaized");
        return;
    }
    squiel.set3DPosition(position);
    blowoff.set3DPosition(position);
    engineFM.set3DPosition(position);
    engineFM.setParameter("load", gasON ? 1.0f : 0.0f);
    engineFM.setParameter("rpm", RPM);

    // Read once per step, so start is issued only while the squeal is silent and stop only while
    // it plays.
    const bool playing = squiel.isPlaying();
    if (skripanje) {
        squiel.set3DPosition(position);
        if (!playing) squiel.start();
    } else if (playing) {
        squiel.stop(true);
    }
}

void CarSound::BlowOffValve() { blowoff.start(); }

void CarSound::PauseSoud(bool on) {
    engineFM.setPaused(on);
    squiel.setPaused(on);
}

void CarSound::releaseFMOD() {
    for (engine::EventInstance* e : {&engineFM, &squiel}) {
        // Skipping invalid instances lets InitializeCarSound call this before anything has been
        // created.
        if (e->isValid()) {
            e->stop(true);
            e->release();
        }
    }
}
