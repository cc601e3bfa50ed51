// The result screen through the real scene: the five outcomes with their texts, the count of
// races won, the prize, the first win with car 10 ending the game, an unrecognised record,
// and the two ways out.
#include <cstdio>
#include <set>
#include <unistd.h>

#include "engine/prefs/pref_store.h"
#include "progress/database_static.h"
#include "screen_test_support.h"
#include "screens/win_scr.h"

namespace screentest {
namespace {

// Checks what the result screen shows, stores and leads to for a given race record. Each test
// boots a harness, prepares cars, parts and the WINNER preference in its store, and only then
// loads TROPHEY; after a few frames it reads the win_scr script, the drawn controls and the
// progress store. The outcome table drives one test through wins and losses, while the Result
// fixture covers the game's end, the transaction, the exits and repeated starts. In the table,
// unlocked and installed together decide whether a loss mentions unused upgrades.
struct OutcomeCase {
    const char* name;
    const char* winner;
    int car;
    std::vector<const char*> unlocked;   // of the raced car
    std::vector<const char*> installed;  // on the raced car
    bool ownsNextCar;
    win_scr::Winer outcome;
    const char* text;  // the headline; empty: the prize text
    int racesWonAfter;
};

class ResultOutcome : public ScreenTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ResultOutcome, HeadlineAndCountFollowTheRecord) {
    const OutcomeCase& c = GetParam();
    auto h = Boot();
    Database bp;
    bp.AddCar(c.car);
    if (c.ownsNextCar) bp.AddCar(c.car + 1);
    bp.playerCar(c.car);
    // A part that is unlocked here but not installed below is what makes a loss hint at upgrades:
    // TURBO and SHOCKS unlocked with only TURBO installed leaves SHOCKS unused.
    for (const char* n : c.unlocked) bp.addToListOfUnlockedItems(Item(c.car, n));
    for (const char* n : c.installed) bp.installAPartInCar(c.car, Item(c.car, n));
    // Starting from 4, a win must end at 5; a missed count would leave 4 and a double one give 6.
    DatabaseStatic::SetRacesWon(4);
    engine::Prefs::setString("WINNER", c.winner);
    // Taken after the case's own unlocks, so any growth later comes from the result screen.
    const std::size_t unlockedBefore = bp.getListOfUnlockedItems().size();

    ASSERT_TRUE(h->loadScene("TROPHEY"));
    h->runFrames(3);
    auto* ws = h->world().findScript<win_scr>();
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->winer, c.outcome);
    EXPECT_TRUE(ws->guiON);
    // The prize depends on the car and the store, so a win has no fixed headline in the table; the
    // text is taken from the script that awarded it.
    const std::string expected = *c.text ? c.text : ws->ng.GetReward();
    const GuiRecord* headline = h->findControl(expected, GuiRecord::Kind::Label);
    ASSERT_NE(headline, nullptr) << expected;
    EXPECT_TRUE(RectNear(headline->rect, {0.0f, 0.0f, 1280.0f, 192.0f}));
    EXPECT_EQ(headline->fontSize, 51);
    EXPECT_NE(FindTexture(*h, "settings/background"), nullptr);
    const GuiRecord* next = h->findControl("NEXT RACE", GuiRecord::Kind::Button);
    ASSERT_NE(next, nullptr);
    // NEXT RACE is centred on 1280 x 720: 440 + 400 / 2 = 640 and 285.06 + 149.89 / 2 is about
    // 360. SHOWROOM sits in the bottom left corner, 570.11 + 149.89 = 720.
    EXPECT_TRUE(RectNear(next->rect, {440.0f, 285.06f, 400.0f, 149.89f}));
    const GuiRecord* showroom = h->findControl("SHOWROOM", GuiRecord::Kind::Button);
    ASSERT_NE(showroom, nullptr);
    EXPECT_TRUE(RectNear(showroom->rect, {0.0f, 570.11f, 499.2f, 149.89f}));

    // Counted once, however long the screen stays.
    h->runFrames(30);
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), c.racesWonAfter);
    const std::size_t unlockedAfter = bp.getListOfUnlockedItems().size();
    if (c.outcome == win_scr::Winer::player) {
        EXPECT_FALSE(ws->ng.GetReward().empty());
        EXPECT_GT(unlockedAfter, unlockedBefore) << "the prize is stored";
    } else {
        EXPECT_EQ(unlockedAfter, unlockedBefore) << "no prize for a loss";
    }
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

