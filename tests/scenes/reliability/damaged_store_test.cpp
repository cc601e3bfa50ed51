// A damaged progress store at game level: the player's store file cut short, zeroed,
// bit-flipped or replaced by another file. The game still starts and reaches the showroom,
// says so in one log line, keeps the damaged file aside as it was found, and the player
// keeps every value that can still be read from it. A list whose text no longer decodes
// reads as empty, and its text survives under "<KEY>_UNREADABLE" once the game writes the
// list again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "car/menu_music.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "progress/database.h"
#include "progress/database_static.h"
#include "progress/encode_decode.h"
#include "progress/items.h"
#include "reliability/game_bot.h"
#include "texts/gui_tekst.h"

namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::testing::Harness;
using engine::testing::HarnessOptions;

std::string readBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A stored value as the store keeps it: type 0 integer, 1 text.
struct Stored {
    int type = -1;
    std::string value;
    bool operator==(const Stored&) const = default;
};
using Snapshot = std::map<std::string, Stored>;

// Every row of a store file, read straight from SQLite.
Snapshot snapshot(const std::string& path) {
    Snapshot out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                const auto* text = sqlite3_column_text(st, 2);
                out[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
                    Stored{sqlite3_column_int(st, 1), text ? reinterpret_cast<const char*>(text) : ""};
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The values of `original` that a fresh SQLite connection can still read, unchanged, from
// the damaged bytes (each looked up by its own key, on a scratch copy).
Snapshot stillReadable(const std::string& bytes, const Snapshot& original, const std::string& scratch) {
    writeBytes(scratch, bytes);
    Snapshot out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(scratch.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // Reads a file cut shorter than its header says, as far as it goes.
        sqlite3_exec(db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK)
            for (const auto& [key, stored] : original) {
                sqlite3_reset(st);
                sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) != SQLITE_ROW) continue;
                const auto* text = sqlite3_column_text(st, 1);
                Stored s{sqlite3_column_int(st, 0), text ? reinterpret_cast<const char*>(text) : ""};
                if (s == stored) out[key] = s;
            }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(scratch + suffix);
    return out;
}

int storeLines() { return Log::countContaining("prefs: store"); }

std::string logText() {
    std::string out;
    for (const auto& l : Log::captured()) out += l.text + "\n";
    return out;
}

class DamagedStore : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool registered = [] {
            registerGameScripts();
            return true;
        }();
        (void)registered;
        GUITekst::language = 0;
        MenuMusic::initialized = false;
        char tmpl[] = "/tmp/dragrace-damaged-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/progress.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A player some way into the game, written through the game's own stores: parts
    // installed and unlocked on two cars, two more cars owned, one of them chosen, settings
    // changed and races won. Lists long enough to spread over several pages of the file.
    Snapshot makeProgress() {
        {
            Harness h({.storePath = path_});
            Database bp;
            const Items items;
            for (int car : {0, 4}) {
                for (const GameItem& gi : items.getAllItems(car)) bp.addToListOfUnlockedItems(gi);
                for (int k = 0; k < 5; ++k) bp.installAPartInCar(car, items.partsPerformance(car, k));
                bp.installAPartInCar(car, items.color(car, 2));
            }
            bp.AddCar(4);
            bp.AddCar(7);
            bp.playerCar(4);
            DatabaseStatic::SetRacesWon(23);
            DatabaseStatic::SetGaugeKMH(false);
            DatabaseStatic::SetMenuMusic(true);
        }
        return snapshot(path_);
    }

    // Boots the game on the store and plays from the start-up screen to the showroom.
    std::unique_ptr<Harness> bootToShowroom() {
        auto h = std::make_unique<Harness>(HarnessOptions{.storePath = path_});
        EXPECT_TRUE(h->loadScene("STARTUP"));
        EXPECT_TRUE(h->runUntilScene("SHOWROOM", 20.0)) << logText();
        h->runFrames(2);
        return h;
    }

    std::string dir_, path_;
};

// Ways the file gets damaged. Each returns the damaged bytes of `good`.
struct Damage {
    const char* name;
    std::function<std::string(const std::string& good, std::mt19937& rng)> apply;
    bool surelyNoticed;  // SQLite cannot miss it, so the file must be set aside
    std::size_t minReadable = 0;  // values that must survive, so the case shows a salvage
};

std::string flipBits(std::string b, std::mt19937& rng, int flips) {
    for (int i = 0; i < flips; ++i) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, b.size() - 1)(rng);
        b[at] = static_cast<char>(b[at] ^ (1 << (rng() % 8)));
    }
    return b;
}

std::string zeroPage(std::string b, std::size_t page) {
    const std::size_t from = std::min(b.size(), page * 4096);
    std::fill(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(std::min(b.size(), from + 4096)), '\0');
    return b;
}

