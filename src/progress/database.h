#pragma once
// The player's progress over the preference store: installed items, unlocked items, owned
// cars, the chosen car, the winner record of the last race and a few flags. Nothing is kept
// in memory: every query reads the store afresh and every change is written at once, so any
// number of Database objects may exist side by side. The three lists are stored as XML
// documents (progress/encode_decode.h).
//
// A stored list that does not decode reads as an empty list, with one error line naming its
// key. Before a change would overwrite such a text it is kept under "<KEY>_UNREADABLE" (or
// "<KEY>_UNREADABLE_2", ... when that is taken), so the player's data is never lost.
//
// Also holds the per-car asset tables (model paths, decal materials, factory colours), the
// paint palette and the scene names of the three tracks.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "progress/color.h"
#include "progress/game_item.h"

class Database {
public:
    static constexpr int kCarCount = 11;

    // Preference keys.
    static inline const std::string INSTALLED_PARTS = "INSTALLED_PARTS";
    static inline const std::string LIST_UNLOCKED_ITEMS = "LIST_UNLOCKED_ITEMS";
    static inline const std::string CAR_OWNERSHIP = "CAR_OWNERSHIP";
    static inline const std::string PLAYER_CAR = "PLAYER_CAR";
    static inline const std::string WINNER = "WINNER";
    static inline const std::string FINISHED_GAME = "FINISHED_GAME";
    static inline const std::string FPS_ON = "FPS_ON";
    static inline const std::string TARGET_FR = "TARGET_FR";

    // Values of the winner record.
    static inline const std::string NOONE = "NOONE";
    static inline const std::string PLAYER = "PLAYER";
    static inline const std::string OPONENT = "OPONENT";

    // Track scenes.
    static inline const std::string TUNEL = "TUNEL";
    static inline const std::string CITY = "CITY";
    static inline const std::string KANAL = "CANAL";

    // The paint palette.
    static constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Color black{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color orange{0.5f, 0.4f, 0.0f, 1.0f};
    static constexpr Color blue{0.0f, 0.3f, 0.6f, 1.0f};
    static constexpr Color green{0.0f, 0.3f, 0.0f, 1.0f};
    static constexpr Color red{0.3f, 0.0f, 0.0f, 1.0f};
    static constexpr Color gray{0.2f, 0.2f, 0.2f, 1.0f};
    static constexpr Color yellow{0.6f, 0.6f, 0.0f, 1.0f};

    // Model resource path by car id, decal material path by decal number.
    static const std::array<std::string_view, 11> autoModelFile;
    static const std::array<std::string_view, 10> decalFile;
    // Highest decal and spoiler numbers the car accepts when it clamps a request.
    static constexpr int decalCount = 8;
    static constexpr int spoilerCount = 6;

    // --- installed items ---
    std::vector<GameItem> getListOfInstalledParts() const;  // all cars, stored order
    std::vector<GameItem> getListOfInstalledParts(int carID) const;
    // Whether the car carries the item: the installed list read afresh, without allocating
    // when its text is the one read last time.
    bool isInstalledInCar(int carID, const std::string& itemID) const;
    // False (warning "Alredy contains this item") when any car has an item of that itemID;
    // else stored, in place of the car's item of its type unless that type allows several.
    bool installAPartInCar(int carID, const GameItem& gItem);

    // --- unlocked items ---
    std::vector<GameItem> getListOfUnlockedItems() const;  // in the order unlocked
    bool addToListOfUnlockedItems(const GameItem& gi);      // false when already unlocked

    // --- cars ---
    std::array<bool, 11> IsOwnerArray() const;  // index = car id; car 0 always owned
    bool IsOwnerOfCar(int carID) const;         // false outside 0..10
    bool AddCar(int carID);                     // false when owned or outside 0..10

    // --- winner record: "NOONE", "PLAYER" or "OPONENT" ---
    std::string GetWinner() const;
    void PlayerGotToFinish();   // claims the race only while the record is "NOONE"
    void OponentGotToFinish();  // likewise for the opponent
    void ResetirajWinner();

    // --- flags ---
    int playerCar() const;
    void playerCar(int i);
    bool FinishedGame() const;
    void FinishedGame(bool yesNo);  // sets the flag once; false does nothing
    bool framesPerSecondON() const;
    void framesPerSecondON(bool b);
    bool tragetFramerateON() const;

    // --- tables ---
    Color DefaultCarColor(int autoID) const;
    // The table entry, or "" with an error line for an index outside the table.
    std::string autoModelFileName(int autoID) const;
    std::string decalFileName(int decalID) const;
    std::string levelTunel() const { return TUNEL; }
    std::string levelCity() const { return CITY; }
    std::string levelKanal() const { return KANAL; }
};
