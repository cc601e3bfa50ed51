#include "progress/database.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "progress/race_reward.h"
#include "progress/encode_decode.h"

using engine::Log;
using engine::Prefs;

// Stored car ids index this table, so a changed order would give cars the player already owns
// another model.
const std::array<std::string_view, 11> Database::autoModelFile = {
    "ASTON/ruvozar_VELTRA", "VIPER/viper_fbx",    "CORVETTE/corvette_fbx", "HOLDEN/holden_fbx",
    "SLS/sls_fbx",          "CITROEN/CITROEN",    "BMWZ4GT/Z4_FBX",        "FERRARI/ferrari_fbx",
    "SUBARUGT/subaru_fbx",  "HONDA/honda_fbx",    "hotrod/hotrod_fbx"};

const std::array<std::string_view, 10> Database::decalFile = {
    "DECALS/DECAL0", "DECALS/DECAL1", "DECALS/DECAL2", "DECALS/DECAL3", "DECALS/DECAL4",
    "DECALS/DECAL5", "DECALS/DECAL6", "DECALS/DECAL7", "DECALS/DECAL8", "DECALS/DECAL9"};

namespace {

// One stored list as read: the decoded entries, the raw text, and whether that text was
// there but did not decode.
template <class T>
struct StoredList {
    std::vector<T> list;
    // Empty when nothing is stored; an empty text is never marked unreadable.
    std::string raw;
    bool unreadable = false;
};

// Screens read the lists on every frame; a bad stored text is reported once per store, key
// and text, not on every read. Only the report is remembered, never the progress.
bool firstReport(const std::string& what, const std::string& raw) {
    static std::map<std::string, std::string> reported;
    const engine::PrefStore* store = Prefs::store();
    // The newline separates path and key. Only the latest text is remembered for each pair, so
    // texts A, B, A are reported three times, but A, A only once.
    std::string& last = reported[(store ? store->path() : std::string()) + '\n' + what];
    if (last == raw) return false;
    last = raw;
    return true;
}

template <class T>
StoredList<T> decodeList(const std::string& key, std::string raw) {
    StoredList<T> stored;
    stored.raw = std::move(raw);
    // A list never saved is a valid empty one: no error is logged and nothing needs keeping.
    if (stored.raw.empty()) return stored;
    std::string error;
    if (!EncodeDecode::TryStringToObject(stored.raw, stored.list, &error)) {
        if (firstReport(key, stored.raw))
            Log::error("Database: the list under " + key + " cannot be read (" + error +
                       "); taken as empty");
        // Set on every failed read, including those no longer logged, because writeList relies on
        // it to keep the text.
        stored.unreadable = true;
    }
    return stored;
}

template <class T>
StoredList<T> readList(const std::string& key) {
    return decodeList<T>(key, Prefs::getString(key, ""));
}

// Keeps an unreadable text before it is overwritten: under KEY_UNREADABLE, or the first
// free KEY_UNREADABLE_<n> when an earlier, different text already sits there.
void keepUnreadable(const std::string& key, const std::string& raw) {
    const std::string base = key + "_UNREADABLE";
    // If the base name holds text A and text B arrives, n = 1 is taken by a different text and B
    // goes under the _2 name. The loop ends at the first free name or at an equal text.
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? base : base + "_" + std::to_string(n);
        if (Prefs::hasKey(name)) {
            if (Prefs::getString(name, "") == raw) return;  // kept already
            continue;
        }
        Prefs::setString(name, raw);
        Log::warning("Database: the unreadable text of " + key + " is kept under " + name);
        return;
    }
}

template <class T>
void writeList(const std::string& key, const StoredList<T>& before, const std::vector<T>& list) {
    engine::PrefTransaction change;  // the kept text and the new list together
    // Must come before the write below, which replaces the only other copy of the text.
    if (before.unreadable) keepUnreadable(key, before.raw);
    Prefs::setString(key, EncodeDecode::ObjectToString(list));
}

// Checked before an id is cast to an unsigned index, where -1 would become a huge number.
bool inCarRange(int carID) { return carID >= 0 && carID < Database::kCarCount; }

