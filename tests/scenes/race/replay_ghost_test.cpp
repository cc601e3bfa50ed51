// The ghost of the best run: it drives the kept run to the same step, it changes nothing in
// the race it runs beside, it is drawn see-through, and it is there only when it should be.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/resources/material.h"
#include "engine/scene/world.h"
#include "engine/resources/texture.h"
#include "engine/scene/components.h"
#include "progress/items.h"
#include "progress/replay_store.h"
#include "race/progress_strip.h"
#include "race/replay_ghost.h"
#include "race/replay_session.h"
#include "replay_drive.h"

namespace {

using racetest::RaceSetup;
using racetest::Seen;

const std::filesystem::path kReplays = std::filesystem::path(__FILE__).parent_path() / "replays";

racetest::Replay recording(const char* file) {
    std::string error;
    auto r = racetest::loadReplay((kReplays / file).string(), error);
    EXPECT_TRUE(r) << error;
    return r ? *r : racetest::Replay{};
}

// One store kept across the races of a test.
struct SharedStore {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("replay_ghost_test_" + std::to_string(::getpid()));
    SharedStore() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ReplaySession::reset();
    }
    ~SharedStore() { std::filesystem::remove_all(dir); }
    RaceSetup setup(bool ghost) const {
        RaceSetup s;
        s.storePath = (dir / "progress.db").string();
        s.ghost = ghost;
        return s;
    }
};

struct GhostSeen {
    bool present = false;
    long cross = -1;
    double line = -1.0;
    bool seeThrough = true;  // every mesh blended, faint and casting no shadow
    int meshes = 0;
    long goStep = -1;        // race step at which it was started (the race's GO)
    long pastLineStep = -1;  // race step after which its car was first seen past the line
};

GhostSeen watchGhost(racetest::Race& race, GhostSeen& g) {
    MyPlayer* p = race.player();
    ReplayGhost* ghost = p ? p->ghost() : nullptr;
    g.present |= ghost != nullptr;
    if (!ghost) return g;
    g.cross = ghost->crossStepsAfterGo();
    g.line = ghost->lineSeconds();
    if (g.goStep < 0 && ghost->started()) g.goStep = p->raceStep();
    if (g.pastLineStep < 0 && ghost->car().Car && ghost->car().Car->transform().position().z > p->finishLineZ)
        g.pastLineStep = p->raceStep();
    if (g.meshes == 0 && ghost->car().Car) {
        std::vector<engine::MeshRenderer*> meshes;
        ghost->car().Car->getComponentsInChildren<engine::MeshRenderer>(meshes, true);
        for (auto* r : meshes) {
            ++g.meshes;
            g.seeThrough &= !r->castShadows;
            for (const auto& m : r->materials)
                g.seeThrough &= m->blend == engine::Material::Blend::Alpha && m->color.a <= ReplayGhost::kAlpha;
        }
    }
    return g;
}

TEST(ReplayGhost, RunsTheBestToItsOwnStepAndChangesNothingInTheRace) {
    SharedStore store;
    // The best run: the clean win (no ghost yet, though the switch is on).
    GhostSeen none;
    const Seen best = racetest::driveLive(recording("clean_win.replay"), 0.02, store.setup(true),
                                          [&](racetest::Race& r) { watchGhost(r, none); });
    EXPECT_FALSE(none.present) << "no best run yet, no ghost";
    ASSERT_GT(best.line, 0.0);
    const ReplayTape bestTape = *ReplaySession::lastFinished();
    const long bestCross = best.player - bestTape.lastGo();

    // A slower race with the same car on the same track, without and with the ghost: the
    // late launch of the loss, on the win's track.
    racetest::Replay slower = recording("loss.replay");
    slower.scene = "CITY";
    slower.seed = 11;
    slower.racesWon = 0;
    const Seen off = racetest::driveLive(slower, 1.0 / 60.0, store.setup(false));
    const ReplayTape offTape = *ReplaySession::lastFinished();
    GhostSeen g;
    const Seen on = racetest::driveLive(slower, 1.0 / 60.0, store.setup(true),
                                        [&](racetest::Race& r) { watchGhost(r, g); });
    const ReplayTape onTape = *ReplaySession::lastFinished();

    ASSERT_TRUE(g.present);
    EXPECT_EQ(g.cross, bestCross) << "the ghost crosses on the best run's step";
    EXPECT_EQ(g.line, best.line) << "and at the best run's time";
    EXPECT_EQ(on, off) << "the ghost changed the race";
    EXPECT_EQ(onTape.marks, offTape.marks);
    ASSERT_GT(on.line, best.line);
    ASSERT_TRUE(ReplaySession::versusBest());
    EXPECT_DOUBLE_EQ(*ReplaySession::versusBest(), on.line - best.line) << "behind the best by that much";
    EXPECT_GT(g.meshes, 0);
    EXPECT_TRUE(g.seeThrough);

    racetest::Race next(store.setup(true));
    ASSERT_TRUE(next.loaded);
    EXPECT_FALSE(ReplaySession::versusBest()) << "a new race forgets the last one's time against the ghost";
}

