// The prize rule: what can be drawn, the groups, the next car, the end of the game, the text
// in both languages, and whole runs from a new game to the next car.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/prefs/pref_store.h"
#include "progress/database.h"
#include "progress/encode_decode.h"
#include "progress/items.h"
#include "progress/prizes.h"
#include "texts/gui_tekst.h"
#include "store_fixture.h"

namespace {

using engine::Prefs;

// Fixture for the prize tests. Progress lives in the preference store, which db, the tests and
// each new Prizes object share; that is why a test can set up a state through db, make a fresh
// Prizes and read the result back through db.
class PrizesTest : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        // The language is a static that outlives the test, so it is saved here and put back in
        // TearDown. Language 0 gives the English texts the tests expect by default.
        language_ = GUITekst::language;
        GUITekst::language = 0;
    }
    void TearDown() override {
        GUITekst::language = language_;
        FreshStore::TearDown();
    }

    // The index the next draw of the game stream gives over 0 .. n-1 (half-open), without
    // consuming it.
    static int nextDraw(int n) {
        // Drawing from a copy leaves the game stream where it was, so the next rewardPlayer gets
        // the same number. This holds only while the item draw is the first use of the stream
        // after seeding.
        engine::RandomStream copy = engine::Random::stream();
        // The upper bound is itself left out, so the last candidate is never given: for n = 39
        // this is range(0, 38), which yields 0..37.
        return copy.range(0, n - 1);
    }
    // For every index 0 .. n-2 that a draw over n candidates can give, the first seed that
    // gives it; stops at the first seed past 5000.
    static std::vector<std::uint64_t> seedsForEveryDraw(int n) {
        // Zero marks an index with no seed yet; it is free for that because the seeds start at 1.
        std::vector<std::uint64_t> seeds(static_cast<std::size_t>(n), 0);
        for (std::uint64_t seed = 1; seed <= 5000; ++seed) {
            engine::Random::seed(seed);
            auto& slot = seeds[static_cast<std::size_t>(nextDraw(n))];
            if (slot == 0) slot = seed;
        }
        // Slot n-1 is never filled, so a full result has n-1 entries. If another index had found
        // no seed, the later entries would move down and no longer match their index, so callers
        // assert the size before using positions. The game stream is left at the last seed, so
        // callers also seed it again.
        std::erase(seeds, 0u);
        return seeds;
    }
    // Unlocks every catalogue item of `car` but the listed itemIDs (engine entries never).
    void unlockAllBut(int car, const std::set<std::string>& keep) {
        for (const GameItem& g : it.getAllItems(car)) {
            // Engine entries stay locked because they do not count towards a complete car; with an
            // empty keep set this unlocks 39 - 11 = 28 items.
            if (g.type != "engine" && !keep.count(g.itemID)) {
                // A failed ASSERT leaves only this helper; the calling test is marked as failed
                // but goes on.
                ASSERT_TRUE(db.addToListOfUnlockedItems(g));
            }
        }
    }
    // The ids come in the order in which they were unlocked. Several tests depend on this when
    // they skip the entries that were there before the prize.
    std::vector<std::string> unlockedIds() const {
        std::vector<std::string> ids;
        for (const GameItem& g : db.getListOfUnlockedItems()) ids.push_back(g.itemID);
        return ids;
    }
    // Removes only the unlocked items and the owned cars. The player's car and the finished flag
    // stay, so a test that needs other values sets them itself after this call.
    void clearProgress() {
        for (const std::string* key : {&Database::LIST_UNLOCKED_ITEMS, &Database::CAR_OWNERSHIP})
            Prefs::deleteKey(*key);
    }

    Database db;
    Items it;
    int language_ = 0;
};

TEST_F(PrizesTest, TheFirstPrizeOfANewGameIsAnyItemButTheLastEngineEntry) {
    // One seed for every index the draw over 39 candidates can give: 0..37, never 38.
    const std::vector<GameItem> all = it.getAllItems(0);
    // With nothing unlocked all 39 entries are candidates, so a draw is directly a position in the
    // catalogue.
    const std::vector<std::uint64_t> seeds = seedsForEveryDraw(39);
    ASSERT_EQ(seeds.size(), 38u);
    for (std::size_t index = 0; index < seeds.size(); ++index) {
        const GameItem& pick = all[index];
        SCOPED_TRACE("position " + std::to_string(index) + ", " + pick.itemID);
        clearProgress();
        engine::Random::seed(seeds[index]);
        Prizes p;
        p.rewardPlayer();
        std::vector<std::string> expected;
        // A decal or colour brings its whole kind, other prizes come alone. Position 16 (white)
        // must unlock all eight colours, "2000" to "2070", while position 8 must unlock only
        // "1000". The loop runs in catalogue order, so the order of unlocking is checked as well.
        for (const GameItem& g : all)
            if (g.itemID == pick.itemID || (g.type == pick.type && (g.type == "decal" || g.type == "color")))
                expected.push_back(g.itemID);
        EXPECT_EQ(unlockedIds(), expected);
    }
}

