// The starting tree on the track, read from the scene's lamp objects (a lamp is lit when
// its object is shown): which lamps burn at each moment of the countdown, after a false
// start, after the restart, and when a pause sends the countdown back to its beginning.
#include <gtest/gtest.h>

#include <string>

#include "race/start_tree.h"
#include "race_fixture.h"

namespace {

using racetest::Race;
using racetest::RaceSetup;
using Row = StartTree::Row;
using Lane = StartTree::Lane;

// The lit lamps of one lane, top to bottom, as letters: F(oul) P(re-stage) S(tage)
// 1 2 3 (ambers) G(reen); '.' for a dark lamp. Read from the scene objects themselves.
std::string lane(Lane l) {
    static const Row order[] = {StartTree::Red,    StartTree::PreStage, StartTree::Stage, StartTree::Amber1,
                                StartTree::Amber2, StartTree::Amber3,   StartTree::Green};
    static const char letters[] = "FPS123G";
    engine::GameObject* line = engine::findObject("START_LINE");
    std::string s;
    for (int i = 0; i < 7; ++i) {
        engine::GameObject* lamp = line ? line->findChild(StartTree::lampName(order[i], l)) : nullptr;
        s += lamp && lamp->activeSelf() ? letters[i] : '.';
    }
    return s;
}

struct Expect {
    double at;
    const char* player;
    const char* oponent;
};

void check(Race& r, const Expect& e) {
    r.runTo(e.at);
    EXPECT_EQ(lane(StartTree::Player), e.player) << "player's lane at " << e.at << " s";
    EXPECT_EQ(lane(StartTree::Oponent), e.oponent) << "opponent's lane at " << e.at << " s";
}

TEST(StartTree, EveryTrackHasAllLampsAndStartsDark) {
    for (const char* scene : {"CITY", "CANAL", "TUNEL"}) {
        SCOPED_TRACE(scene);
        Race r({.scene = scene});
        ASSERT_TRUE(r.loaded);
        engine::GameObject* line = engine::findObject("START_LINE");
        ASSERT_NE(line, nullptr);
        for (int l = 0; l < StartTree::kLanes; ++l)
            for (int row = 0; row < StartTree::kRows; ++row)
                EXPECT_NE(line->findChild(StartTree::lampName(Row(row), Lane(l))), nullptr)
                    << StartTree::lampName(Row(row), Lane(l));
        // Only the pre-stage bulbs burn while the cars roll up.
        EXPECT_EQ(lane(StartTree::Player), ".P.....");
        EXPECT_EQ(lane(StartTree::Oponent), ".P.....");
    }
}

TEST(StartTree, LightsWithEachMomentOfTheCountdown) {
    Race r;
    ASSERT_TRUE(r.loaded);
    const Expect moments[] = {
        {1.48, ".P.....", ".P....."}, {1.5, ".PS....", ".PS...."},  // staged with the controls
        {2.98, ".PS....", ".PS...."}, {3.0, ".PS1...", ".PS1..."},  // READY
        {3.98, ".PS1...", ".PS1..."}, {4.0, ".PS12..", ".PS12.."},  // SET
        {4.78, ".PS12..", ".PS12.."}, {4.8, ".PS123.", ".PS123."},  // the false-start check
        {4.98, ".PS123.", ".PS123."}, {5.0, ".PS...G", ".PS...G"},  // GO
        {8.0, ".PS...G", ".PS...G"},
    };
    for (const Expect& e : moments) check(r, e);
}

TEST(StartTree, FalseStartLightsThePlayersRedAndKeepsItsGreenDark) {
    Race r;
    ASSERT_TRUE(r.loaded);
    r.shiftUpAt(4.2);
    check(r, {4.78, ".PS12..", ".PS12.."});
    check(r, {4.8, "FPS....", ".PS123."});
    check(r, {5.0, "FPS....", ".PS...G"});  // the opponent is still given its green
    check(r, {6.0, "FPS....", ".PS...G"});
    // The restart clears the foul and lines the tree up again.
    ASSERT_TRUE(r.control("RESTART"));
    ASSERT_TRUE(r.h.press("RESTART"));
    EXPECT_EQ(lane(StartTree::Player), ".P.....");
    EXPECT_EQ(lane(StartTree::Oponent), ".P.....");
    const double t = r.t();
    check(r, {t + 3.0, ".PS1...", ".PS1..."});
    check(r, {t + 5.0, ".PS...G", ".PS...G"});
}

TEST(StartTree, PauseDuringTheCountdownPutsTheAmbersOut) {
    Race r;
    ASSERT_TRUE(r.loaded);
    check(r, {4.0, ".PS12..", ".PS12.."});
    r.player()->Pause(true);
    r.h.runFrames(10);
    r.player()->Pause(false);
    EXPECT_EQ(lane(StartTree::Player), ".P.....") << "the countdown starts again from the line-up";
    EXPECT_EQ(lane(StartTree::Oponent), ".P.....");
}

}  // namespace