int countMarks() {
    int n = 0;
    for (const auto& o : engine::world().objects()) n += !o->destroyed() && o->name() == "Mark";
    return n;
}

int countCreated() {
    int n = 0;
    for (const engine::AudioCall& c : engine::Audio::calls()) n += c.kind == engine::AudioCall::Kind::Create;
    return n;
}

TEST(ReplayGhost, ABestRunWithAFalseStartAndARestartCrossesOnItsOwnStepSilentlyAndWithoutMarks) {
    // The best run is a false start and its restart, with the last car: in first gear from
    // 1.7 s it rolls off at READY until the false start brakes it, metres up the road; the
    // restart puts it back on the line. The ghost runs all that unseen and crosses on that
    // run's step after its last GO.
    SharedStore store;
    racetest::Replay restarted = recording("false_start_restart.replay");
    restarted.car = 10;
    ASSERT_EQ(restarted.inputs.front().kind, racetest::InputKind::ShiftUp);
    restarted.inputs.front().time = 1.7;
    float rolled = 0.0f;
    const Seen best = racetest::driveLive(restarted, 0.02, store.setup(true), [&](racetest::Race& r) {
        if (r.t() < 5.9) rolled = std::max(rolled, r.carZ());
    });
    ASSERT_GT(best.line, 0.0);
    ASSERT_GT(rolled, 2.0f) << "the false start took the car off the line";
    const ReplayTape bestTape = *ReplaySession::lastFinished();
    ASSERT_GE(bestTape.find(ReplayEvent::Restart), 0);
    ASSERT_EQ(bestTape.player.carID, 10);
    ASSERT_GT(bestTape.lastGo(), bestTape.find(ReplayEvent::Go)) << "two GOs: before and after the restart";
    const long bestCross = best.player - bestTape.lastGo();

    // A later race of the same car and track, with and without the ghost, a step a frame.
    racetest::Replay later = recording("loss.replay");
    later.scene = restarted.scene;
    later.car = 10;
    int marksOff = 0, marksOn = 0;
    const Seen off = racetest::driveLive(later, 0.02, store.setup(false),
                                         [&](racetest::Race&) { marksOff = std::max(marksOff, countMarks()); });
    const int createdOff = countCreated();
    GhostSeen g;
    const Seen on = racetest::driveLive(later, 0.02, store.setup(true), [&](racetest::Race& r) {
        watchGhost(r, g);
        marksOn = std::max(marksOn, countMarks());
    });
    const int createdOn = countCreated();

    ASSERT_TRUE(g.present);
    EXPECT_EQ(g.cross, bestCross) << "the ghost crosses on the best run's step";
    EXPECT_EQ(g.pastLineStep - g.goStep, bestCross) << "counted in the race's own steps from its GO";
    EXPECT_EQ(g.line, best.line) << "and at the best run's time";
    EXPECT_EQ(on, off) << "the ghost changed the race";
    EXPECT_EQ(createdOn, createdOff) << "the ghost made a sound";
    EXPECT_GT(createdOff, 0) << "the race itself has sounds to count";
    EXPECT_EQ(marksOn, marksOff) << "the ghost laid tyre marks";
    EXPECT_GT(marksOff, 0) << "the race itself lays marks to count";
}

