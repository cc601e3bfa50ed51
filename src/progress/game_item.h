#pragma once
// The records of the player's progress: one catalogue item of one car (`GameItem`) and one
// entry of the car-ownership list (`CarObject`). Both are plain values; the field order is
// also the element order of the stored list documents.
#include <string>

#include "progress/color.h"

struct GameItem {
    // Kind prefix (three characters) followed by the car id in decimal: "0034", "00310".
    // Two records are the same item exactly when their itemIDs are equal.
    std::string itemID;
    int autoID = 0;              // car 0..10 the item belongs to
    std::string itemName;        // "DECAL3", "SPOILER0", "red", "TURBO", "engine"
    Color color;                 // paint of a colour item; 0,0,0,0 for the other kinds
    float performanceGain = 0;   // horsepower added while installed
    std::string type;            // "decal", "spoiler", "color", "parts" or "engine"
    bool installed = false;      // never set; kept for the stored documents
    int decal_ID = 0;            // decal number for a decal, else 0
    int spoiler_ID = 0;          // spoiler number for a spoiler, else 0
    bool multipleType = false;   // true only for performance parts: any number per car

    bool operator==(const GameItem&) const = default;
};

struct CarObject {
    bool owned = false;
    int carID = 0;

    bool operator==(const CarObject&) const = default;
};
