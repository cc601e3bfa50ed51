#include "race/oponents.h"

#include "car/car_power.h"
#include "engine/core/random.h"
#include "progress/database_static.h"

#include <vector>

float Oponents::PowerFactor(int racesWon) {
    switch (racesWon) {
        case 0: return 0.7f;
        case 1: return 0.8f;
        case 2: return 0.85f;
        case 3: return 0.9f;
        case 4: return 0.95f;
        default: return 1.0f;  // five or more, and a nonsensical negative count
    }
}

CarParameters Oponents::GetOponent() {
    carPar = lineUpFrom(engine::Random::stream());
    return carPar;
}

CarParameters Oponents::foreseen() const {
    engine::RandomStream copy = engine::Random::stream();
    return lineUpFrom(copy);
}

CarParameters Oponents::lineUpFrom(engine::RandomStream& r) const {
    const int playerCar = bp.playerCar();
    std::vector<float> gains;
    for (const auto& item : bp.getListOfUnlockedItems())
        if (item.autoID == playerCar && item.type == "parts") gains.push_back(item.performanceGain);
    return lineUp(r, playerCar, gains, DatabaseStatic::GetRacesWon());
}

CarParameters Oponents::lineUp(engine::RandomStream& r, int playerCar, std::span<const float> partGains, int racesWon) {
    // Draw order is fixed (model, colour's car number, decal, spoiler, power variation) so a
    // seeded race always meets the same opponent.
    CarParameters p;
    p.oponent = true;
    p.carID = r.range(0, 10);  // car 10 is never the opponent's model
    p.carColor = Database{}.DefaultCarColor(r.range(0, 10));
    p.active = true;
    p.sound = true;
    p.fixLeftRight = true;
    p.coliders = true;
    p.position = {0.0f, 0.0f, 0.0f};
    p.decal = r.range(0, 7);
    p.spoiler = r.range(0, 6);
    p.blower = false;
    p.lights = true;

    // Power of the player's car, not of the model the opponent drives.
    float power = CarPower::CarPowerHP(playerCar);
    for (float gain : partGains) power += gain;
    power *= PowerFactor(racesWon);
    power *= r.range(0.95f, 1.05f);
    p.power = power;
    return p;
}
