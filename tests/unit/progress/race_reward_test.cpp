// A won race's reward: claimed at the line together with its "not rewarded yet", given once
// by whichever comes first (the result screen, the next start, the next race's start), after
// a restart in between, on a memory-only store and while another program holds the lock.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/database.h"
#include "progress/database_static.h"
#include "progress/race_reward.h"

namespace {

class RaceRewardTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setEcho(false);
        char tmpl[] = "/tmp/dragrace-reward-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/store.db";
        engine::Prefs::open(path_);
    }
    void TearDown() override {
        engine::Prefs::close();
        std::filesystem::remove_all(dir_);
        engine::Log::setEcho(true);
    }
    void restart() {
        engine::Prefs::close();
        engine::Prefs::open(path_);
    }
    // A race with `car` won: its start, then the player over the line first.
    static void winARace(int car) {
        Database bp;
        bp.playerCar(car);
        bp.ResetirajWinner();
        bp.PlayerGotToFinish();
    }
    static std::size_t prizes() { return Database().getListOfUnlockedItems().size(); }
    std::string dir_, path_;
};

using Grant = std::function<void()>;
const struct {
    const char* what;
    Grant grant;
} kGrants[] = {
    {"the result screen", [] { RaceReward::grantDue(); }},
    {"the next start", [] { RaceReward::grantLeftOver(); }},
    {"the next race's start", [] { Database().ResetirajWinner(); }},
};

TEST_F(RaceRewardTest, AClaimedWinIsRewardedOnceByWhicheverComesFirst) {
    for (const auto& first : kGrants) {
        for (bool restartBetween : {false, true}) {
            SCOPED_TRACE(std::string(first.what) + (restartBetween ? ", after a restart" : ""));
            TearDown();
            SetUp();
            DatabaseStatic::SetRacesWon(7);
            winARace(3);
            EXPECT_EQ(DatabaseStatic::GetRacesWon(), 7) << "counted when rewarded, not at the line";
            if (restartBetween) restart();  // killed before the result screen
            first.grant();
            EXPECT_EQ(DatabaseStatic::GetRacesWon(), 8);
            const std::size_t given = prizes();
            EXPECT_GT(given, 0u) << "the prize";
            for (const auto& again : kGrants) again.grant();
            restart();
            for (const auto& again : kGrants) again.grant();
            EXPECT_EQ(DatabaseStatic::GetRacesWon(), 8) << "never twice";
            EXPECT_EQ(prizes(), given);
        }
    }
}

// A win the store holds without a mark was left by a game from before the mark: the result
// screen still rewards it once (it was reached for it), a start or a race start does not.
TEST_F(RaceRewardTest, AWinWithoutAMarkIsRewardedOnlyByTheResultScreen) {
    engine::Prefs::setString(Database::WINNER, Database::PLAYER);
    RaceReward::grantLeftOver();
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 0);
    ASSERT_TRUE(RaceReward::grantDue());
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 1);
    EXPECT_FALSE(RaceReward::grantDue());
    restart();
    EXPECT_FALSE(RaceReward::grantDue()) << "marked as rewarded in the store";
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 1);
}

TEST_F(RaceRewardTest, TheLastCarsFirstWinFinishesTheGameOnce) {
    Database bp;
    bp.AddCar(Database::kCarCount - 1);
    winARace(Database::kCarCount - 1);
    restart();
    const auto g = RaceReward::grantLeftOver();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->gameOver);
    EXPECT_TRUE(Database().FinishedGame());
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 1);
    EXPECT_EQ(prizes(), 0u) << "no prize for the game's end";
    EXPECT_FALSE(RaceReward::grantDue());
}

// Without a file, and with the file locked by another program while the race ends and is
// rewarded: once, and in the file once the lock has gone.
TEST_F(RaceRewardTest, OnceOnAMemoryOnlyStoreAndThroughALock) {
    engine::Prefs::close();
    engine::Prefs::open("");
    winARace(0);
    ASSERT_TRUE(RaceReward::grantDue());
    EXPECT_FALSE(RaceReward::grantDue());
    EXPECT_FALSE(RaceReward::grantLeftOver());
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 1);

    engine::Prefs::close();
    engine::Prefs::open(path_);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES ('OTHER', 0, 1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    winARace(0);
    ASSERT_TRUE(RaceReward::grantDue());
    EXPECT_FALSE(RaceReward::grantDue());
    EXPECT_EQ(engine::Prefs::saving(), engine::PrefStore::Saving::Held);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    engine::Prefs::flushHeld();
    restart();
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 1);
    EXPECT_FALSE(RaceReward::grantLeftOver());
    EXPECT_FALSE(RaceReward::grantDue());
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 1);
}

}  // namespace