TEST_F(PrizesTest, AfterTheFirstPrizeEngineEntriesAndTheLastCandidateCannotBeDrawn) {
    // A spoiler came first: 27 candidates remain (no engine entries), drawn over 0..25, so
    // the last one, TYRES, waits.
    std::vector<GameItem> candidates;
    // "1030" is spoiler 3 of car 0, the one unlocked before each draw. Without it and the 11
    // engine entries, 39 - 12 = 27 remain, in catalogue order.
    for (const GameItem& g : it.getAllItems(0))
        if (g.type != "engine" && g.itemID != "1030") candidates.push_back(g);
    ASSERT_EQ(candidates.size(), 27u);
    const std::vector<std::uint64_t> seeds = seedsForEveryDraw(27);
    ASSERT_EQ(seeds.size(), 26u);
    for (std::size_t index = 0; index < seeds.size(); ++index) {
        const GameItem& pick = candidates[index];
        SCOPED_TRACE("candidate " + std::to_string(index) + ", " + pick.itemID);
        clearProgress();
        ASSERT_TRUE(db.addToListOfUnlockedItems(it.spoiler(0, 3)));
        engine::Random::seed(seeds[index]);
        Prizes p;
        p.rewardPlayer();
        const std::vector<std::string> got = unlockedIds();
        // The search starts at the second entry, because the first is the spoiler put there by the
        // test.
        EXPECT_NE(std::find(got.begin() + 1, got.end(), pick.itemID), got.end());
        for (const std::string& id : got) {
            EXPECT_NE(id, "3040");
            // A leading 4 is the prefix digit of engine entries.
            EXPECT_NE(id[0], '4');
        }
    }
}

TEST_F(PrizesTest, ItemsOfOtherCarsDoNotCountForThisCar) {
    // Everything of car 0 is unlocked; car 1 still has its 28 items as candidates (no engine
    // entries, because something is unlocked), drawn by position.
    const std::vector<GameItem> car1 = it.getAllItems(1);
    for (std::uint64_t seed : {3u, 11u, 29u, 57u}) {
        SCOPED_TRACE(seed);
        clearProgress();
        unlockAllBut(0, {});
        // Set after car 0 is filled; from here on prizes are drawn for car 1.
        db.playerCar(1);
        engine::Random::seed(seed);
        // Must come after seeding and before rewardPlayer, which uses up the draw. Engine entries
        // are last in the list, so leaving them out does not move the first 28, and the draw
        // indexes car1 directly.
        const GameItem& pick = car1[static_cast<std::size_t>(nextDraw(28))];
        Prizes p;
        p.rewardPlayer();
        const std::vector<std::string> got = unlockedIds();
        // The first 28 entries are those of car 0. More than that means something was added, and
        // makes the search from entry 28 valid.
        ASSERT_GT(got.size(), 28u);
        EXPECT_NE(std::find(got.begin() + 28, got.end(), pick.itemID), got.end());
    }
}

// An empty unlocked list marks a case where the draw decides which item comes; the test then
// accepts either of the two possible parts.
struct GroupCase {
    const char* what;
    std::set<std::string> left;            // car 0 items still locked
    std::vector<std::string> unlocked;     // what this prize adds, in order
    const char* text;
    const char* croatian;
};

// The cases follow from the last candidate not being drawn while others remain. With a spoiler and
// TYRES left, the draw over two can only give 0, the spoiler. With two decals and a spoiler it
// gives 0 or 1, both decals, and either brings both. TYRES comes only when it is alone.
TEST_F(PrizesTest, GroupsAndSingleItemsWithTheirTexts) {
    const GroupCase cases[] = {
        {"only TYRES left", {"3040"}, {"3040"}, "YOU HAVE UNLOCKED PERFORMANCE PART",
         "OTKLJUCAN DIO ZA SNAGU AUTA"},
        {"three colours left, any draw is a colour", {"2020", "2050", "2070"},
         {"2020", "2050", "2070"}, "YOU HAVE UNLOCKED CAR COLORS", "OTKLJUCANE BOJE AUTA"},
        {"two decals and the last spoiler", {"0010", "0040", "1060"}, {"0010", "0040"},
         "YOU HAVE UNLOCKED CAR DECALS", "OTKLJUCANE NALJEPNICE AUTA"},
        {"a spoiler and TYRES: the spoiler", {"1020", "3040"}, {"1020"},
         "YOU HAVE UNLOCKED SPOILER", "OKLJUCAN NOVI SPOJLER"},
        {"two parts and TYRES: one part", {"3000", "3030", "3040"}, {},
         "YOU HAVE UNLOCKED PERFORMANCE PART", "OTKLJUCAN DIO ZA SNAGU AUTA"},
    };
    for (int language : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (language ? " (Croatian)" : ""));
            clearProgress();
            unlockAllBut(0, c.left);
            const std::vector<std::string> before = unlockedIds();
            GUITekst::language = language;
            // The expected results hold for whichever index is drawn; a fixed seed just makes the
            // run repeatable.
            engine::Random::seed(5);
            Prizes p;
            EXPECT_EQ(p.GetReward(), "");
            p.rewardPlayer();
            EXPECT_EQ(p.GetReward(), language ? c.croatian : c.text);
            std::vector<std::string> added = unlockedIds();
            // New items are appended, so cutting off as many entries as there were before leaves
            // only what this prize added.
            added.erase(added.begin(), added.begin() + static_cast<long>(before.size()));
            if (c.unlocked.empty()) {
                // One of the first two parts, never TYRES.
                ASSERT_EQ(added.size(), 1u);
                EXPECT_TRUE(added[0] == "3000" || added[0] == "3030") << added[0];
            } else {
                EXPECT_EQ(added, c.unlocked);
            }
        }
    }
}

