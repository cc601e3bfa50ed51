/*
 * Builds catalogue records for one car out of constant tables, one group of tables for each of
 * five kinds: decals, spoilers, colours, performance parts and engines. Within a group the tables
 * are parallel, so one index selects the name, the ID prefix and the gain of the same item. Each
 * single-item builder hands its group to the shared helper, which checks the index and fills the
 * common fields, and then adds whatever is particular to its kind. The full listing calls those
 * builders for every index in turn. The methods are const and keep no state between calls.
 */
#include "progress/items.h"

#include <string>

#include "engine/core/log.h"
#include "progress/database.h"

const std::array<std::string_view, 8> Items::ITEMS_NAME_0 = {"DECAL0", "DECAL1", "DECAL2", "DECAL3",
                                                       "DECAL4", "DECAL5", "DECAL6", "DECAL7"};
// The first digit of a prefix tells the kind and the last two repeat the index. Prefixes must stay
// distinct across all five tables, since the car number appended to them says nothing about the
// kind. They also end up in stored itemIDs, so changing one stops older records from matching.
const std::array<std::string_view, 8> Items::itemID_0 = {"000", "001", "002", "003",
                                                    "004", "005", "006", "007"};
// Empty braces zero every element, so decals add no horsepower.
const std::array<float, 8> Items::performanceGain_0 = {};
const std::string_view Items::itemType_0 = "decal";

const std::array<std::string_view, 7> Items::ITEMS_NAME_1 = {"SPOILER0", "SPOILER1", "SPOILER2",
                                                       "SPOILER3", "SPOILER4", "SPOILER5",
                                                       "SPOILER6"};
const std::array<std::string_view, 7> Items::itemID_1 = {"100", "101", "102", "103",
                                                    "104", "105", "106"};
const std::array<float, 7> Items::performanceGain_1 = {};
const std::string_view Items::itemType_1 = "spoiler";

// The order must match the palette table below: index 5 is "red" here, "205" in the IDs and
// Database::red there.
const std::array<std::string_view, 8> Items::ITEMS_NAME_2 = {"black", "white", "orange", "blue",
                                                       "green", "red",   "gray",   "yellow"};
const std::array<std::string_view, 8> Items::itemID_2 = {"200", "201", "202", "203",
                                                    "204", "205", "206", "207"};
const std::array<float, 8> Items::performanceGain_2 = {};
// Filled from the palette constants so the catalogue and the store always agree.
const std::array<Color, 8> Items::boje_2 = {Database::black, Database::white, Database::orange,
                                            Database::blue,  Database::green, Database::red,
                                            Database::gray,  Database::yellow};
const std::string_view Items::itemType_2 = "color";

const std::array<std::string_view, 5> Items::ITEMS_NAME_3 = {"INTERCOOLER", "CAMSHAFT", "SHOCKS",
                                                       "TURBO", "TYRES"};
const std::array<std::string_view, 5> Items::itemID_3 = {"300", "301", "302", "303", "304"};
const std::array<float, 5> Items::performanceGain_3 = {5, 5, 5, 5, 5};
const std::string_view Items::itemType_3 = "parts";

// All engines share one name, so only the itemID and the car number tell them apart.
const std::array<std::string_view, 11> Items::ITEMS_NAME_4 = {"engine", "engine", "engine", "engine",
                                                        "engine", "engine", "engine", "engine",
                                                        "engine", "engine", "engine"};
const std::array<std::string_view, 11> Items::itemID_4 = {"400", "401", "402", "403", "404", "405",
                                                     "406", "407", "408", "409", "410"};
const std::array<float, 11> Items::performanceGain_4 = {40, 40, 40, 40, 40, 40,
                                                        40, 40, 40, 40, 40};
const std::string_view Items::itemType_4 = "engine";

