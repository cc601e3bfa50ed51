// The showroom's notice while the disk is full: the player is told progress is not saved yet,
// in both languages, and the notice goes once the store could write what it held.
#include <sqlite3.h>

#include <string>

#include "engine/prefs/pref_store.h"
#include "screen_test_support.h"
#include "texts/store_texts.h"

namespace {

using namespace screentest;

class StoreNotice : public ScreenTest {};

TEST_F(StoreNotice, AFullDiskIsSaidOnTheShowroomUntilThereIsRoom) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language == 0 ? "English" : "Croatian");
        auto h = Boot();
        GUITekst::language = language;
        sqlite3* connection = nullptr;
        ASSERT_TRUE(h->store().withDatabase([&](sqlite3* db) {
            connection = db;
            return sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
        }));
        h->store().setString("FILLER", std::string(20000, 'x'));
        ASSERT_EQ(h->store().saving(), engine::PrefStore::Saving::DiskFull);
        ASSERT_TRUE(h->loadScene("SHOWROOM"));
        h->runFrames(3);
        const std::string said = StoreTexts::get(StoreTexts::DiskFull);
        EXPECT_NE(h->findControl(said, GuiRecord::Kind::Label), nullptr) << said;
        sqlite3_exec(connection, "PRAGMA max_page_count = 1000000", nullptr, nullptr, nullptr);
        h->runFrames(40);  // the engine tries the held writes every 30 frames
        EXPECT_EQ(h->store().saving(), engine::PrefStore::Saving::Yes);
        EXPECT_EQ(h->findControl(said, GuiRecord::Kind::Label), nullptr);
        GUITekst::language = 0;
    }
}

}  // namespace