std::string otherDatabase(const std::string& scratch) {
    sqlite3* db = nullptr;
    sqlite3_open(scratch.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('ana', 7);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::string bytes = readBytes(scratch);
    fs::remove(scratch);
    return bytes;
}

TEST_F(DamagedStore, GameStartsKeepsTheFileAsideAndEveryValueStillReadable) {
    const Snapshot original = makeProgress();
    ASSERT_EQ(original.size(), 7u);  // three lists, the chosen car and three settings
    const std::string good = readBytes(path_);
    ASSERT_GE(good.size(), 4u * 4096) << "the lists should span several pages";
    const std::string scratch = dir_ + "/scratch.db";

    std::vector<Damage> cases = {
        // The rows sit on the second page; the long lists run on into later pages.
        {"cut to half", [](const std::string& g, std::mt19937&) { return g.substr(0, g.size() / 2); }, true, 4},
        {"cut after the first page", [](const std::string& g, std::mt19937&) { return g.substr(0, 4096); }, true},
        {"cut in the middle of the header", [](const std::string& g, std::mt19937&) { return g.substr(0, 50); }, true},
        {"zeroed", [](const std::string& g, std::mt19937&) { return std::string(g.size(), '\0'); }, true},
        {"first page zeroed", [](const std::string& g, std::mt19937&) { return zeroPage(g, 0); }, true},
        {"second page zeroed", [](const std::string& g, std::mt19937&) { return zeroPage(g, 1); }, false},
        {"last page zeroed", [](const std::string& g, std::mt19937&) { return zeroPage(g, g.size() / 4096 - 1); }, false},
        {"one bit flipped", [](const std::string& g, std::mt19937& r) { return flipBits(g, r, 1); }, false},
        {"a few bits flipped", [](const std::string& g, std::mt19937& r) { return flipBits(g, r, 8); }, false},
        {"many bits flipped", [](const std::string& g, std::mt19937& r) { return flipBits(g, r, 400); }, false},
        {"replaced by a picture",
         [](const std::string&, std::mt19937&) {
             return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(3000, '\x11');
         },
         true},
        {"replaced by a text file",
         [](const std::string&, std::mt19937&) { return std::string("PLAYER_CAR=4\nRACES_WON=23\n"); }, true},
        {"replaced by another program's database",
         [&](const std::string&, std::mt19937&) { return otherDatabase(scratch); }, true},
    };
    // Random damage is repeated with a few seeds; each run is reproducible by its seed.
    for (const Damage& c : cases) {
        const int seeds = std::string(c.name).find("flipped") != std::string::npos ? 6 : 1;
        for (int seed = 1; seed <= seeds; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
            std::mt19937 rng(static_cast<std::uint32_t>(seed));
            const std::string damaged = c.apply(good, rng);
            const Snapshot readable = stillReadable(damaged, original, scratch);
            EXPECT_GE(readable.size(), c.minReadable);
            writeBytes(path_, damaged);

            auto h = bootToShowroom();
            ASSERT_EQ(h->world().activeSceneName(), "SHOWROOM");
            engine::PrefStore& store = h->store();
            const std::string aside = store.setAsidePath();
            if (c.surelyNoticed) {
                EXPECT_FALSE(aside.empty()) << logText();
            }
            if (!aside.empty()) {
                // One line says what happened and where the old file went; the file is as found.
                EXPECT_EQ(storeLines(), 1) << logText();
                EXPECT_EQ(Log::countContaining(aside), 1) << logText();
                EXPECT_TRUE(readBytes(aside) == damaged);
            } else {
                EXPECT_EQ(storeLines(), 0) << logText();
            }
            EXPECT_TRUE(store.persistent());

            // Every value that could still be read is still the player's.
            for (const auto& [key, s] : readable) {
                if (s.type == 0) {
                    EXPECT_EQ(store.getInt(key, -12345), std::stoi(s.value)) << key;
                } else {
                    EXPECT_EQ(store.getString(key, "<missing>"), s.value) << key;
                }
            }
            // The lists the game reads are exactly the stored ones where those survived.
            Database bp;
            std::vector<GameItem> items;
            if (readable.count(Database::LIST_UNLOCKED_ITEMS)) {
                ASSERT_TRUE(EncodeDecode::TryStringToObject(readable.at(Database::LIST_UNLOCKED_ITEMS).value, items));
                EXPECT_EQ(bp.getListOfUnlockedItems().size(), items.size());
            }
            if (readable.count(Database::INSTALLED_PARTS)) {
                ASSERT_TRUE(EncodeDecode::TryStringToObject(readable.at(Database::INSTALLED_PARTS).value, items));
                EXPECT_EQ(bp.getListOfInstalledParts().size(), items.size());
            }
            if (readable.count(Database::CAR_OWNERSHIP)) {
                EXPECT_TRUE(bp.IsOwnerOfCar(4));
                EXPECT_TRUE(bp.IsOwnerOfCar(7));
            }
            EXPECT_TRUE(bp.IsOwnerOfCar(0));
            if (c.surelyNoticed && std::string(c.name).find("cut") == std::string::npos) {
                EXPECT_TRUE(readable.empty());
            }

            // The store works: what the player does now survives a restart.
            bp.AddCar(9);
            h.reset();
            Harness again({.storePath = path_});
            EXPECT_TRUE(again.store().setAsidePath().empty());
            EXPECT_TRUE(Database().IsOwnerOfCar(9));
        }
    }
}

TEST_F(DamagedStore, DamageThatTheStoreCannotSeeKeepsTheOtherListsAndTheUnreadableText) {
    const Snapshot original = makeProgress();
    std::string bytes = readBytes(path_);
    // Inside a list's text SQLite has no checksum to notice a changed byte. Break the root
    // element of the unlocked items (the text follows its key in the row) and the closing
    // tag of the ownership list.
    const std::size_t unlocked = bytes.find(Database::LIST_UNLOCKED_ITEMS + "<?xml");
    ASSERT_NE(unlocked, std::string::npos);
    const std::size_t root = bytes.find("<ArrayOfGameItem", unlocked);
    ASSERT_NE(root, std::string::npos);
    bytes[root + 1] = '!';
    const std::size_t closing = bytes.find("</ArrayOfCarObject>");
    ASSERT_NE(closing, std::string::npos);
    bytes[closing + 1] = '#';
    writeBytes(path_, bytes);
    const Snapshot damaged = snapshot(path_);
    ASSERT_NE(damaged.at(Database::LIST_UNLOCKED_ITEMS), original.at(Database::LIST_UNLOCKED_ITEMS));
    ASSERT_NE(damaged.at(Database::CAR_OWNERSHIP), original.at(Database::CAR_OWNERSHIP));

    auto h = bootToShowroom();
    ASSERT_EQ(h->world().activeSceneName(), "SHOWROOM");
    EXPECT_TRUE(h->store().setAsidePath().empty()) << "the file itself is sound";
    // The showroom read the ownership list and said once that it cannot.
    EXPECT_GE(Log::countContaining(Database::CAR_OWNERSHIP), 1) << logText();
    Database bp;
    EXPECT_TRUE(bp.IsOwnerOfCar(0));
    EXPECT_FALSE(bp.IsOwnerOfCar(4));
    EXPECT_TRUE(bp.getListOfUnlockedItems().empty());
    // The installed parts were not touched and are all there.
    std::vector<GameItem> installed;
    ASSERT_TRUE(EncodeDecode::TryStringToObject(original.at(Database::INSTALLED_PARTS).value, installed));
    EXPECT_EQ(bp.getListOfInstalledParts().size(), installed.size());

    // A win through the real screens writes the unlocked items again (the prize): the old
    // text moves to its backup key first. The careful bot wins most races; three tries.
    reliability::GameBot bot(*h, 5, /*careful=*/true);
    for (int i = 0; i < 3 && bp.getListOfUnlockedItems().empty(); ++i) {
        ASSERT_TRUE(bot.playRaces(1, 120.0));
        h->runFrames(3);  // the result screen starts and hands out the prize
    }
    ASSERT_FALSE(bp.getListOfUnlockedItems().empty()) << "no race won";
    EXPECT_EQ(h->store().getString(Database::LIST_UNLOCKED_ITEMS + "_UNREADABLE"),
              damaged.at(Database::LIST_UNLOCKED_ITEMS).value);
    // Owning a new car rewrites the ownership list; its old text is kept the same way.
    EXPECT_TRUE(bp.AddCar(2));
    EXPECT_EQ(h->store().getString(Database::CAR_OWNERSHIP + "_UNREADABLE"), damaged.at(Database::CAR_OWNERSHIP).value);
    EXPECT_TRUE(bp.IsOwnerOfCar(2));

    // Both backups survive a restart next to the new lists.
    h.reset();
    Harness again({.storePath = path_});
    EXPECT_EQ(again.store().getString(Database::LIST_UNLOCKED_ITEMS + "_UNREADABLE"),
              damaged.at(Database::LIST_UNLOCKED_ITEMS).value);
    EXPECT_TRUE(Database().IsOwnerOfCar(2));
}

TEST_F(DamagedStore, AFileCutToNothingIsSaidOnce) {
    makeProgress();
    writeBytes(path_, "");
    auto h = bootToShowroom();
    ASSERT_EQ(h->world().activeSceneName(), "SHOWROOM");
    EXPECT_EQ(Log::countContaining("was an empty file"), 1) << logText();
    EXPECT_TRUE(h->store().persistent());
    EXPECT_EQ(Database().playerCar(), 0);
}

}  // namespace