namespace {

// The common part of every builder: the record of car `autoID` at `index` of one kind's
// tables, or an empty record (with an error line) when the index is outside them.
template <std::size_t N>
bool build(GameItem& item, int autoID, int index, const char* kind,
           const std::array<std::string_view, N>& names, const std::array<std::string_view, N>& ids,
           const std::array<float, N>& gains, std::string_view type, bool multiple) {
    // This check comes before any write, so a rejected index leaves the caller's item exactly as
    // it was. The shared N makes the three tables equal in length, so one check covers them all.
    if (index < 0 || index >= static_cast<int>(N)) {
        engine::Log::error("Items: " + std::string(kind) + " index " + std::to_string(index) +
                           " is outside 0.." + std::to_string(N - 1));
        return false;
    }
    const auto i = static_cast<std::size_t>(index);
    item.autoID = autoID;
    item.itemName = std::string(names[i]);
    // The prefix has a fixed three characters, so the car number can vary in length without
    // ambiguity: part 3 of car 10 gives "303" + "10" = "30310".
    item.itemID = std::string(ids[i]) + std::to_string(autoID);
    item.type = std::string(type);
    item.multipleType = multiple;
    item.performanceGain = gains[i];
    return true;
}

}  // namespace

// A rejected decal number yields a default record, recognisable by its empty itemID.
GameItem Items::decal(int autoID, int decalID_carrigg) const {
    GameItem item;
    if (build(item, autoID, decalID_carrigg, "decal", ITEMS_NAME_0, itemID_0, performanceGain_0,
              itemType_0, mult_type_0))
        item.decal_ID = decalID_carrigg;
    return item;
}

GameItem Items::spoiler(int autoID, int spojlerID_carrigg) const {
    GameItem item;
    if (build(item, autoID, spojlerID_carrigg, "spoiler", ITEMS_NAME_1, itemID_1,
              performanceGain_1, itemType_1, mult_type_1))
        item.spoiler_ID = spojlerID_carrigg;
    return item;
}

// The palette is read only after the helper has accepted bojaID, which keeps that lookup in bounds
// too.
GameItem Items::color(int autoID, int bojaID) const {
    GameItem item;
    if (build(item, autoID, bojaID, "colour", ITEMS_NAME_2, itemID_2, performanceGain_2,
              itemType_2, mult_type_2))
        item.color = boje_2[static_cast<std::size_t>(bojaID)];
    return item;
}

GameItem Items::partsPerformance(int autoID, int dioID) const {
    GameItem item;
    // The result can be ignored because no field is left to add; on failure the item is still the
    // default one.
    build(item, autoID, dioID, "performance part", ITEMS_NAME_3, itemID_3, performanceGain_3,
          itemType_3, mult_type_3);
    return item;
}

GameItem Items::blower(int autoID, int dioID) const {
    GameItem item;
    build(item, autoID, dioID, "engine", ITEMS_NAME_4, itemID_4, performanceGain_4, itemType_4,
          mult_type_4);
    return item;
}

// The order is fixed by kind and then index: decals at 0 to 7, spoilers 8 to 14, colours 15 to 22,
// parts 23 to 27 and engines 28 to 38.
std::vector<GameItem> Items::getAllItems(int AutoID) const {
    std::vector<GameItem> all;
    // This only sets capacity up front; the number of records comes from the table sizes in the
    // loops.
    all.reserve(kItemsPerCar);
    for (int i = 0; i < static_cast<int>(ITEMS_NAME_0.size()); ++i) all.push_back(decal(AutoID, i));
    for (int i = 0; i < static_cast<int>(ITEMS_NAME_1.size()); ++i) all.push_back(spoiler(AutoID, i));
    for (int i = 0; i < static_cast<int>(ITEMS_NAME_2.size()); ++i) all.push_back(color(AutoID, i));
    for (int i = 0; i < static_cast<int>(ITEMS_NAME_3.size()); ++i)
        all.push_back(partsPerformance(AutoID, i));
    for (int i = 0; i < static_cast<int>(ITEMS_NAME_4.size()); ++i) all.push_back(blower(AutoID, i));
    return all;
}