std::array<bool, 11> ownershipFlags(const StoredList<CarObject>& stored) {
    std::array<bool, 11> flags{};
    flags[0] = true;
    // Holds -1 for not asked, then 0 or 1. The answer is stored because a second call to
    // firstReport with the same text returns false, and then only the first of several stray
    // entries would be logged.
    int report = -1;  // asked on the first stray entry: is this text new?
    for (const CarObject& entry : stored.list) {
        if (inCarRange(entry.carID)) {
            // The last entry for a car wins: owned followed by not owned reads as not owned. Cars
            // without an entry stay false.
            flags[static_cast<std::size_t>(entry.carID)] = entry.owned;
        } else {
            if (report < 0) report = firstReport(Database::CAR_OWNERSHIP + " range", stored.raw);
            if (report == 1)
                Log::warning("Database: ownership entry for car " + std::to_string(entry.carID) +
                             " is outside 0..10 and ignored");
        }
    }
    flags[0] = true;  // car 0 is always owned, whatever the list says
    return flags;
}

}  // namespace

// --- installed items --------------------------------------------------------------------

std::vector<GameItem> Database::getListOfInstalledParts() const {
    return readList<GameItem>(INSTALLED_PARTS).list;
}

std::vector<GameItem> Database::getListOfInstalledParts(int carID) const {
    std::vector<GameItem> all = getListOfInstalledParts();
    std::erase_if(all, [carID](const GameItem& g) { return g.autoID != carID; });
    return all;
}

bool Database::isInstalledInCar(int carID, const std::string& itemID) const {
    // The store is read on every call, like every list; only decoding a text that was decoded
    // last time is skipped, so a screen can ask on every pass without allocating.
    static thread_local std::string raw, decodedRaw;
    // What the last call on this thread decoded. Since the text itself is compared, a write or a
    // change of store needs no separate reset.
    static thread_local std::vector<GameItem> decoded;
    static thread_local bool decodedOk = false;
    Prefs::readString(INSTALLED_PARTS, raw);
    // A text that failed to decode is tried again on each call, since decodedOk stays false.
    if (!decodedOk || raw != decodedRaw) {
        StoredList<GameItem> stored = decodeList<GameItem>(INSTALLED_PARTS, raw);
        decodedOk = !stored.unreadable;
        decoded = std::move(stored.list);
        decodedRaw = raw;
    }
    return std::any_of(decoded.begin(), decoded.end(),
                       [&](const GameItem& g) { return g.autoID == carID && g.itemID == itemID; });
}

bool Database::installAPartInCar(int carID, const GameItem& gItem) {
    const StoredList<GameItem> stored = readList<GameItem>(INSTALLED_PARTS);
    std::vector<GameItem> list = stored.list;
    // Tested before anything is removed, so a refused item leaves the installed one of its kind in
    // place.
    if (std::any_of(list.begin(), list.end(),
                    [&](const GameItem& g) { return g.itemID == gItem.itemID; })) {
        Log::warning("Alredy contains this item");
        return false;
    }
    // A car carries one item of each single kind: the new one replaces the old.
    if (!gItem.multipleType) {
        // Only this car's items of the same type go; those of other cars stay.
        std::erase_if(list, [&](const GameItem& g) {
            return g.type == gItem.type && g.autoID == carID;
        });
    }
    // The item keeps its own autoID, while carID only selects what is replaced. The two must be
    // equal, or isInstalledInCar will not find the item under carID.
    list.push_back(gItem);
    writeList(INSTALLED_PARTS, stored, list);
    return true;
}

// --- unlocked items ---------------------------------------------------------------------

std::vector<GameItem> Database::getListOfUnlockedItems() const {
    return readList<GameItem>(LIST_UNLOCKED_ITEMS).list;
}

bool Database::addToListOfUnlockedItems(const GameItem& gi) {
    const StoredList<GameItem> stored = readList<GameItem>(LIST_UNLOCKED_ITEMS);
    // Items are compared by itemID alone; differences in other fields do not make a new entry.
    if (std::any_of(stored.list.begin(), stored.list.end(),
                    [&](const GameItem& g) { return g.itemID == gi.itemID; }))
        return false;
    std::vector<GameItem> list = stored.list;
    list.push_back(gi);
    writeList(LIST_UNLOCKED_ITEMS, stored, list);
    return true;
}

