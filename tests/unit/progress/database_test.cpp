// The progress store: installing and unlocking, ownership, the winner record, the flags and
// tables, and stored lists that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/prefs/pref_store.h"
#include "progress/database.h"
#include "progress/encode_decode.h"
#include "progress/items.h"
#include "store_fixture.h"

namespace {

using engine::Prefs;

// Gives each test an empty store, a Database and the item catalogue. Several tests ask a second,
// temporary Database and expect the same answers, so what they check is held in the preferences
// and not in the object.
class DatabaseTest : public FreshStore {
protected:
    Database db;
    Items it;

    // Reduces a list to its itemIDs, keeping the stored order, so that an expected list can be
    // written as plain strings.
    static std::vector<std::string> ids(const std::vector<GameItem>& list) {
        std::vector<std::string> out;
        for (const GameItem& g : list) out.push_back(g.itemID);
        return out;
    }
    // Writes the ownership text directly, past AddCar and its checks, so that tests can store what
    // AddCar refuses: repeats, switched-off cars and numbers outside the game.
    static void storeCars(const std::vector<CarObject>& cars) {
        Prefs::setString(Database::CAR_OWNERSHIP, EncodeDecode::ObjectToString(cars));
    }
};

TEST_F(DatabaseTest, AFreshStoreHasNothingButCarZero) {
    EXPECT_TRUE(db.getListOfUnlockedItems().empty());
    EXPECT_TRUE(db.getListOfInstalledParts().empty());
    EXPECT_TRUE(db.getListOfInstalledParts(0).empty());
    const auto owned = db.IsOwnerArray();
    for (int car = 0; car <= 10; ++car) EXPECT_EQ(owned[car], car == 0) << car;
    EXPECT_EQ(db.GetWinner(), "NOONE");
    EXPECT_EQ(db.playerCar(), 0);
    EXPECT_FALSE(db.FinishedGame());
    EXPECT_TRUE(db.tragetFramerateON());
    EXPECT_FALSE(db.framesPerSecondON());
    // Car 0 is owned without an entry, so adding it is refused, and the refusal must not create
    // the key.
    EXPECT_FALSE(db.AddCar(0));
    EXPECT_FALSE(Prefs::hasKey(Database::CAR_OWNERSHIP));
    // A missing key is an ordinary empty list and must not be logged as an unreadable one.
    EXPECT_EQ(errors() + warnings(), 0);
}

// One installation step and the car's installed itemIDs after it.
struct InstallStep {
    // The car handed to the call, which in two steps differs from the car the item was made for.
    int car;
    GameItem item;
    bool result;
    std::vector<std::string> car2, car3;  // installed on cars 2 and 3 afterwards
};

TEST_F(DatabaseTest, InstallingReplacesSingleKindsPerCarAndAccumulatesParts) {
    // The first digit of these itemIDs goes with the kind (0 decal, 1 spoiler, 2 colour, 3
    // performance part, 4 blower) and the last two are index and car: color(3, 4) is 2043. The
    // steps build on each other. A repeat is refused by itemID over the whole list, which is why
    // color(2, 5) is also refused when offered to car 3.
    const InstallStep steps[] = {
        {3, it.color(3, 4), true, {}, {"2043"}},
        {2, it.color(2, 1), true, {"2012"}, {"2043"}},
        {2, it.color(2, 5), true, {"2052"}, {"2043"}},  // red replaces white; car 3 untouched
        {2, it.partsPerformance(2, 0), true, {"2052", "3002"}, {"2043"}},
        {2, it.partsPerformance(2, 3), true, {"2052", "3002", "3032"}, {"2043"}},  // both kept
        {2, it.decal(2, 1), true, {"2052", "3002", "3032", "0012"}, {"2043"}},
        {2, it.decal(2, 6), true, {"2052", "3002", "3032", "0062"}, {"2043"}},
        {2, it.spoiler(2, 2), true, {"2052", "3002", "3032", "0062", "1022"}, {"2043"}},
        {2, it.blower(2, 0), true, {"2052", "3002", "3032", "0062", "1022", "4002"}, {"2043"}},
        // Already installed: refused, nothing changes.
        {2, it.partsPerformance(2, 0), false, {"2052", "3002", "3032", "0062", "1022", "4002"},
         {"2043"}},
        {3, it.color(2, 5), false, {"2052", "3002", "3032", "0062", "1022", "4002"}, {"2043"}},
        // A record of car 3 installed "on car 2" keeps its own autoID and only replaces
        // colours of car 2, of which there is one.
        {2, it.color(3, 0), true, {"3002", "3032", "0062", "1022", "4002"}, {"2043", "2003"}},
    };
    // A running total, since the log is not cleared between steps; the two refused steps bring it
    // to 2.
    int expectedWarnings = 0;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": " + s.item.itemID);
        EXPECT_EQ(db.installAPartInCar(s.car, s.item), s.result);
        if (!s.result) ++expectedWarnings;
        EXPECT_EQ(ids(db.getListOfInstalledParts(2)), s.car2);
        EXPECT_EQ(ids(db.getListOfInstalledParts(3)), s.car3);
        EXPECT_EQ(warnings(), expectedWarnings);
        // The search is for this exact spelling, so it has to change together with the logged
        // message.
        EXPECT_EQ(engine::Log::countContaining("Alredy contains this item"), expectedWarnings);
    }
    // Five entries of car 2 and two of car 3. Car 3 ends with two colours, 2043 and 2003, because
    // the last step removed only the colour of car 2.
    EXPECT_EQ(db.getListOfInstalledParts().size(), 7u);
}

