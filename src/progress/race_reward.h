#pragma once
// The reward of a won race: the count of wins and the prize (or, for the first win with the
// last car, the game's end), never lost to a kill and never given twice. The claim at the
// line (WINNER = PLAYER) and the mark "not rewarded yet" commit together; the reward (count,
// prize, mark set) is one transaction. The result screen grants it; a claim it never reached
// (a kill, a crash, a scene that did not load) is granted at the next start, or at the latest
// when the next race starts. The mark is a table of its own ("race_reward", sql_table.h),
// held in memory too, so a memory-only store rewards once as well.
#include <functional>
#include <optional>
#include <string>

class RaceReward {
public:
    // Runs `claim` (the write that makes the player the race's winner) and marks the win as
    // not rewarded yet, for `car`, in one transaction.
    static void claimWin(int car, const std::function<void()>& claim);

    struct Grant {
        bool gameOver = false;  // the last car's first win: the game is finished, no prize
        std::string prize;      // the prize's announcement
    };
    // The result screen: rewards the win the store holds (WINNER = PLAYER) unless it has been.
    static std::optional<Grant> grantDue();
    // At start-up and when a race starts: rewards a win claimed and never rewarded. A win
    // without a mark is left alone there: a game from before the mark rewarded it itself.
    static std::optional<Grant> grantLeftOver();

    static void declareTables();
    // Told when a win is claimed (done: once its transaction has committed); for the kill test.
    static void setObserver(std::function<void(bool done)> observer);
};