TEST_F(PrizesTest, AnEngineEntryAsTheFirstPrizeIsAnnounced) {
    std::uint64_t seed = 1;
    engine::Random::seed(seed);
    while (nextDraw(39) < 28) engine::Random::seed(++seed);
    // The loop above stops at the first seed whose draw is 28 or more, where the engine entries
    // begin. Looking ahead does not use up the draw, so rewardPlayer gets this same index.
    const int index = nextDraw(39);
    Prizes p;
    p.rewardPlayer();
    EXPECT_EQ(p.GetReward(), "YOU HAVE UNLOCKED NEW ENGINE");
    // The draw is at most 37, so index - 28 is a single digit and "40" in front of it is enough:
    // 30 gives "4020", engine entry 2 of car 0.
    EXPECT_EQ(unlockedIds(), std::vector<std::string>{"40" + std::to_string(index - 28) + "0"});
}

TEST_F(PrizesTest, ACompleteCarUnlocksTheNextCarAndThenAsksForIt) {
    struct Case {
        int language;
        const char* newCar;
        const char* needToPlay;
    };
    const Case cases[] = {
        {0, "YOU HAVE UNLOCKED NEW CAR", "NEED TO PLAY WITH NEW CAR\nTO UNLOCK ITEMS"},
        {1, "OTKLJUCAN JE NOVI AUTO", "DA BI SE OTKLJUCALI DIJELOVI\nTREBA IGRATI SA NOVIM AUTOM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // Also takes car 3 away again after the first language; otherwise the ASSERT_FALSE below
        // would fail in the second round.
        clearProgress();
        GUITekst::language = c.language;
        db.playerCar(2);
        // The car counts as complete although its 11 engine entries are still locked.
        unlockAllBut(2, {});
        ASSERT_FALSE(db.IsOwnerOfCar(3));
        Prizes p;
        p.rewardPlayer();
        EXPECT_EQ(p.GetReward(), c.newCar);
        EXPECT_TRUE(db.IsOwnerOfCar(3));

        // The raw stored texts are compared, so that any change by the second call shows. The
        // player is still on car 2, and car 3 is now owned, so that call may only give the
        // message.
        const std::string unlocked = Prefs::getString(Database::LIST_UNLOCKED_ITEMS);
        const std::string cars = Prefs::getString(Database::CAR_OWNERSHIP);
        Prizes again;
        again.rewardPlayer();
        EXPECT_EQ(again.GetReward(), c.needToPlay);
        EXPECT_EQ(Prefs::getString(Database::LIST_UNLOCKED_ITEMS), unlocked);
        EXPECT_EQ(Prefs::getString(Database::CAR_OWNERSHIP), cars);
    }
}

TEST_F(PrizesTest, TheLastCarCompleteHasNoNextCar) {
    db.playerCar(10);
    unlockAllBut(10, {});
    Prizes p;
    p.rewardPlayer();
    EXPECT_EQ(p.GetReward(), "NEED TO PLAY WITH NEW CAR\nTO UNLOCK ITEMS");
    // Car 10 has no successor, so ownership must not be written at all, not even as an empty
    // entry.
    EXPECT_FALSE(Prefs::hasKey(Database::CAR_OWNERSHIP));
}

TEST_F(PrizesTest, AFinishedGameGivesGameOverAndChangesNothing) {
    for (int language : {0, 1}) {
        GUITekst::language = language;
        clearProgress();
        db.FinishedGame(true);
        db.playerCar(4);
        // One unlocked decal gives the list a stored text to compare and leaves 27 items of car 4
        // locked, so the finished flag must win over prizes that could still be drawn.
        ASSERT_TRUE(db.addToListOfUnlockedItems(it.decal(4, 0)));
        const std::string unlocked = Prefs::getString(Database::LIST_UNLOCKED_ITEMS);
        Prizes p;
        p.rewardPlayer();
        EXPECT_EQ(p.GetReward(), language ? "IGRA GOTOVA" : "GAME OVER");
        EXPECT_EQ(Prefs::getString(Database::LIST_UNLOCKED_ITEMS), unlocked);
        EXPECT_FALSE(Prefs::hasKey(Database::CAR_OWNERSHIP));
    }
}

// Decals and colours take one win each, the 7 spoilers and 5 parts one win each: 14 prizes
// complete car 0, and the 15th win brings car 1. An engine entry can come only as the first prize
// and adds one more, so then it is the 16th.
TEST_F(PrizesTest, FromANewGameCarOneComesWithThe15thOr16thWin) {
    // Seeds whose first draw is an engine entry and seeds whose first draw is not.
    std::vector<std::uint64_t> engineFirst, otherFirst;
    for (std::uint64_t seed = 1; engineFirst.size() < 6 || otherFirst.size() < 6; ++seed) {
        engine::Random::seed(seed);
        (nextDraw(39) >= 28 ? engineFirst : otherFirst).push_back(seed);
    }
    // The search runs until both lists have six seeds, so one of them may hold more; both are cut
    // to the same size.
    engineFirst.resize(6);
    otherFirst.resize(6);
    for (const auto* seeds : {&engineFirst, &otherFirst}) {
        const bool engine = seeds == &engineFirst;
        for (std::uint64_t seed : *seeds) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            clearProgress();
            // Seeded once per run, so each later prize takes the next draw of the same stream. The
            // local bool named engine does not interfere, because lookup of a name before ::
            // ignores variables.
            engine::Random::seed(seed);
            int prizes = 0;
            // The limit of 50 ends the run with a failed check instead of an endless loop if car 1
            // never comes.
            while (!db.IsOwnerOfCar(1) && prizes < 50) {
                Prizes p;
                p.rewardPlayer();
                ++prizes;
            }
            // The win that unlocks car 1 is not counted as a prize of car 0.
            EXPECT_EQ(prizes - 1, engine ? 15 : 14);
            // All 28 countable items of car 0, plus the engine entry if one came first.
            EXPECT_EQ(db.getListOfUnlockedItems().size(), engine ? 29u : 28u);
        }
    }
}

}  // namespace

