// A whole career through the real screens: from a fresh store the player races from the
// showroom and from the result screen's NEXT RACE, shifting up with the arrow key at the
// right engine speed every time, until the wins have unlocked car 1; then loses a race on
// purpose (early shifts); then, from a store prepared for the last car, wins with car 10 and
// reaches the game-over screen, whose OK leads back to the showroom.
#include <set>

#include "engine/prefs/pref_store.h"
#include "progress/database_static.h"
#include "race/my_player.h"
#include "screen_test_support.h"
#include "screens/main_script.h"
#include "screens/win_scr.h"

namespace screentest {
namespace {

// Upshifts are perfect from 7800 to 8200 rpm; late in that window gives the most drive.
constexpr float kShiftAt = 8050.0f;
const std::set<std::string> kTracks{"CITY", "CANAL", "TUNEL"};

struct RaceResult {
    std::string track;
    std::vector<int> ratings;  // per upshift from first gear on: 1 bad, 2 good, 3 perfect
    bool reachedResult = false;
};

class Career : public ScreenTest {
protected:
    // Drives the race in the current track scene until the result screen is up. With
    // `shiftAt` the player changes up once the engine speed reaches it; the key press takes
    // effect in the next frame's GUI pass, as a player's would.
    // One frame of the player's driving: changes up once the engine speed reaches `shiftAt`
    // (from neutral at GO), with the arrow key, whose press takes effect in the next frame's
    // GUI pass as a player's would. After a change the engine speed must fall below the mark
    // again before the next press. Ratings of the upshifts from first gear on are collected.
    struct Driver {
        float shiftAt;
        int pressedInGear = -1;
        bool armed = true;
        float lastRpm = 0.0f;
        std::vector<int> ratings;
        void step(Harness& h) {
            MyPlayer* mp = h.world().findScript<MyPlayer>();
            if (!mp || !mp->autoCR || !mp->racestarted || mp->finished) return;
            const int gear = mp->autoCR->getGear();
            const float rpm = mp->autoCR->RPM;
            if (pressedInGear >= 0) {
                if (gear == pressedInGear) return;  // the press is still on its way
                if (pressedInGear > 0) ratings.push_back(mp->shiftinfo);
                pressedInGear = -1;
                armed = false;
            }
            const float rising = rpm - lastRpm;
            lastRpm = rpm;
            if (!armed && rpm < shiftAt - 500.0f) armed = true;
            // Pressed when the next frame's engine speed, at the rate of this one, reaches
            // the mark: the press is rated at that next frame.
            if (gear < 7 && (gear == 0 || (armed && rpm + rising >= shiftAt))) {
                h.platform().pressKey(engine::Key::Up);
                pressedInGear = gear;
            }
        }
    };