using W = win_scr::Winer;
// The case lost_owns_next_car also has an unused TURBO, so it fixes the precedence: the hint about
// the new car wins over the one about upgrades.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ResultOutcome,
    ::testing::Values(
        OutcomeCase{"win", "PLAYER", 0, {}, {}, false, W::player, "", 5},
        OutcomeCase{"canceled", "NOONE", 0, {}, {}, false, W::canceled, "RACE CANCELED", 4},
        OutcomeCase{"lost", "OPONENT", 0, {}, {}, false, W::oponent, "YOU LOST", 4},
        OutcomeCase{"lost_parts_all_installed", "OPONENT", 2, {"TURBO", "SHOCKS"}, {"TURBO", "SHOCKS"}, false,
                    W::oponent, "YOU LOST", 4},
        OutcomeCase{"lost_unused_part", "OPONENT", 2, {"TURBO", "SHOCKS"}, {"TURBO"}, false,
                    W::oponent_unused_upgrades, "YOU LOST\nTRY USING UNLOCKED UPGRADES", 4},
        // Colours, decals and spoilers left uninstalled are not upgrades.
        OutcomeCase{"lost_unused_looks", "OPONENT", 0, {"red", "DECAL2", "SPOILER3"}, {}, false, W::oponent,
                    "YOU LOST", 4},
        OutcomeCase{"lost_owns_next_car", "OPONENT", 3, {"TURBO"}, {}, true, W::oponent_unused_car,
                    "YOU LOST\nTRY USING NEW UNLOCKED CAR", 4},
        // Car 11 is never owned: for car 10 only the parts decide.
        OutcomeCase{"lost_car10_unused_part", "OPONENT", 10, {"TYRES"}, {}, false, W::oponent_unused_upgrades,
                    "YOU LOST\nTRY USING UNLOCKED UPGRADES", 4},
        OutcomeCase{"lost_car10", "OPONENT", 10, {}, {}, false, W::oponent, "YOU LOST", 4}),
    [](const auto& info) { return std::string(info.param.name); });

class Result : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        h = Boot();
    }
    std::unique_ptr<Harness> h;
};

TEST_F(Result, FirstWinWithCarTenFinishesTheGameWithoutDrawing) {
    Database bp;
    bp.AddCar(10);
    bp.playerCar(10);
    DatabaseStatic::SetRacesWon(100);
    engine::Prefs::setString("WINNER", "PLAYER");
    ASSERT_TRUE(h->world().loadScene("TROPHEY"));
    int framesInResult = 0;
    std::size_t drawnInResult = 0;
    ASSERT_TRUE(h->runUntil(
        [&] {
            // The predicate also does the counting: each time it finds TROPHEY active it adds the
            // controls drawn. The frame count must end above 0, or a sum of 0 controls would prove
            // nothing.
            if (h->world().activeSceneName() == "TROPHEY") {
                ++framesInResult;
                drawnInResult += h->gui().size();
            }
            return h->world().activeSceneName() == "gameover";
        },
        5.0));
    EXPECT_GT(framesInResult, 0);
    EXPECT_EQ(drawnInResult, 0u) << "the result screen draws nothing on the way to game over";
    EXPECT_TRUE(bp.FinishedGame());
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 101);
    EXPECT_TRUE(bp.getListOfUnlockedItems().empty()) << "no prize";
    h->runFrames(2);
    EXPECT_NE(h->findControl("GAME OVER", GuiRecord::Kind::Label), nullptr);
}

TEST_F(Result, WinWithCarTenAfterTheEndGivesThePrizeText) {
    Database bp;
    bp.AddCar(10);
    bp.playerCar(10);
    // Sets the flag that FinishedGame() without an argument reads. With it set, the same car and
    // record stay on TROPHEY instead of moving on to gameover.
    bp.FinishedGame(true);
    engine::Prefs::setString("WINNER", "PLAYER");
    ASSERT_TRUE(h->loadScene("TROPHEY"));
    h->runFrames(3);
    EXPECT_EQ(h->world().activeSceneName(), "TROPHEY");
    // The prize rule runs as for any car; with the game finished it reads GAME OVER.
    EXPECT_NE(h->findControl("GAME OVER", GuiRecord::Kind::Label), nullptr);
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 1);
}

// The count of wins and what the win brings (a prize, or the game's end with car 10) are
// written by the result screen as one transaction: a cut between them cannot lose either.
TEST_F(Result, AWinsCountAndWhatItBringsAreOneTransaction) {
    const struct {
        const char* what;
        int car;
        bool finished;        // the game was finished before
        std::size_t atLeast;  // writes: the count and the prize's (or the game's end)
    } cases[] = {
        {"a prize", 0, false, 2},
        {"the game's end", 10, false, 2},
        {"no prize left after the game's end", 10, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h = Boot();
        Database bp;
        bp.AddCar(c.car);
        bp.playerCar(c.car);
        if (c.finished) bp.FinishedGame(true);
        engine::Prefs::setString("WINNER", "PLAYER");
        std::vector<std::pair<std::string, unsigned>> done;
        // Installed after the store is prepared, so the setup's own writes are not recorded. The
        // lambda holds a reference to done, which lives for one pass of the loop, hence the empty
        // observer set after the frames.
        engine::PrefStore::setWriteObserver([&](const engine::PrefWrite& w) {
            if (w.stage == engine::PrefWrite::Stage::Done) done.emplace_back(std::string(w.key), w.group);
        });
        ASSERT_TRUE(h->world().loadScene("TROPHEY"));
        h->runFrames(3);
        engine::PrefStore::setWriteObserver({});
        ASSERT_GE(done.size(), c.atLeast);
        bool counted = false;
        for (const auto& [key, group] : done) {
            // Group 0 marks a write outside a transaction. The others must share the group of the
            // first write, and RACES_WON must be among them, or the count was not part of it.
            EXPECT_NE(group, 0u) << key << " written on its own";
            EXPECT_EQ(group, done.front().second) << key << " in another transaction";
            counted |= key == "RACES_WON";
        }
        EXPECT_TRUE(counted);
        EXPECT_EQ(DatabaseStatic::GetRacesWon(), 1);
    }
}

TEST_F(Result, UnrecognisedRecordDrawsNothingButTheBackKeyLeaves) {
    engine::Prefs::setString("WINNER", "SOMEBODY");
    ASSERT_TRUE(h->loadScene("TROPHEY"));
    h->runFrames(3);
    // Not even the background is drawn, so there is no button to press and the back key is the way
    // out.
    EXPECT_TRUE(h->gui().empty());
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 0);
    h->pressBack();
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
}

