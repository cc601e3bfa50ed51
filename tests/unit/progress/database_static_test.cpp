// The settings store: defaults, the exactly-1 rule of the switches, writes, and the count of
// races won.
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/pref_store.h"
#include "progress/database_static.h"
#include "store_fixture.h"

namespace {

using engine::Prefs;

// The key is held by address, so building the table below at start-up does not read the string,
// whichever of the two is initialised first.
struct Switch {
    const std::string* key;
    bool (*get)();
    void (*set)(bool);
    bool byDefault;
};

const Switch kSwitches[] = {
    {&DatabaseStatic::MENU_MUSIC, &DatabaseStatic::GetMenuMusic, &DatabaseStatic::SetMenuMusic, false},
    {&DatabaseStatic::ENGINE_SOUND, &DatabaseStatic::GetEngineSound, &DatabaseStatic::SetEngineSound, true},
    {&DatabaseStatic::BEEP_SOUND, &DatabaseStatic::GetBeepSound, &DatabaseStatic::SetBeepSound, true},
    {&DatabaseStatic::GAUGE_KMH, &DatabaseStatic::GetGaugeKMH, &DatabaseStatic::SetGaugeKMH, true},
};

using DatabaseStaticTest = FreshStore;

TEST_F(DatabaseStaticTest, SwitchesDefaultReadOnlyOneAsOnAndWriteOneOrZero) {
    for (const auto& s : kSwitches) {
        SCOPED_TRACE(*s.key);
        EXPECT_EQ(s.get(), s.byDefault);
        // The default counts only while the key is absent: a stored 2 or -1 reads as off even for
        // a switch that is on by default.
        for (int stored : {1, 0, 2, -1}) {
            Prefs::setInt(*s.key, stored);
            EXPECT_EQ(s.get(), stored == 1) << stored;
        }
        s.set(true);
        // The fallback -5 would come back if nothing had been stored, which tells a written value
        // from a missing key.
        EXPECT_EQ(Prefs::getInt(*s.key, -5), 1);
        EXPECT_TRUE(s.get());
        s.set(false);
        EXPECT_EQ(Prefs::getInt(*s.key, -5), 0);
        EXPECT_FALSE(s.get());
    }
    // The switches are independent keys.
    DatabaseStatic::SetEngineSound(true);
    DatabaseStatic::SetMenuMusic(false);
    EXPECT_TRUE(DatabaseStatic::GetEngineSound());
    EXPECT_FALSE(DatabaseStatic::GetMenuMusic());
}

TEST_F(DatabaseStaticTest, RacesWonIgnoresANegativeCount) {
    struct Step {
        int set;
        int after;
    };
    // The steps share one store, so a refused step expects the count left by the one before: -1
    // after 5 stays 5, while 0 is a valid count and is taken. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int.
    const Step steps[] = {{5, 5}, {-1, 5}, {6, 6}, {-2147483647 - 1, 6}, {0, 0}, {-3, 0}};
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 0);
    // Asking for the count must not create the key.
    EXPECT_FALSE(Prefs::hasKey(DatabaseStatic::RACES_WON));
    for (const auto& s : steps) {
        DatabaseStatic::SetRacesWon(s.set);
        EXPECT_EQ(DatabaseStatic::GetRacesWon(), s.after) << s.set;
    }
}

}  // namespace
