// The item catalogue: identities, list order, the fields of each kind, and indices outside
// the tables.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "progress/database.h"
#include "progress/items.h"

namespace {

using Builder = GameItem (Items::*)(int, int) const;

// One row for the builder test: the builder to call, the car and index to pass, and the texts the
// record must then carry. The expected ids are written out in full, so the test does not repeat
// the rule it checks.
struct IdCase {
    const char* what;
    // Every builder takes (car, index) and is const, so one member pointer type fits all the rows.
    Builder build;
    int car, index;
    const char* itemID;
    const char* itemName;
    const char* type;
};

// An id is a three-digit prefix followed by the car id. The prefix is the kind's digit (0 decal, 1
// spoiler, 2 colour, 3 part, 4 engine) and the index in two digits. Engine 10 of car 10 is "410" +
// "10" = "41010"; decal 3 of car 4 is "003" + "4" = "0034". The car id is not padded.
const IdCase kIdCases[] = {
    {"decal 0 of car 10", &Items::decal, 10, 0, "00010", "DECAL0", "decal"},
    {"decal 3 of car 4", &Items::decal, 4, 3, "0034", "DECAL3", "decal"},
    {"spoiler 6 of car 0", &Items::spoiler, 0, 6, "1060", "SPOILER6", "spoiler"},
    {"colour 5 of car 7", &Items::color, 7, 5, "2057", "red", "color"},
    {"part 3 of car 10", &Items::partsPerformance, 10, 3, "30310", "TURBO", "parts"},
    {"engine 10 of car 10", &Items::blower, 10, 10, "41010", "engine", "engine"},
    {"engine 0 of car 3", &Items::blower, 3, 0, "4003", "engine", "engine"},
    // The car id is not checked: it goes into the record as it is.
    {"decal 1 of car 12", &Items::decal, 12, 1, "00112", "DECAL1", "decal"},
    {"decal 1 of car -1", &Items::decal, -1, 1, "001-1", "DECAL1", "decal"},
};

TEST(Items, BuildersMakeTheItemIdFromThePrefixAndTheCarId) {
    const Items it;
    for (const auto& c : kIdCases) {
        SCOPED_TRACE(c.what);
        // The inner parentheses are needed: a call binds tighter than .*, so without them this
        // does not compile.
        const GameItem g = (it.*c.build)(c.car, c.index);
        EXPECT_EQ(g.itemID, c.itemID);
        EXPECT_EQ(g.itemName, c.itemName);
        EXPECT_EQ(g.type, c.type);
        EXPECT_EQ(g.autoID, c.car);
        EXPECT_FALSE(g.installed);
    }
}

struct PositionCase {
    int position;
    const char* itemName;
    const char* itemID;
    const char* type;
};

// The kinds follow each other without gaps: decals 0-7, spoilers 8-14, colours 15-22, parts 23-27,
// engine entries 28-38. The rows hold the first and last entry of each kind, so a table that grows
// or shrinks moves a border and fails here.
TEST(Items, AllItemsOfACarComeInCatalogueOrder) {
    const PositionCase cases[] = {
        {0, "DECAL0", "0003", "decal"},     {7, "DECAL7", "0073", "decal"},
        {8, "SPOILER0", "1003", "spoiler"}, {14, "SPOILER6", "1063", "spoiler"},
        {15, "black", "2003", "color"},     {16, "white", "2013", "color"},
        {22, "yellow", "2073", "color"},    {23, "INTERCOOLER", "3003", "parts"},
        {24, "CAMSHAFT", "3013", "parts"},  {25, "SHOCKS", "3023", "parts"},
        {26, "TURBO", "3033", "parts"},     {27, "TYRES", "3043", "parts"},
        {28, "engine", "4003", "engine"},   {38, "engine", "4103", "engine"},
    };
    const std::vector<GameItem> all = Items().getAllItems(3);
    // An ASSERT, because the rows below index up to 38 and a shorter list would be read past its
    // end.
    ASSERT_EQ(all.size(), 39u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        const GameItem& g = all[static_cast<std::size_t>(c.position)];
        EXPECT_EQ(g.itemName, c.itemName);
        EXPECT_EQ(g.itemID, c.itemID);
        EXPECT_EQ(g.type, c.type);
    }
}

TEST(Items, EveryPrefixAndNameOfTheCatalogue) {
    // Stored unlocked and installed items are matched by these texts: a changed prefix or
    // name would silently drop what the player has won. Car 3's ids are prefix + "3".
    const char* const prefixes[] = {
        "000", "001", "002", "003", "004", "005", "006", "007",         // decals
        "100", "101", "102", "103", "104", "105", "106",                // spoilers
        "200", "201", "202", "203", "204", "205", "206", "207",         // colours
        "300", "301", "302", "303", "304",                              // parts
        "400", "401", "402", "403", "404", "405", "406", "407", "408", "409", "410",  // engine
    };
    // The eleven engine entries share one name, so only the itemID tells them apart.
    const char* const names[] = {
        "DECAL0", "DECAL1", "DECAL2", "DECAL3", "DECAL4", "DECAL5", "DECAL6", "DECAL7",
        "SPOILER0", "SPOILER1", "SPOILER2", "SPOILER3", "SPOILER4", "SPOILER5", "SPOILER6",
        "black", "white", "orange", "blue", "green", "red", "gray", "yellow",
        "INTERCOOLER", "CAMSHAFT", "SHOCKS", "TURBO", "TYRES",
        "engine", "engine", "engine", "engine", "engine", "engine", "engine", "engine", "engine",
        "engine", "engine",
    };
    const std::vector<GameItem> all = Items().getAllItems(3);
    // The loop indexes both arrays up to all.size(), so the three lengths must agree before it
    // starts.
    ASSERT_EQ(all.size(), std::size(prefixes));
    ASSERT_EQ(all.size(), std::size(names));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        // At i = 38 this is "410" + "3" = "4103".
        EXPECT_EQ(all[i].itemID, std::string(prefixes[i]) + "3");
        EXPECT_EQ(all[i].itemName, names[i]);
    }
}

