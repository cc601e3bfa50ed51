#pragma once
// The opponent line-up: once per race, what the opponent drives. The model, colour, decal
// and spoiler are random; the power follows the player's own car (its base power plus every
// performance part unlocked for it), scaled down while few races have been won and varied
// by up to five per cent either way.
#include "car/car_parameters.h"
#include "progress/database.h"

class Oponents {
public:
    CarParameters carPar;
    Database bp;

    // Fills `carPar` and returns it.
    CarParameters GetOponent();

    // Share of the player's power the opponent gets after `racesWon` wins.
    static float PowerFactor(int racesWon);
};
