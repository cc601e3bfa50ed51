#pragma once
// The prize of a won race for the player's car: one catalogue item, all remaining colours or
// decals at once, or, when the car has nothing left to unlock, the next car. The draw comes
// from the game's random stream (engine::Random), so a seed fixes it.
#include <string>

#include "progress/database.h"
#include "progress/items.h"

class Prizes {
public:
    Database bp;
    Items it;
    std::string prizeString;  // announcement of the last prize; empty until one is given

    // Chooses and records the prize and sets prizeString in the current language.
    void rewardPlayer();
    std::string GetReward() const { return prizeString; }
};