TEST_F(DatabaseTest, ARefusedInstallLeavesTheStoredTextAsItWas) {
    ASSERT_TRUE(db.installAPartInCar(1, it.spoiler(1, 4)));
    // The raw text is compared, not the decoded list, so even a rewrite with the same entries in
    // another form would show.
    const std::string before = Prefs::getString(Database::INSTALLED_PARTS);
    EXPECT_FALSE(db.installAPartInCar(1, it.spoiler(1, 4)));
    EXPECT_EQ(Prefs::getString(Database::INSTALLED_PARTS), before);
}

// The per-pass question of the garage follows every change of the stored text, whoever made
// it, and an unreadable text answers "no" with the list's one error line.
TEST_F(DatabaseTest, WhetherACarCarriesAnItemFollowsTheStoredTextAtOnce) {
    const GameItem turbo = it.partsPerformance(2, 1);
    EXPECT_FALSE(db.isInstalledInCar(2, turbo.itemID));
    ASSERT_TRUE(db.installAPartInCar(2, turbo));
    EXPECT_TRUE(db.isInstalledInCar(2, turbo.itemID));
    EXPECT_FALSE(db.isInstalledInCar(3, turbo.itemID));  // the item belongs to car 2 only
    EXPECT_FALSE(db.isInstalledInCar(2, it.partsPerformance(2, 2).itemID));

    // Written behind the database's back: the next question sees it.
    Prefs::setString(Database::INSTALLED_PARTS, EncodeDecode::ObjectToString(std::vector<GameItem>{it.spoiler(2, 3)}));
    EXPECT_FALSE(db.isInstalledInCar(2, turbo.itemID));
    // The overwritten text is the whole list, so the spoiler is found and the turbo is gone.
    EXPECT_TRUE(db.isInstalledInCar(2, it.spoiler(2, 3).itemID));

    engine::Log::clearCaptured();
    Prefs::setString(Database::INSTALLED_PARTS, "<ArrayOfGameItem><GameItem>");
    // Three questions about one broken text must add a single error; otherwise a garage asking on
    // each pass would flood the log.
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(db.isInstalledInCar(2, it.spoiler(2, 3).itemID));
    EXPECT_EQ(errors(), 1);

    // A readable text ends the unreadable state at once. Deleting the key is a change too and must
    // not leave the previous answer standing.
    Prefs::setString(Database::INSTALLED_PARTS, EncodeDecode::ObjectToString(std::vector<GameItem>{turbo}));
    EXPECT_TRUE(db.isInstalledInCar(2, turbo.itemID));
    Prefs::deleteKey(Database::INSTALLED_PARTS);
    EXPECT_FALSE(db.isInstalledInCar(2, turbo.itemID));
}

TEST_F(DatabaseTest, UnlockedItemsGrowInOrderAndRefuseRepeats) {
    // The same spoiler for cars 0 and 1 has the itemIDs 1020 and 1021, so both are accepted.
    EXPECT_TRUE(db.addToListOfUnlockedItems(it.spoiler(0, 2)));
    EXPECT_TRUE(db.addToListOfUnlockedItems(it.spoiler(1, 2)));  // same kind, other car
    EXPECT_TRUE(db.addToListOfUnlockedItems(it.decal(0, 0)));
    GameItem renamed = it.spoiler(0, 2);
    renamed.itemName = "other";  // the itemID alone names the item
    EXPECT_FALSE(db.addToListOfUnlockedItems(renamed));
    EXPECT_EQ(ids(db.getListOfUnlockedItems()), (std::vector<std::string>{"1020", "1021", "0000"}));
    EXPECT_EQ(db.getListOfUnlockedItems()[0], it.spoiler(0, 2));
}