// The fixed prefix length keeps ids apart although the car id varies in length: decal 0 is "0001"
// for car 1 and "00010" for car 10.
TEST(Items, NoTwoItemsOfAnyCarsShareAnId) {
    const Items it;
    std::set<std::string> ids;
    for (int car = 0; car <= 10; ++car)
        for (const GameItem& g : it.getAllItems(car)) EXPECT_TRUE(ids.insert(g.itemID).second) << g.itemID;
    // 39 items for each of 11 cars make 429 ids. This also catches a list that comes back too
    // short, which the insert check alone would not notice.
    EXPECT_EQ(ids.size(), 39u * 11u);
}

// The values shared by all entries of one kind, and how many entries it has. Only parts set
// multipleType; only parts and engine entries have a gain.
struct KindCase {
    const char* type;
    int count;
    bool multipleType;
    float gain;
};

TEST(Items, EveryKindCarriesItsOwnFieldsAndZeroElsewhere) {
    const KindCase kinds[] = {
        {"decal", 8, false, 0}, {"spoiler", 7, false, 0}, {"color", 8, false, 0},
        {"parts", 5, true, 5},  {"engine", 11, false, 40},
    };
    const Color none{};
    for (int car : {0, 6, 10}) {
        const std::vector<GameItem> all = Items().getAllItems(car);
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(k.type) + " of car " + std::to_string(car));
            // Counts the entries within one kind, so it starts again for each. The third spoiler
            // is at position 10 of the list but must have spoiler_ID 2, and decal_ID 0.
            int index = 0;
            for (const GameItem& g : all) {
                if (g.type != k.type) continue;
                EXPECT_EQ(g.autoID, car);
                EXPECT_EQ(g.multipleType, k.multipleType);
                EXPECT_EQ(g.performanceGain, k.gain);
                EXPECT_FALSE(g.installed);
                // k.type is a const char*, and == between two of those would compare addresses;
                // the std::string makes it compare the text.
                EXPECT_EQ(g.decal_ID, k.type == std::string("decal") ? index : 0);
                EXPECT_EQ(g.spoiler_ID, k.type == std::string("spoiler") ? index : 0);
                // Colour entries carry their paint here, which the palette test below checks value
                // by value.
                if (k.type != std::string("color")) {
                    EXPECT_EQ(g.color, none);
                }
                ++index;
            }
            // Without this count a kind missing from the list would pass, because none of the
            // checks above would run for it.
            EXPECT_EQ(index, k.count);
        }
    }
}

TEST(Items, ColoursCarryThePaintPalette) {
    struct Row {
        const char* name;
        Color color;
    };
    // The single-precision values nearest to the decimals of the palette.
    const Row rows[] = {
        {"black", {0.1f, 0.1f, 0.1f, 1}}, {"white", {1, 1, 1, 1}},
        {"orange", {0.5f, 0.4f, 0, 1}},   {"blue", {0, 0.3f, 0.6f, 1}},
        {"green", {0, 0.3f, 0, 1}},       {"red", {0.3f, 0, 0, 1}},
        {"gray", {0.2f, 0.2f, 0.2f, 1}},  {"yellow", {0.6f, 0.6f, 0, 1}},
    };
    // Same order as rows: i picks the matching row, constant and catalogue colour, so the three
    // must be changed together.
    const Color constants[] = {Database::black, Database::white, Database::orange,
                               Database::blue,  Database::green, Database::red,
                               Database::gray,  Database::yellow};
    const Items it;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(rows[i].name);
        const GameItem g = it.color(2, i);
        EXPECT_EQ(g.itemName, rows[i].name);
        EXPECT_EQ(g.color, rows[i].color);
        EXPECT_EQ(constants[i], rows[i].color);
        EXPECT_EQ(g.decal_ID, 0);
        EXPECT_EQ(g.spoiler_ID, 0);
    }
}

TEST(Items, AnIndexOutsideATableLogsAnErrorAndGivesAnEmptyRecord) {
    struct Case {
        const char* what;
        Builder build;
        int index;
    };
    // Each kind is tried one past its last index, and decals and engine entries also below zero.
    // The smallest int is written as a subtraction because 2147483648 does not fit a 32-bit int.
    const Case cases[] = {
        {"decal 8", &Items::decal, 8},       {"decal -1", &Items::decal, -1},
        {"spoiler 7", &Items::spoiler, 7},   {"colour 8", &Items::color, 8},
        {"part 5", &Items::partsPerformance, 5}, {"engine 11", &Items::blower, 11},
        {"engine -2147483648", &Items::blower, -2147483647 - 1},
    };
    // Echo is switched off for the expected errors and on again at the end. An ASSERT in the loop
    // would return early and skip that, so the checks are EXPECTs.
    engine::Log::setEcho(false);
    const Items it;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the count below belongs to this call alone.
        engine::Log::clearCaptured();
        // The whole record is compared, so one that is filled in partly before the index is
        // rejected fails too.
        EXPECT_EQ((it.*c.build)(4, c.index), GameItem{});
        EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1);
    }
    engine::Log::setEcho(true);
}

}  // namespace
