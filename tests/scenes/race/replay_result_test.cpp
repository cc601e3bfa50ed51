// REPLAY and SAVE on the result screen: the race plays again in its scene and comes back to
// the same result with nothing counted twice; SAVE (and F5) writes the race to a file in the
// data folder that plays the same race.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "gui/notice_line.h"
#include "race/replay_session.h"
#include "race/shift_costs.h"
#include "screens/slip_panel.h"
#include "texts/gui_tekst.h"
#include "replay_drive.h"

namespace {

const std::filesystem::path kReplays = std::filesystem::path(__FILE__).parent_path() / "replays";

TEST(ReplayResult, ReplayComesBackToTheSameResultAndSaveWritesThePlayableRace) {
    ReplaySession::reset();
    std::string error;
    const auto rec = racetest::loadReplay((kReplays / "clean_win.replay").string(), error);
    ASSERT_TRUE(rec) << error;
    racetest::Race race(racetest::setupOf(*rec));
    ASSERT_TRUE(race.loaded);
    // The recorded clean win, through the keys, to the result screen.
    ASSERT_TRUE(racetest::driveToResult(race, *rec));
    race.h.runFrames(2);
    const int won = race.h.store().getInt("RACES_WON", -1);
    const std::string unlocked = race.h.store().getString("LIST_UNLOCKED_ITEMS", "");
    ASSERT_EQ(won, 1);
    const engine::GuiRecord* headline = nullptr;
    for (const auto& r : race.h.gui())
        if (r.kind == engine::GuiRecord::Kind::Label && r.rect.y == 0.0f) headline = &r;
    ASSERT_TRUE(headline);
    const std::string shown = headline->text;

    ASSERT_TRUE(race.h.press("REPLAY"));
    ASSERT_TRUE(race.h.runUntilScene(rec->scene, 2.0));
    ASSERT_TRUE(race.player() && race.player()->replaying());
    EXPECT_TRUE(race.h.findControl("REPLAY", engine::GuiRecord::Kind::Label)) << "a replay says so";
    ASSERT_TRUE(race.h.runUntilScene("TROPHEY", 40.0));
    race.h.runFrames(2);
    EXPECT_EQ(race.h.store().getInt("RACES_WON", -1), won) << "the win was counted again";
    EXPECT_EQ(race.h.store().getString("LIST_UNLOCKED_ITEMS", ""), unlocked) << "a second prize";
    EXPECT_EQ(race.h.store().getString("WINNER", ""), "PLAYER");
    EXPECT_TRUE(race.h.findControl(shown)) << "the same result: " << shown;

    // BACK in the middle of a replay comes back too.
    ASSERT_TRUE(race.h.press("REPLAY"));
    ASSERT_TRUE(race.h.runUntilScene(rec->scene, 2.0));
    race.h.runSeconds(8.0);
    ASSERT_TRUE(race.h.press("BACK"));
    ASSERT_TRUE(race.h.runUntilScene("TROPHEY", 2.0));
    race.h.runFrames(2);
    EXPECT_EQ(race.h.store().getInt("RACES_WON", -1), won);
    EXPECT_TRUE(race.h.findControl(shown));

    // SAVE and F5 each write a file named by date, car and track that plays this race.
    const std::filesystem::path folder = std::filesystem::path(race.h.storePath()).parent_path();
    auto files = [&] {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".drr") out.push_back(e.path());
        return out;
    };
    ASSERT_TRUE(race.h.press("SAVE"));
    ASSERT_EQ(files().size(), 1u);
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_NE(e.path().extension(), ".part") << "written under another name first, then renamed";
    const std::string name = files()[0].filename().string();
    EXPECT_EQ(name, ReplaySession::fileName(*ReplaySession::lastFinished()));
    EXPECT_NE(name.find("-car0-CITY.drr"), std::string::npos) << name;
    EXPECT_TRUE(race.h.findControl(NoticeLine::text())) << "said on screen";
    std::filesystem::remove(files()[0]);
    race.h.pressKey(engine::Key::F5);
    race.h.runFrames(1);
    ASSERT_EQ(files().size(), 1u);
    ReplayTape back;
    ASSERT_EQ(ReplaySession::load(files()[0].string(), back), ReplayRefusal::None);
    EXPECT_EQ(back, *ReplaySession::lastFinished());

    // The next race is a race of its own: live, and its result is its own (quit: cancelled).
    ASSERT_TRUE(race.h.press("NEXT RACE"));
    ASSERT_TRUE(race.h.runUntil([&] { return race.player() != nullptr; }, 5.0));
    EXPECT_FALSE(race.player()->replaying()) << "the replay played again";
    EXPECT_FALSE(ReplaySession::playing());
    race.h.runSeconds(2.0);
    race.h.pressBack();
    ASSERT_TRUE(race.h.press("YES"));
    ASSERT_TRUE(race.h.runUntilScene("TROPHEY", 2.0));
    race.h.runFrames(2);
    EXPECT_FALSE(race.h.findControl(shown)) << "the replayed race's result shown again";
    EXPECT_TRUE(race.h.findControl(GUITekst::racecanceled(), engine::GuiRecord::Kind::Label));
}

}  // namespace

namespace {

// The result screen's SHIFTS panel gives each upshift what it cost, raced again off the frame
// thread: the same figures as shiftCosts() over the race's tape, beside the launch and
// every upshift.
TEST(ReplayResult, TheSlipShowsWhatEachShiftCost) {
    ReplaySession::reset();
    std::string error;
    const auto rec = racetest::loadReplay((kReplays / "clean_win.replay").string(), error);
    ASSERT_TRUE(rec) << error;
    racetest::Race race(racetest::setupOf(*rec));
    ASSERT_TRUE(race.loaded);
    ASSERT_TRUE(racetest::driveToResult(race, *rec));
    const std::vector<ShiftCost> costs = shiftCosts(*ReplaySession::lastFinished());
    ASSERT_GE(costs.size(), 3u);
    auto shown = [&] {
        int n = 0;
        for (const ShiftCost& c : costs) n += race.h.findControl(screens::SlipPanel::costText(c.seconds)) != nullptr;
        return n;
    };
    for (int k = 0; k < 200 && shown() < static_cast<int>(costs.size()); ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        race.h.runFrames(1);
    }
    for (const ShiftCost& c : costs) {
        EXPECT_FALSE(std::isnan(c.seconds));
        EXPECT_NE(race.h.findControl(screens::SlipPanel::costText(c.seconds)), nullptr) << c.seconds;
    }
    EXPECT_EQ(screens::SlipPanel::costText(0.118), "\u22120.118 s");
    EXPECT_EQ(screens::SlipPanel::costText(-0.004), "+0.004 s");
}

}  // namespace
