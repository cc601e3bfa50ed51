#include "progress/prizes.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/prefs/pref_store.h"
#include "texts/gui_tekst.h"

void Prizes::rewardPlayer() { rewardPlayer(bp.playerCar()); }

void Prizes::rewardPlayer(int car) {
    engine::PrefTransaction prize;  // a prize of several items is written whole or not at all
    if (bp.FinishedGame()) {
        prizeString = GUITekst::gameover();
        return;
    }

    std::vector<GameItem> candidates = it.getAllItems(car);
    // Engine entries stay candidates only while nothing at all is unlocked, so the engine
    // can be the very first prize of a game and never a later one.
    for (const GameItem& unlocked : bp.getListOfUnlockedItems()) {
        std::erase_if(candidates, [&](const GameItem& g) {
            return g.itemID == unlocked.itemID || g.type == "engine";
        });
    }

    if (!candidates.empty()) {
        // Half-open range 0 .. n-1: while two or more remain the last candidate cannot be
        // drawn; it comes only when it is the last one left.
        const int n = static_cast<int>(candidates.size());
        const GameItem pick = candidates[static_cast<std::size_t>(engine::Random::range(0, n - 1))];
        if (pick.type == "color" || pick.type == "decal") {
            // Colours and decals come as a whole group.
            for (const GameItem& g : candidates)
                if (g.type == pick.type) bp.addToListOfUnlockedItems(g);
            prizeString = pick.type == "color" ? GUITekst::unlockedcolor() : GUITekst::unlockedecals();
            return;
        }
        bp.addToListOfUnlockedItems(pick);
        if (pick.type == "parts")
            prizeString = GUITekst::unlockedperformance();
        else if (pick.type == "spoiler")
            prizeString = GUITekst::unlockedspoiler();
        else if (pick.type == "engine")
            prizeString = GUITekst::unlockedengine();
        else
            prizeString = GUITekst::unlockedunknown();
        return;
    }

    // Nothing of this car is left: the prize is the next car.
    prizeString = bp.AddCar(car + 1) ? GUITekst::unlockednewcar() : GUITekst::needtoplaywithnewcar();
}

int Prizes::prizesLeft(int car) {
    const std::vector<GameItem> unlocked = bp.getListOfUnlockedItems();
    auto isUnlocked = [&](const GameItem& g) {
        return std::any_of(unlocked.begin(), unlocked.end(), [&](const GameItem& u) { return u.itemID == g.itemID; });
    };
    bool colours = false, decals = false;
    int left = 1;  // the win that gives the next car
    for (const GameItem& g : it.getAllItems(car)) {
        if (g.type == "engine" || isUnlocked(g)) continue;
        if (g.type == "color") colours = true;
        else if (g.type == "decal") decals = true;
        else ++left;
    }
    return left + (colours ? 1 : 0) + (decals ? 1 : 0);
}

bool Prizes::canStillWin(const GameItem& item) {
    const std::vector<GameItem> unlocked = bp.getListOfUnlockedItems();
    for (const GameItem& u : unlocked)
        if (u.itemID == item.itemID) return false;
    return item.type != "engine" || unlocked.empty();
}