// The same run again: the ghost is level with the player's car all the way, so it must read
// around it. It is a flat tint that no paint of the catalogue has, on a shell a little
// larger than the car, and the progress strip gives it a third, hollow dot on the player's
// lane, under the player's own.
TEST(ReplayGhost, AnIdenticalRunsGhostReadsOverThePlayersCarAndHasItsOwnDotOnTheStrip) {
    SharedStore store;
    const racetest::Replay win = recording("clean_win.replay");
    racetest::driveLive(win, 0.02, store.setup(true));
    int checked = 0;
    racetest::driveLive(win, 0.02, store.setup(true), [&](racetest::Race& r) {
        ReplayGhost* ghost = r.player() ? r.player()->ghost() : nullptr;
        if (!ghost || !ghost->started() || checked > 0 || r.carZ() < 60.0f) return;
        ++checked;
        engine::GameObject* g = ghost->car().Car;
        ASSERT_NE(g, nullptr);
        EXPECT_NEAR(g->transform().position().z, r.carZ(), 1e-3f) << "an identical run";
        EXPECT_GT(g->transform().localScale().x, 1.0f) << "a shell around the player's car";
        std::vector<engine::MeshRenderer*> meshes;
        g->getComponentsInChildren<engine::MeshRenderer>(meshes, true);
        ASSERT_FALSE(meshes.empty());
        for (auto* mr : meshes)
            for (const auto& m : mr->materials) {
                const engine::Vec3 c(m->color);
                EXPECT_LT(m->color.a, 0.6f);
                EXPECT_EQ(m->texture, nullptr) << "flat";
                for (const GameItem& paint : Items().getAllItems(0)) {
                    if (paint.type != "color") continue;
                    const engine::Vec3 p(paint.color.r, paint.color.g, paint.color.b);
                    EXPECT_GT(glm::length(c - p), 0.35f) << "the ghost's tint is too near the paint " << paint.itemName;
                }
            }
        // The strip: the player's dot inside a ring of the ghost's colour.
        const engine::GuiRecord* ring = nullptr;
        const engine::GuiRecord* dot = nullptr;
        for (const auto& rec : r.h.gui()) {
            if (rec.texture && rec.texture->path == "gui/progress/ring") ring = &rec;
            if (rec.texture && rec.texture->path == "gui/progress/dot") dot = &rec;  // the player's is drawn last
        }
        ASSERT_NE(ring, nullptr) << "no hollow dot for the ghost";
        ASSERT_NE(dot, nullptr);
        EXPECT_NEAR(ring->rect.center().x, dot->rect.center().x, 0.5f);
        EXPECT_NEAR(ring->rect.center().y, dot->rect.center().y, 0.5f);
        EXPECT_GT(ring->rect.width, dot->rect.width);
        EXPECT_EQ(ring->color, ProgressStrip::ghostColour());
    });
    EXPECT_EQ(checked, 1);
}

TEST(ReplayGhost, OnlyWithTheSwitchOnAndABestOfThisCarOnThisTrack) {
    SharedStore store;
    racetest::driveLive(recording("clean_win.replay"), 0.02, store.setup(false));
    const struct {
        const char* what;
        bool ghost;
        int car;
        const char* track;
        bool expected;
    } cases[] = {
        {"switch off", false, 0, "CITY", false},
        {"another car", true, 1, "CITY", false},
        {"another track", true, 0, "TUNEL", false},
        {"this car on this track", true, 0, "CITY", true},
    };
    for (const auto& c : cases) {
        racetest::Replay r = recording("clean_win.replay");
        r.car = c.car;
        r.scene = c.track;
        GhostSeen g;
        racetest::driveLive(r, 0.02, store.setup(c.ghost), [&](racetest::Race& race) { watchGhost(race, g); });
        EXPECT_EQ(g.present, c.expected) << c.what;
    }
}

TEST(ReplayGhost, KeptRacesAreBoundedAndEveryBestStays) {
    SharedStore store;
    racetest::Race race(store.setup(false));
    ASSERT_TRUE(race.loaded);
    const std::vector<std::uint8_t> tape = {1, 2, 3};
    // The bests of car 2 on CANAL and of car 0 on TUNEL first (faster than any on CITY),
    // then more races than are kept, all slower.
    ASSERT_TRUE(ReplayStore::add(1, 2, "CANAL", 12000, tape));
    ASSERT_TRUE(ReplayStore::add(1, 0, "TUNEL", 11000, tape));
    for (int i = 0; i < ReplayStore::kKeep + 20; ++i) ASSERT_TRUE(ReplayStore::add(2 + i, 0, "CITY", 15000 + i, tape));
    // The newest kKeep, and the three bests from before them.
    EXPECT_EQ(ReplayStore::count(), ReplayStore::kKeep + 3);
    ASSERT_EQ(ReplayStore::best(0, "TUNEL").size(), 1u);
    const auto canal = ReplayStore::best(2, "CANAL");
    ASSERT_EQ(canal.size(), 1u);
    EXPECT_EQ(canal[0].lineMs, 12000);
    const auto city = ReplayStore::best(0, "CITY");
    ASSERT_FALSE(city.empty());
    EXPECT_EQ(city[0].lineMs, 15000) << "the best of CITY stays though it is the oldest of its kind";
}

}  // namespace