TEST_F(Result, NextRaceLoadsATrackAndShowroomTheShowroom) {
    std::set<std::string> tracks;
    // The track depends on the seed, so new games are started until all three have come up, twelve
    // at most. The set ignores repeats.
    for (std::uint64_t seed = 1; seed <= 12 && tracks.size() < 3; ++seed) {
        h.reset();
        HarnessOptions o;
        o.seed = seed;
        h = Boot(o);
        engine::Prefs::setString("WINNER", "OPONENT");
        ASSERT_TRUE(h->loadScene("TROPHEY"));
        h->runFrames(2);
        ASSERT_TRUE(h->press("NEXT RACE"));
        EXPECT_TRUE(h->world().loadInProgress());
        h->runFrames(1);
        EXPECT_TRUE(Buttons(*h).empty()) << "only the loading label while a scene loads";
        EXPECT_NE(h->findControl(GUITekst::loading(), GuiRecord::Kind::Label), nullptr);
        // Waits for the load to end rather than for a named scene, because the track is not known
        // beforehand.
        ASSERT_TRUE(h->runUntil([&] { return !h->world().loadInProgress(); }, 5.0));
        tracks.insert(h->world().activeSceneName());
    }
    EXPECT_EQ(tracks, (std::set<std::string>{"CITY", "CANAL", "TUNEL"}));

    h.reset();
    h = Boot();
    engine::Prefs::setString("WINNER", "NOONE");
    ASSERT_TRUE(h->loadScene("TROPHEY"));
    h->runFrames(2);
    ASSERT_TRUE(h->press("SHOWROOM"));
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
}

TEST_F(Result, CroatianTexts) {
    // SetUp has already chosen English, so the switch comes here, before the scene loads. The next
    // test's SetUp puts it back.
    GUITekst::language = 1;
    engine::Prefs::setString("WINNER", "OPONENT");
    ASSERT_TRUE(h->loadScene("TROPHEY"));
    h->runFrames(2);
    EXPECT_NE(h->findControl("IZGUBIO SI", GuiRecord::Kind::Label), nullptr);
    EXPECT_NE(h->findControl("SLJEDECA\nUTRKA", GuiRecord::Kind::Button), nullptr);
    EXPECT_NE(h->findControl("GARAZA", GuiRecord::Kind::Button), nullptr);
}

// The result screen opened at every start (--scene TROPHEY) over a store that says
// WINNER = PLAYER: the win is counted and its prize given once, not at each start.
TEST_F(Result, AStoredWinIsRewardedOnceHoweverOftenTheScreenIsOpened) {
    // A file keeps the store alive from one harness to the next. The process id keeps test
    // processes running side by side from sharing it.
    const std::string store = ::testing::TempDir() + "result_once_" + std::to_string(::getpid()) + ".db";
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        h.reset();
        h = Boot({.storePath = store});
        if (start == 0) engine::Prefs::setString("WINNER", "PLAYER");
        Database bp;
        // From the second start on, this already includes the prize of the first, so an equal size
        // afterwards means nothing was added.
        const std::size_t unlockedBefore = bp.getListOfUnlockedItems().size();
        ASSERT_TRUE(h->loadScene("TROPHEY"));
        h->runFrames(3);
        // The first start raises the count from 0 to 1; the next two find WINNER as the store kept
        // it and must leave the count at 1.
        EXPECT_EQ(DatabaseStatic::GetRacesWon(), 1);
        if (start > 0) {
            EXPECT_EQ(bp.getListOfUnlockedItems().size(), unlockedBefore) << "no second prize";
        }
    }
    h.reset();
    // The harness is gone by now, so nothing of it still uses the file. The suffixes cover the
    // database itself and the write-ahead log and shared-memory files that SQLite puts beside it.
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((store + suffix).c_str());
}

}  // namespace
}  // namespace screentest