// --- cars -------------------------------------------------------------------------------

std::array<bool, 11> Database::IsOwnerArray() const {
    return ownershipFlags(readList<CarObject>(CAR_OWNERSHIP));
}

bool Database::IsOwnerOfCar(int carID) const {
    // The range test comes first and guards the array index. Each call with a valid id decodes the
    // whole ownership list.
    return inCarRange(carID) && IsOwnerArray()[static_cast<std::size_t>(carID)];
}

bool Database::AddCar(int carID) {
    if (!inCarRange(carID)) {
        Log::error("Database: car " + std::to_string(carID) +
                   " is outside 0..10 and cannot be unlocked");
        return false;
    }
    const StoredList<CarObject> stored = readList<CarObject>(CAR_OWNERSHIP);
    // Car 0 always ends here, since its flag is set even with an empty list.
    if (ownershipFlags(stored)[static_cast<std::size_t>(carID)]) return false;
    std::vector<CarObject> list = stored.list;
    // Appended at the end, so it overrides an earlier entry that marks the same car as not owned.
    list.push_back(CarObject{true, carID});
    writeList(CAR_OWNERSHIP, stored, list);
    return true;
}

// --- winner record ----------------------------------------------------------------------

std::string Database::GetWinner() const { return Prefs::getString(WINNER, NOONE); }

void Database::PlayerGotToFinish() {
    // The claim and its "not rewarded yet" commit together: a kill from here on loses neither.
    if (GetWinner() == NOONE) RaceReward::claimWin(playerCar(), [] { Prefs::setString(WINNER, PLAYER); });
}

void Database::OponentGotToFinish() {
    if (GetWinner() == NOONE) Prefs::setString(WINNER, OPONENT);
}

void Database::ResetirajWinner() {
    RaceReward::grantLeftOver();  // a win whose result screen never came is not lost to the next race
    Prefs::setString(WINNER, NOONE);
}

// --- flags ------------------------------------------------------------------------------

int Database::playerCar() const { return Prefs::getInt(PLAYER_CAR, 0); }
void Database::playerCar(int i) { Prefs::setInt(PLAYER_CAR, i); }

bool Database::FinishedGame() const { return Prefs::getInt(FINISHED_GAME, 0) != 0; }
void Database::FinishedGame(bool yesNo) {
    if (yesNo) Prefs::setInt(FINISHED_GAME, 1);
}

// Only exactly 1 counts as on here, while tragetFramerateON takes any value but 0 and is on by
// default. A stored 2 is therefore off here and on there.
bool Database::framesPerSecondON() const { return Prefs::getInt(FPS_ON, 0) == 1; }
void Database::framesPerSecondON(bool b) { Prefs::setInt(FPS_ON, b ? 1 : 0); }

bool Database::tragetFramerateON() const { return Prefs::getInt(TARGET_FR, 1) != 0; }

// --- tables -----------------------------------------------------------------------------

Color Database::DefaultCarColor(int autoID) const {
    // Indexed by car id. The table has 13 entries, more than there are cars: 7 gives green, 12
    // orange, and 13 or a negative id falls back to gray.
    static constexpr Color kFactory[] = {white, black, red,   yellow, orange, gray, blue,
                                         green, white, black, red,    yellow, orange};
    if (autoID < 0 || autoID >= static_cast<int>(std::size(kFactory))) return gray;
    return kFactory[autoID];
}

std::string Database::autoModelFileName(int autoID) const {
    if (autoID < 0 || autoID >= static_cast<int>(autoModelFile.size())) {
        Log::error("Database: no car model for car " + std::to_string(autoID));
        return {};
    }
    return std::string(autoModelFile[static_cast<std::size_t>(autoID)]);
}

std::string Database::decalFileName(int decalID) const {
    // The limit is the table's size, not decalCount, so decal 9 still has a name.
    if (decalID < 0 || decalID >= static_cast<int>(decalFile.size())) {
        Log::error("Database: no decal material for decal " + std::to_string(decalID));
        return {};
    }
    return std::string(decalFile[static_cast<std::size_t>(decalID)]);
}
