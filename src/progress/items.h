#pragma once
// The item catalogue: what can be unlocked and installed on a car. Every car has the same
// 39 items (8 decals, 7 spoilers, 8 colours, 5 performance parts, 11 engine entries); the
// records of two cars differ only in autoID and itemID. Constant tables plus a factory
// that builds a fresh record on every request.
//
// The car id is not checked (any integer goes into autoID and the itemID tail). An index
// outside a kind's table logs an error and gives an empty record (every field at its zero
// value, itemID empty) instead of reading outside the table.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "progress/color.h"
#include "progress/game_item.h"

class Items {
public:
    // Kind 0: decals.
    static const std::array<std::string_view, 8> ITEMS_NAME_0;
    static const std::array<std::string_view, 8> itemID_0;
    static const std::array<float, 8> performanceGain_0;
    static const std::string_view itemType_0;
    static constexpr bool mult_type_0 = false;

    // Kind 1: spoilers.
    static const std::array<std::string_view, 7> ITEMS_NAME_1;
    static const std::array<std::string_view, 7> itemID_1;
    static const std::array<float, 7> performanceGain_1;
    static const std::string_view itemType_1;
    static constexpr bool mult_type_1 = false;

    // Kind 2: paint colours, black first, then white; boje_2 is the paint palette.
    static const std::array<std::string_view, 8> ITEMS_NAME_2;
    static const std::array<std::string_view, 8> itemID_2;
    static const std::array<float, 8> performanceGain_2;
    static const std::array<Color, 8> boje_2;
    static const std::string_view itemType_2;
    static constexpr bool mult_type_2 = false;

    // Kind 3: performance parts, any number per car.
    static const std::array<std::string_view, 5> ITEMS_NAME_3;
    static const std::array<std::string_view, 5> itemID_3;
    static const std::array<float, 5> performanceGain_3;
    static const std::string_view itemType_3;
    static constexpr bool mult_type_3 = true;

    // Kind 4: engine entries (the blower), prefixes "400".."410".
    static const std::array<std::string_view, 11> ITEMS_NAME_4;
    static const std::array<std::string_view, 11> itemID_4;
    static const std::array<float, 11> performanceGain_4;
    static const std::string_view itemType_4;
    static constexpr bool mult_type_4 = false;

    static constexpr int kItemsPerCar = 39;

    GameItem decal(int autoID, int decalID_carrigg) const;
    GameItem spoiler(int autoID, int spojlerID_carrigg) const;
    GameItem color(int autoID, int bojaID) const;
    GameItem partsPerformance(int autoID, int dioID) const;
    GameItem blower(int autoID, int dioID) const;

    // All 39 records of the car: decals 0..7 (positions 0..7), spoilers 0..6 (8..14),
    // colours 0..7 (15..22), performance parts 0..4 (23..27), engine entries 0..10 (28..38).
    std::vector<GameItem> getAllItems(int AutoID) const;
};
