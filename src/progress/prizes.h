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

    // Chooses and records the prize for the player's car (or `car`) and sets prizeString in
    // the current language.
    void rewardPlayer();
    void rewardPlayer(int car);
    std::string GetReward() const { return prizeString; }
    // How many more wins with `car` at least bring the next car, by the draw's rules: one
    // per item still to draw (the colours and the decals one group each) and the win that
    // gives the car. An engine, which only the very first prize of a game can be, is not
    // counted: it may come as a bonus.
    int prizesLeft(int car);
    // Whether a win can still unlock `item` (the draw's candidates, engines included).
    bool canStillWin(const GameItem& item);
};