TEST_F(DatabaseTest, EveryCatalogueRecordOfEveryCarRoundTripsThroughTheStore) {
    std::vector<GameItem> all;
    for (int car = 0; car <= 10; ++car)
        for (const GameItem& g : it.getAllItems(car)) all.push_back(g);
    // Each add must succeed, so this also proves that no two records of the eleven cars share an
    // itemID; a shared one would be refused as a repeat.
    for (const GameItem& g : all) ASSERT_TRUE(db.addToListOfUnlockedItems(g)) << g.itemID;
    // Read through a new Database, in the order of adding.
    EXPECT_EQ(Database().getListOfUnlockedItems(), all);
}

struct OwnershipCase {
    const char* what;
    std::vector<CarObject> stored;
    std::vector<int> owned;
    int warnings;
};

TEST_F(DatabaseTest, OwnershipFollowsTheStoredEntriesInOrder) {
    // Entries are applied from first to last: true 4, true 7, false 4 switches car 4 on and then
    // off again, leaving car 7. Car 0 is owned whatever the list says. Each ignored entry costs
    // one warning, so 11 and -1 make two.
    const OwnershipCase cases[] = {
        {"two cars unlocked", {{true, 1}, {true, 2}}, {0, 1, 2}, 0},
        {"car 0 refused by the list is still owned", {{false, 0}, {true, 5}}, {0, 5}, 0},
        {"a later entry overrides an earlier one", {{true, 4}, {true, 7}, {false, 4}}, {0, 7}, 0},
        {"and back again", {{false, 4}, {true, 4}}, {0, 4}, 0},
        {"entries outside 0..10 are ignored", {{true, 11}, {true, -1}, {true, 10}}, {0, 10}, 2},
        {"an empty list", {}, {0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each row so that the warning count starts from zero.
        engine::Log::clearCaptured();
        storeCars(c.stored);
        const auto flags = db.IsOwnerArray();
        for (int car = 0; car <= 10; ++car) {
            const bool expected = std::find(c.owned.begin(), c.owned.end(), car) != c.owned.end();
            EXPECT_EQ(flags[car], expected) << car;
            EXPECT_EQ(db.IsOwnerOfCar(car), expected) << car;
        }
        // A question about a car outside 0..10 is answered with no and adds no warning; the count
        // below has room only for bad stored entries.
        EXPECT_FALSE(db.IsOwnerOfCar(11));
        EXPECT_FALSE(db.IsOwnerOfCar(-1));
        EXPECT_EQ(warnings(), c.warnings);  // once per stored text, however often it is read
    }
}

TEST_F(DatabaseTest, AddCarUnlocksOnceAndRefusesCarsOutsideTheGame) {
    EXPECT_TRUE(db.AddCar(3));
    EXPECT_FALSE(db.AddCar(3));
    EXPECT_TRUE(db.AddCar(1));
    // The stored order is the order of adding, and the refused second AddCar(3) has left no extra
    // entry.
    EXPECT_EQ(EncodeDecode::StringToObject(Prefs::getString(Database::CAR_OWNERSHIP),
                                           std::vector<CarObject>{}),
              (std::vector<CarObject>{{true, 3}, {true, 1}}));
    const std::string before = Prefs::getString(Database::CAR_OWNERSHIP);
    // 11 and -1 are the nearest numbers outside 0..10. Each is refused with one error, and the
    // stored text must stay as it was.
    for (int car : {11, -1, 1000}) {
        engine::Log::clearCaptured();
        EXPECT_FALSE(db.AddCar(car)) << car;
        EXPECT_EQ(errors(), 1) << car;
    }
    EXPECT_EQ(Prefs::getString(Database::CAR_OWNERSHIP), before);
    // A car switched off by a later entry can be unlocked again.
    storeCars({{true, 4}, {false, 4}});
    // The last entry for car 4 switches it off, so AddCar must go by ownership and not by whether
    // some entry for the car exists.
    EXPECT_TRUE(db.AddCar(4));
    EXPECT_TRUE(db.IsOwnerOfCar(4));
}

TEST_F(DatabaseTest, TheFirstCarOverTheLineOwnsTheWinnerRecord) {
    struct Case {
        const char* what;
        // Pointers to member functions, so that the order of the calls is part of the table.
        std::vector<void (Database::*)()> calls;
        const char* winner;
    };
    // The first claim stands until ResetirajWinner: in the first row the player's later call
    // changes nothing, while in the third the reset opens the record again.
    const Case cases[] = {
        {"opponent then player", {&Database::OponentGotToFinish, &Database::PlayerGotToFinish}, "OPONENT"},
        {"player then opponent", {&Database::PlayerGotToFinish, &Database::OponentGotToFinish}, "PLAYER"},
        {"claim after reset",
         {&Database::OponentGotToFinish, &Database::ResetirajWinner, &Database::PlayerGotToFinish},
         "PLAYER"},
        {"reset alone", {&Database::PlayerGotToFinish, &Database::ResetirajWinner}, "NOONE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one store; without this the OPONENT of the first row would block the
        // player's claim in the second.
        db.ResetirajWinner();
        for (auto call : c.calls) (db.*call)();
        EXPECT_EQ(Database().GetWinner(), c.winner);
    }
}

TEST_F(DatabaseTest, FlagsReadByTheirOwnRules) {
    struct Case {
        const char* key;
        int stored;
        // This type has no parameter, which selects the reading overload where a flag also has a
        // writing one that takes a bool.
        bool (Database::*read)() const;
        bool expected;
    };
    // The rules differ on odd values: a stored 2 or -1 is off for FPS_ON, which wants exactly 1,
    // but on for TARGET_FR. Giving both one common reader would break one of them.
    const Case cases[] = {
        {"FPS_ON", 1, &Database::framesPerSecondON, true},
        {"FPS_ON", 2, &Database::framesPerSecondON, false},
        {"FPS_ON", -1, &Database::framesPerSecondON, false},
        {"TARGET_FR", 0, &Database::tragetFramerateON, false},
        {"TARGET_FR", 2, &Database::tragetFramerateON, true},
        {"TARGET_FR", -1, &Database::tragetFramerateON, true},
        {"FINISHED_GAME", 0, &Database::FinishedGame, false},
        {"FINISHED_GAME", 1, &Database::FinishedGame, true},
        {"FINISHED_GAME", 7, &Database::FinishedGame, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        Prefs::setInt(c.key, c.stored);
        EXPECT_EQ((db.*c.read)(), c.expected);
    }
}

TEST_F(DatabaseTest, FlagWritesAndTheChosenCar) {
    // Writing false does nothing: it neither creates the key here nor clears the flag after true.
    db.FinishedGame(false);
    EXPECT_FALSE(Prefs::hasKey(Database::FINISHED_GAME));
    db.FinishedGame(true);
    db.FinishedGame(false);  // never cleared
    EXPECT_TRUE(db.FinishedGame());
    EXPECT_EQ(Prefs::getInt(Database::FINISHED_GAME), 1);

    db.framesPerSecondON(true);
    // The fallback -1 separates a stored 0 from a missing key.
    EXPECT_EQ(Prefs::getInt(Database::FPS_ON, -1), 1);
    db.framesPerSecondON(false);
    EXPECT_EQ(Prefs::getInt(Database::FPS_ON, -1), 0);

    for (int car : {7, 0, 10, 42, -3}) {  // no range check on the chosen car
        db.playerCar(car);
        // Read by a new Database, so the number must have come from the store.
        EXPECT_EQ(Database().playerCar(), car);
    }
}

TEST_F(DatabaseTest, FactoryColoursAndAssetTables) {
    // Eight colours, starting again at car 8, so car 12 is orange. The table has 13 entries
    // although the cars run from 0 to 10. Gray is both the entry of car 5 and the answer outside
    // the table.
    const Color expected[] = {Database::white,  Database::black, Database::red,   Database::yellow,
                              Database::orange, Database::gray,  Database::blue,  Database::green,
                              Database::white,  Database::black, Database::red,   Database::yellow,
                              Database::orange};
    for (int car = 0; car < 13; ++car) EXPECT_EQ(db.DefaultCarColor(car), expected[car]) << car;
    for (int car : {-1, 13, 100}) EXPECT_EQ(db.DefaultCarColor(car), Database::gray) << car;

    EXPECT_EQ(db.autoModelFileName(0), "ASTON/ruvozar_VELTRA");
    EXPECT_EQ(db.autoModelFileName(6), "BMWZ4GT/Z4_FBX");
    EXPECT_EQ(db.autoModelFileName(10), "hotrod/hotrod_fbx");
    EXPECT_EQ(db.decalFileName(0), "DECALS/DECAL0");
    EXPECT_EQ(db.decalFileName(9), "DECALS/DECAL9");
    EXPECT_EQ(errors(), 0);
    // The tables differ in length: index 10 is the last model but already one past the last decal.
    // A bad index gives an empty name and one error, hence four in all.
    for (int i : {-1, 11}) EXPECT_EQ(db.autoModelFileName(i), "") << i;
    for (int i : {-1, 10}) EXPECT_EQ(db.decalFileName(i), "") << i;
    EXPECT_EQ(errors(), 4);

    EXPECT_EQ(db.levelTunel(), "TUNEL");
    EXPECT_EQ(db.levelCity(), "CITY");
    EXPECT_EQ(db.levelKanal(), "CANAL");
    EXPECT_EQ(Database::KANAL, "CANAL");
}

// --- stored lists that cannot be read ---------------------------------------------------

TEST_F(DatabaseTest, AnUnreadableListReadsAsEmptyWithOneErrorNamingTheKey) {
    struct Case {
        const std::string* key;
        std::string text;
    };
    // Four ways to be unreadable: a cut document, text that is no XML, a whole list of the other
    // type, and two whole lists in a row. The last must not pass as its first list.
    const Case cases[] = {
        {&Database::INSTALLED_PARTS, "<ArrayOfGameItem><GameItem>"},
        {&Database::LIST_UNLOCKED_ITEMS, "garbage"},
        {&Database::CAR_OWNERSHIP, EncodeDecode::ObjectToString(std::vector<GameItem>{})},
        {&Database::CAR_OWNERSHIP, EncodeDecode::ObjectToString(std::vector<CarObject>{{true, 2}}) +
                                       EncodeDecode::ObjectToString(std::vector<CarObject>{{true, 3}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.key);
        engine::Log::clearCaptured();
        Prefs::setString(*c.key, c.text);
        // Each of these two checks bites only in the row of its own key, but the list is read in
        // every row because the call stands left of the ||. The single error counted below
        // therefore also shows that reading the other, absent keys logs nothing.
        EXPECT_TRUE(db.getListOfInstalledParts().empty() || *c.key != Database::INSTALLED_PARTS);
        EXPECT_TRUE(db.getListOfUnlockedItems().empty() || *c.key != Database::LIST_UNLOCKED_ITEMS);
        // With the ownership text unreadable, the answer falls back to car 0 alone.
        const auto owned = db.IsOwnerArray();
        EXPECT_TRUE(owned[0]);
        for (int car = 1; car <= 10; ++car) EXPECT_FALSE(owned[car]);
        EXPECT_EQ(errors(), 1);
        EXPECT_EQ(engine::Log::countContaining(*c.key), 1);
        // Reading never touches the text.
        EXPECT_EQ(Prefs::getString(*c.key), c.text);
        // Leaves the next row with only its own key in the store.
        Prefs::deleteKey(*c.key);
    }
}

// One way of changing a list, run over a broken text; change returns whether the new entry was
// accepted.
struct UnreadableWrite {
    const char* what;
    const std::string* key;
    std::function<bool(Database&)> change;
    std::size_t entriesAfter;
};

TEST_F(DatabaseTest, TheFirstWriteOverAnUnreadableListKeepsItsTextAside) {
    const Items items;
    const UnreadableWrite cases[] = {
        {"install", &Database::INSTALLED_PARTS,
         [&](Database& d) { return d.installAPartInCar(1, items.decal(1, 2)); }, 1},
        {"unlock", &Database::LIST_UNLOCKED_ITEMS,
         [&](Database& d) { return d.addToListOfUnlockedItems(items.decal(1, 2)); }, 1},
        {"add car", &Database::CAR_OWNERSHIP, [](Database& d) { return d.AddCar(6); }, 1},
    };
    // A cut text, and a second whole list after the first (of the key's own type), which
    // would otherwise read as the first list alone and lose the second on this write.
    const std::string cut = "<?xml version=\"1.0\"?>\n<ArrayOfGameItem><GameItem><itemID>00";
    const std::string twoItemLists =
        EncodeDecode::ObjectToString(std::vector<GameItem>{items.decal(1, 5)}) + "\n" +
        EncodeDecode::ObjectToString(std::vector<GameItem>{items.decal(1, 6)});
    const std::string twoCarLists =
        EncodeDecode::ObjectToString(std::vector<CarObject>{{true, 3}}) +
        EncodeDecode::ObjectToString(std::vector<CarObject>{{true, 4}});
    // Each key is tried with both texts. The cut text starts an item list, so under the ownership
    // key it is of the wrong type as well.
    for (const auto& c : cases)
    for (const bool secondRoot : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (secondRoot ? ", second root" : ", cut"));
        const std::string broken =
            !secondRoot ? cut : *c.key == Database::CAR_OWNERSHIP ? twoCarLists : twoItemLists;
        Prefs::setString(*c.key, broken);
        // Each key comes round twice. With the first text still set aside, the second would go
        // under a numbered key and the check below would read the old one.
        Prefs::deleteKey(*c.key + "_UNREADABLE");
        engine::Log::clearCaptured();
        EXPECT_TRUE(c.change(db));
        EXPECT_EQ(Prefs::getString(*c.key + "_UNREADABLE"), broken);
        // The key now holds a readable list with just the new entry.
        const std::string now = Prefs::getString(*c.key);
        // Only the vector of the key's own type is filled and the other stays empty, so the sum of
        // the two sizes is the number of stored entries.
        std::vector<GameItem> items;
        std::vector<CarObject> cars;
        if (*c.key == Database::CAR_OWNERSHIP)
            ASSERT_TRUE(EncodeDecode::TryStringToObject(now, cars));
        else
            ASSERT_TRUE(EncodeDecode::TryStringToObject(now, items));
        EXPECT_EQ(items.size() + cars.size(), c.entriesAfter);
        // The log line must name the key the old text was moved to, and appear once.
        EXPECT_EQ(engine::Log::countContaining(*c.key + "_UNREADABLE"), 1);
    }
}

TEST_F(DatabaseTest, ALaterUnreadableTextDoesNotOverwriteAnEarlierOneKeptAside) {
    Prefs::setString(Database::LIST_UNLOCKED_ITEMS, "first broken text");
    ASSERT_TRUE(db.addToListOfUnlockedItems(it.decal(0, 0)));
    // Replaces the list that the first add has just started, so the entry 0000 is gone and only
    // 0010 is left at the end.
    Prefs::setString(Database::LIST_UNLOCKED_ITEMS, "second broken text");
    ASSERT_TRUE(db.addToListOfUnlockedItems(it.decal(0, 1)));
    EXPECT_EQ(Prefs::getString("LIST_UNLOCKED_ITEMS_UNREADABLE"), "first broken text");
    // The plain name is taken, so the second text goes under _2 and both broken texts survive.
    EXPECT_EQ(Prefs::getString("LIST_UNLOCKED_ITEMS_UNREADABLE_2"), "second broken text");
    EXPECT_EQ(ids(db.getListOfUnlockedItems()), std::vector<std::string>{"0010"});
}

TEST_F(DatabaseTest, AnUnreadableTextIsReportedOnceUntilItChanges) {
    Prefs::setString(Database::INSTALLED_PARTS, "broken one");
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(db.getListOfInstalledParts(i).empty());
    EXPECT_EQ(errors(), 1);
    Prefs::setString(Database::INSTALLED_PARTS, "broken two");
    // Each round asks a new Database, yet there is only one more error, so the memory of what was
    // reported cannot sit in the object.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Database().getListOfInstalledParts().empty());
    EXPECT_EQ(errors(), 2);
    EXPECT_EQ(engine::Log::countContaining("INSTALLED_PARTS"), 2);
}

TEST_F(DatabaseTest, ARefusedChangeOverAnUnreadableListWritesNothing) {
    // Car 0 is always owned, so nothing is written and the text stays as it is.
    Prefs::setString(Database::CAR_OWNERSHIP, "broken");
    // The refusal has to come before the broken text is set aside; in the other order a call that
    // changes nothing would still alter the store.
    EXPECT_FALSE(db.AddCar(0));
    EXPECT_FALSE(Prefs::hasKey("CAR_OWNERSHIP_UNREADABLE"));
    EXPECT_EQ(Prefs::getString(Database::CAR_OWNERSHIP), "broken");
}

}  // namespace
