#pragma once
// One car's sounds on the audio events: a looping engine sound driven by "rpm" and "load",
// a tyre squeal that plays while the squeal condition holds, and a blow-off hiss on gear
// changes. A missing engine or squeal event leaves the car silent with one log line, then
// one "Engine sound not initiaized" line on every update.
#include <string>

#include "engine/audio/audio.h"

class CarSound {
public:
    CarSound();
    // The blow-off is not looped, so it is not among the sounds releaseFMOD() stops; it is
    // freed with the car, so no race leaves an instance behind.
    ~CarSound();
    CarSound(const CarSound&) = delete;
    CarSound& operator=(const CarSound&) = delete;

    // Creates the engine loop (path by car), squeal and blow-off, and starts the engine loop.
    void InitializeCarSound(int carID);
    // Per fixed step: positions, engine parameters, squeal start/stop.
    void CarSoundUpdate(bool gasON, float RPM, bool skripanje, engine::Vec3 position);
    void BlowOffValve();
    // Pauses or resumes the engine loop and squeal (not the blow-off).
    void PauseSoud(bool on);
    // Stops with fade-out and frees the engine loop and squeal.
    void releaseFMOD();

    // The engine-loop event of a car; ids outside 0..10 take the Ferrari's.
    const std::string& EnginePath(int carID) const;

private:
    friend struct CarSoundTestAccess;
    engine::EventInstance engineFM;
    engine::EventInstance squiel;
    engine::EventInstance blowoff;
    bool initialized = false;
    std::string MUSTANG;
    std::string FERRARI;
    std::string INLINE4;
    std::string FMODORIG;
    std::string MUSTANG2;
    std::string SQUIEL;
    std::string BLOWOFF;
};
