#include "race/oponents.h"

#include "car/car_power.h"
#include "engine/core/random.h"
#include "progress/database_static.h"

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
    const int playerCar = bp.playerCar();

    // Draw order is fixed (model, colour's car number, decal, spoiler, power variation) so a
    // seeded race always meets the same opponent.
    carPar.oponent = true;
    carPar.carID = engine::Random::range(0, 10);  // car 10 is never the opponent's model
    carPar.carColor = bp.DefaultCarColor(engine::Random::range(0, 10));
    carPar.active = true;
    carPar.sound = true;
    carPar.fixLeftRight = true;
    carPar.coliders = true;
    carPar.position = {0.0f, 0.0f, 0.0f};
    carPar.decal = engine::Random::range(0, 7);
    carPar.spoiler = engine::Random::range(0, 6);
    carPar.blower = false;
    carPar.lights = true;

    // Power of the player's car, not of the model the opponent drives.
    float power = CarPower::CarPowerHP(playerCar);
    for (const auto& item : bp.getListOfUnlockedItems())
        if (item.autoID == playerCar && item.type == "parts") power += item.performanceGain;
    power *= PowerFactor(DatabaseStatic::GetRacesWon());
    power *= engine::Random::range(0.95f, 1.05f);
    carPar.power = power;
    return carPar;
}