    // Drives the race in the current track scene until `scene` is up.
    RaceResult Drive(float shiftAt, const char* scene = "TROPHEY") {
        RaceResult r;
        r.track = h->world().activeSceneName();
        Driver d{shiftAt};
        r.reachedResult = h->runUntil(
            [&] {
                if (h->world().activeSceneName() == scene && !h->world().loadInProgress()) return true;
                d.step(*h);
                return false;
            },
            120.0);
        r.ratings = d.ratings;
        h->runFrames(2);
        return r;
    }
    bool ReachTrack() {
        return h->runUntil([&] { return kTracks.count(h->world().activeSceneName()) && !h->world().loadInProgress(); },
                           10.0);
    }
    // From the showroom: the garage's parts panel, TAKE on every unlocked part not yet
    // fitted, then back to the showroom.
    void TakeEveryUnlockedPart() {
        ASSERT_TRUE(h->press("UPGRADE"));
        ASSERT_TRUE(h->runUntilScene("TUNE"));
        h->runFrames(2);
        ASSERT_TRUE(h->press("PARTS"));
        h->runFrames(1);
        const Rect right{1120.13f, 232.0f, 149.89f, 256.0f};
        for (int k = 0; k < 5; ++k) {
            if (h->findControl("TAKE", GuiRecord::Kind::Button)) {
                ASSERT_TRUE(h->press("TAKE"));
                h->runFrames(1);
            }
            TapRect(*h, right);
            h->runFrames(1);
        }
        ASSERT_TRUE(h->press("BACK"));  // to the menu
        h->runFrames(1);
        ASSERT_TRUE(h->press("BACK"));  // to the showroom
        ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
        h->runFrames(2);
    }
    std::string Headline() const {
        const GuiRecord* l = h->gui().empty() ? nullptr : nullptr;
        for (const GuiRecord& rec : h->gui())
            if (rec.kind == GuiRecord::Kind::Label && rec.rect.y == 0.0f) l = &rec;
        return l ? l->text : std::string("<none>");
    }
    std::unique_ptr<Harness> h;
};

TEST_F(Career, FromAFreshStoreToCarOneThenALoss) {
    HarnessOptions o;
    o.seed = 7;
    h = Boot(o);

    ASSERT_TRUE(h->loadScene("STARTUP"));
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
    h->runFrames(2);
    ASSERT_TRUE(h->press("RACE"));
    ASSERT_TRUE(ReachTrack());

    Database bp;
    int wins = 0, losses = 0, races = 0;
    std::set<std::string> raced;
    std::string lastPrize;
    while (!bp.IsOwnerOfCar(1) && races < 40) {
        const RaceResult r = Drive(kShiftAt);
        ++races;
        ASSERT_TRUE(r.reachedResult) << "race " << races << " on " << r.track;
        raced.insert(r.track);
        EXPECT_GE(r.ratings.size(), 2u) << "race " << races;
        for (int rating : r.ratings) EXPECT_EQ(rating, 3) << "race " << races;
        auto* ws = h->world().findScript<win_scr>();
        ASSERT_NE(ws, nullptr);
        if (ws->winer != win_scr::Winer::player) {
            // From the fifth win on the opponent is as strong as the tuned car, give or take
            // five per cent: perfect shifts win most races, not all.
            ++losses;
            EXPECT_EQ(DatabaseStatic::GetRacesWon(), wins);
            ASSERT_TRUE(h->press("NEXT RACE"));
            ASSERT_TRUE(ReachTrack());
            continue;
        }
        ++wins;
        EXPECT_EQ(DatabaseStatic::GetRacesWon(), wins);
        lastPrize = Headline();
        EXPECT_EQ(lastPrize, ws->ng.GetReward());
        if (bp.IsOwnerOfCar(1)) break;
        if (lastPrize == "YOU HAVE UNLOCKED PERFORMANCE PART") {
            // Fit it in the garage before the next race, as a player would.
            ASSERT_TRUE(h->press("SHOWROOM"));
            ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
            h->runFrames(2);
            ASSERT_NO_FATAL_FAILURE(TakeEveryUnlockedPart());
            ASSERT_TRUE(h->press("RACE"));
        } else {
            ASSERT_TRUE(h->press("NEXT RACE"));
        }
        ASSERT_TRUE(ReachTrack());
    }
    RecordProperty("races", races);
    RecordProperty("losses", losses);
    ASSERT_TRUE(bp.IsOwnerOfCar(1)) << "after " << races << " races";
    // Every item of car 0 took 14 prizes (15 when the first was an engine); the next win
    // unlocked the car.
    EXPECT_TRUE(wins == 15 || wins == 16) << wins;
    EXPECT_LE(losses, races / 3) << "perfect shifts win most races";
    EXPECT_EQ(lastPrize, "YOU HAVE UNLOCKED NEW CAR");
    EXPECT_EQ(raced, kTracks) << "every track came up";
    EXPECT_EQ(Database().getListOfInstalledParts(0).size(), 5u) << "every part fitted";

    // A lost race: shifting far too early. Car 1 is owned now, so the hint names it.
    ASSERT_TRUE(h->press("NEXT RACE"));
    ASSERT_TRUE(ReachTrack());
    const RaceResult lost = Drive(3000.0f);
    ASSERT_TRUE(lost.reachedResult);
    for (int rating : lost.ratings) EXPECT_EQ(rating, 1);
    auto* ws = h->world().findScript<win_scr>();
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->winer, win_scr::Winer::oponent_unused_car);
    EXPECT_EQ(Headline(), "YOU LOST\nTRY USING NEW UNLOCKED CAR");
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), wins);
    ASSERT_TRUE(h->press("SHOWROOM"));
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

TEST_F(Career, FirstWinWithTheLastCarEndsTheGame) {
    HarnessOptions o;
    o.seed = 3;
    h = Boot(o);
    // A store prepared for the last stretch: every car owned, car 10 chosen and fully tuned.
    Database bp;
    for (int car = 1; car <= 10; ++car) bp.AddCar(car);
    Items items;
    for (int k = 0; k < 5; ++k) {
        bp.addToListOfUnlockedItems(items.partsPerformance(10, k));
        bp.installAPartInCar(10, items.partsPerformance(10, k));
    }
    bp.playerCar(10);
    DatabaseStatic::SetRacesWon(150);

    ASSERT_TRUE(h->loadScene("STARTUP"));
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
    h->runFrames(2);
    auto* ms = h->world().findScript<MainScript>();
    ASSERT_NE(ms, nullptr);
    EXPECT_EQ(ms->selectedCar, 10);
    ASSERT_TRUE(h->press("RACE"));
    ASSERT_TRUE(ReachTrack());

    // Raced until the first win, which hands over from the result screen to game over.
    int races = 0, losses = 0;
    while (races < 5) {
        const RaceResult r = Drive(kShiftAt, "gameover");
        ++races;
        if (h->world().activeSceneName() == "gameover") break;
        ASSERT_EQ(h->world().activeSceneName(), "TROPHEY");
        ASSERT_EQ(bp.GetWinner(), "OPONENT");
        ++losses;
        EXPECT_FALSE(bp.FinishedGame());
        ASSERT_TRUE(h->press("NEXT RACE"));
        ASSERT_TRUE(ReachTrack());
    }
    RecordProperty("races", races);
    RecordProperty("losses", losses);
    ASSERT_EQ(h->world().activeSceneName(), "gameover") << "after " << races << " races";
    EXPECT_TRUE(bp.FinishedGame());
    EXPECT_EQ(DatabaseStatic::GetRacesWon(), 151);
    EXPECT_TRUE(h->runUntil([&] { return !h->world().loadInProgress(); }, 2.0));
    h->runFrames(2);
    EXPECT_NE(h->findControl("GAME OVER", GuiRecord::Kind::Label), nullptr);
    ASSERT_TRUE(h->press("OK"));
    ASSERT_TRUE(h->runUntilScene("SHOWROOM"));
    EXPECT_EQ(h->errorCount(), 0) << Errors(*h);
}

}  // namespace
}  // namespace screentest
