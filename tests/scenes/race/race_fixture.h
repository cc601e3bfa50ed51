#pragma once
// A race scene booted headless, with the clock measured from the moment the scene's
// scripts started, so a test speaks of the countdown's own times (READY at 3.0 s ...).
// One frame is one fixed step (0.02 s).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_time.h"
#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "race/my_player.h"
#include "race/oponent.h"

namespace racetest {

inline void registerScriptsOnce() {
    static const bool done = [] {
        registerGameScripts();
        return true;
    }();
    (void)done;
}

struct RaceSetup {
    std::string scene = "CITY";
    std::uint64_t seed = 1;
    int width = 1280, height = 720;
    int playerCar = 0;
    int racesWon = 0;
    bool gaugeKmh = true;
    std::string winnerBefore = "PLAYER";  // what the store says before the race resets it
    std::string storePath;                // empty: a fresh store of the race's own
    bool ghost = false;                   // the settings' GHOST switch
    std::function<std::unique_ptr<engine::AudioBackend>()> audio;  // empty: the recording one
};

class Race {
public:
    explicit Race(const RaceSetup& s = {})
        : h({.width = s.width, .height = s.height, .seed = s.seed, .storePath = s.storePath, .audio = s.audio}) {
        registerScriptsOnce();
        h.store().setInt("PLAYER_CAR", s.playerCar);
        h.store().setInt("RACES_WON", s.racesWon);
        h.store().setInt("GAUGE_KMH", s.gaugeKmh ? 1 : 0);
        h.store().setString("WINNER", s.winnerBefore);
        h.store().setInt("GHOST", s.ghost ? 1 : 0);
        loaded = h.loadScene(s.scene);
        t0 = engine::Time::timeExact();
    }

    engine::testing::Harness h;
    bool loaded = false;
    double t0 = 0.0;

private:
    long lastShiftStep_ = -1000;

public:

    // Seconds since the scene started (the countdown's clock).
    double t() const { return engine::Time::timeExact() - t0; }
    long step() const { return std::lround(t() / engine::Time::kFixedStep); }
    // Runs whole frames until the countdown's clock reads `seconds`.
    void runTo(double seconds) {
        while (step() < std::lround(seconds / engine::Time::kFixedStep)) h.runFrames(1);
    }

    MyPlayer* player() const { return engine::world().findScript<MyPlayer>(); }
    Oponent* oponent() const { return engine::world().findScript<Oponent>(); }
    WholeCar& car() const { return *player()->autoCR; }
    WholeCar& oponentCar() const { return *oponent()->car; }
    float carZ() const { return car().Car->transform().position().z; }
    float oponentZ() const { return oponentCar().Car->transform().position().z; }
    std::string winner() { return h.store().getString("WINNER", "NOONE"); }

    // Taps the centre of a rectangle (two frames: down, then the release that presses).
    void tap(const engine::Rect& r) { h.tap(r.center()); }
    // A key that takes effect in the next frame.
    void key(engine::Key k) { h.pressKey(k); }
    // Shift with the Up / Down key so that the change happens in the frame at `seconds`.
    void shiftUpAt(double seconds) {
        runTo(seconds - engine::Time::kFixedStep);
        key(engine::Key::Up);
    }
    void shiftDownAt(double seconds) {
        runTo(seconds - engine::Time::kFixedStep);
        key(engine::Key::Down);
    }
    const engine::GuiRecord* control(std::string_view text) const { return h.findControl(text); }
    // The latest repaint's record drawn at `rect` of kind `kind`, or null.
    const engine::GuiRecord* drawnAt(const engine::Rect& rect, engine::GuiRecord::Kind kind) const {
        for (const auto& r : h.gui())
            if (r.kind == kind && std::abs(r.localRect.x - rect.x) < 1e-3f &&
                std::abs(r.localRect.y - rect.y) < 1e-3f &&
                std::abs(r.localRect.width - rect.width) < 1e-3f &&
                std::abs(r.localRect.height - rect.height) < 1e-3f)
                return &r;
        return nullptr;
    }
    // One frame of a plain driver: change up once the engine is in the perfect band and
    // the last change has settled (the engine speed falls over a few steps after a change).
    void driveFrame() {
        const bool ready = player() && player()->playerGUI == PlayerGUI::controls && car().getGear() >= 1 &&
                           car().getGear() < 7 && car().RPM >= 7800.0f && step() - lastShiftStep_ > 15;
        if (ready) {
            lastShiftStep_ = step() + 1;
            key(engine::Key::Up);
        } else {
            h.runFrames(1);
        }
    }
    // Runs until the player's car is past z, or `maxSeconds` more pass; true if it got there.
    bool runUntilPlayerBeyond(float z, double maxSeconds = 40.0) {
        return h.runUntil([&] { return player() && carZ() > z; }, maxSeconds);
    }
};

}  // namespace racetest