namespace {

// The count of prizes left is what the draw really hands out: from a new game, win after
// win, it falls by one per prize (an engine, the first prize's bonus, leaves it), and the
// win it reaches 1 before is the one that brings the next car.
TEST_F(PrizesTest, PrizesLeftFallsByOneAWinAndTheLastBringsTheCar) {
    for (std::uint64_t seed : {1u, 2u, 3u, 7u, 11u, 4242u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        clearProgress();
        engine::Random::seed(seed);
        db.playerCar(3);
        Prizes count;
        EXPECT_EQ(count.prizesLeft(3), 15) << "two groups, 5 parts, 7 spoilers and the car";
        int wins = 0;
        while (!db.IsOwnerOfCar(4) && wins < 50) {
            const int before = count.prizesLeft(3);
            ASSERT_GE(before, 1);
            Prizes p;
            p.rewardPlayer();
            ++wins;
            const bool engineWon = p.GetReward() == GUITekst::unlockedengine();
            if (db.IsOwnerOfCar(4)) {
                EXPECT_EQ(before, 1) << "the car came with the last prize left";
            } else {
                EXPECT_EQ(count.prizesLeft(3), engineWon ? before : before - 1) << p.GetReward();
            }
        }
        ASSERT_TRUE(db.IsOwnerOfCar(4));
        // Other cars' prizes are untouched by car 3's.
        EXPECT_EQ(count.prizesLeft(5), 15);
    }
}

TEST_F(PrizesTest, AnEngineCanBeWonOnlyWhileNothingIsUnlocked) {
    Prizes p;
    const GameItem engineEntry = it.blower(2, 3), spoiler = it.spoiler(2, 1);
    EXPECT_TRUE(p.canStillWin(engineEntry));
    EXPECT_TRUE(p.canStillWin(spoiler));
    ASSERT_TRUE(db.addToListOfUnlockedItems(it.decal(6, 0)));  // anything, of any car
    EXPECT_FALSE(p.canStillWin(engineEntry));
    EXPECT_TRUE(p.canStillWin(spoiler));
    ASSERT_TRUE(db.addToListOfUnlockedItems(spoiler));
    EXPECT_FALSE(p.canStillWin(spoiler)) << "unlocked already";
}

}  // namespace
