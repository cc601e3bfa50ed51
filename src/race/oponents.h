#pragma once
// The opponent line-up: once per race, what the opponent drives. The model, colour, decal
// and spoiler are random; the power follows the player's own car (its base power plus every
// performance part unlocked for it), scaled down while few races have been won and varied
// by up to five per cent either way.
#include <span>

#include "car/car_parameters.h"
#include "engine/core/random.h"
#include "progress/database.h"

class Oponents {
public:
    CarParameters carPar;
    Database bp;

    // Fills `carPar` and returns it.
    CarParameters GetOponent();
    // What GetOponent would give now, from a copy of the game's stream (nothing drawn from
    // it): the car the race scene's preview reads ahead while the scene loads.
    CarParameters foreseen() const;

    // The line-up's draws from `r` for a player in `playerCar` with these gains of the
    // performance parts unlocked for it, after `racesWon` wins. No store, no global.
    static CarParameters lineUp(engine::RandomStream& r, int playerCar, std::span<const float> partGains, int racesWon);

    // Share of the player's power the opponent gets after `racesWon` wins.
    static float PowerFactor(int racesWon);

private:
    CarParameters lineUpFrom(engine::RandomStream& r) const;
};
