// Plays one whole race headless with a fixed driver and prints every fixed step's state of
// both cars as the bits of its floats, from the countdown to the result screen. Built for
// two machines, the program must print the same text on both: compare_traces.sh diffs the
// two and names the first step that differs.
//
//   race_trace [--scene CITY] [--car N] [--races-won N] [--seed N] [--steps N]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <bit>

#include "engine/scene/world.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "race/my_player.h"
#include "race/oponent.h"

namespace {

struct Options {
    std::string scene = "CITY";
    int car = 0;
    int racesWon = 0;
    std::uint64_t seed = 7;
    long steps = 4000;
};

std::string bits(float f) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08x", std::bit_cast<std::uint32_t>(f));
    return buf;
}

std::string bits(engine::Vec3 v) { return bits(v.x) + ',' + bits(v.y) + ',' + bits(v.z); }
std::string bits(engine::Quat q) { return bits(q.w) + ',' + bits(q.x) + ',' + bits(q.y) + ',' + bits(q.z); }

const engine::Transform* child(const engine::Transform& t, const char* name) {
    for (const engine::Transform* c : t.children()) {
        if (c->gameObject()->name() == name) return c;
        if (const engine::Transform* deeper = child(*c, name)) return deeper;
    }
    return nullptr;
}

// Gear, engine speed, speed, acceleration, the car's position, a rear wheel's spin and
// place (they come through the wheel sine and cosine and the car's hierarchy).
std::string carState(WholeCar& car) {
    std::string s = std::to_string(car.getGear()) + ' ' + bits(car.RPM) + ' ' + bits(car.RPMFast) + ' ' +
                    bits(car.speedKMH) + ' ' + bits(car.acceleration);
    if (!car.Car) return s + " no-car";
    const engine::Transform& t = car.Car->transform();
    s += ' ' + bits(t.position());
    if (const engine::Transform* wheel = child(t, "RL"))
        s += ' ' + bits(wheel->localRotation()) + ' ' + bits(wheel->position());
    return s;
}

// The driver changes up at a different engine speed in each gear (late in first, early in
// third), so the race passes through the limiter, the bands of every rating and each gear.
float shiftPoint(int gear) {
    switch (gear) {
        case 1: return 8600.0f;
        case 3: return 7000.0f;
        default: return 7850.0f;
    }
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* k = argv[i];
        const char* v = argv[i + 1];
        if (!std::strcmp(k, "--scene")) o.scene = v;
        else if (!std::strcmp(k, "--car")) o.car = std::atoi(v);
        else if (!std::strcmp(k, "--races-won")) o.racesWon = std::atoi(v);
        else if (!std::strcmp(k, "--seed")) o.seed = std::strtoull(v, nullptr, 10);
        else if (!std::strcmp(k, "--steps")) o.steps = std::atol(v);
        else return false;
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: race_trace [--scene S] [--car N] [--races-won N] [--seed N] [--steps N]\n");
        return 2;
    }
    registerGameScripts();
    engine::testing::Harness h({.seed = o.seed});
    h.store().setInt("PLAYER_CAR", o.car);
    h.store().setInt("RACES_WON", o.racesWon);
    if (!h.loadScene(o.scene)) {
        std::fprintf(stderr, "race_trace: scene %s did not load\n", o.scene.c_str());
        return 1;
    }
    long lastShift = -1000;
    long step = 0;
    for (; step < o.steps; ++step) {
        MyPlayer* p = engine::world().findScript<MyPlayer>();
        Oponent* op = engine::world().findScript<Oponent>();
        if (!p || !p->autoCR) break;  // on the result screen
        WholeCar& car = *p->autoCR;
        // Into first on GO, then up at each gear's point once the last change has settled.
        const int gear = car.getGear();
        const bool shift = p->playerGUI == PlayerGUI::controls && p->racestarted && gear < 7 &&
                           (gear == 0 || (car.RPM >= shiftPoint(gear) && step - lastShift > 15));
        if (shift) {
            h.pressKey(engine::Key::Up);
            lastShift = step;
        }
        h.runFrames(1);
        p = engine::world().findScript<MyPlayer>();
        if (!p || !p->autoCR) break;
        std::string line = "step " + std::to_string(step) + " player " + carState(*p->autoCR);
        if (op && op->car) line += " | oponent " + carState(*op->car);
        if (const engine::GameObject* cam = engine::findObject("PLAYER_KAMERA"))
            line += " | camera " + bits(cam->transform().position());
        std::puts(line.c_str());
    }
    h.runUntilScene("TROPHEY", 2.0);
    std::printf("end after %ld steps: %s, winner %s, %d error lines\n", step,
                h.world().activeSceneName().c_str(), h.store().getString("WINNER", "NOONE").c_str(),
                h.errorCount());
    return 0;
}
