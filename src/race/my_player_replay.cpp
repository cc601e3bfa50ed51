// The race controller's replay side: noting the events of a race, applying a tape's events
// in a replay, and keeping the finished race for the result screen.
#include <cmath>
#include <ctime>

#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "progress/database_static.h"
#include "progress/ghost_setting.h"
#include "online/online_service.h"
#include "progress/replay_store.h"
#include "race/replay_ghost.h"
#include "race/my_player.h"
#include "race/oponent.h"
#include "race/replay_session.h"
#include "race/rerace.h"

namespace {

ReplayCar replayCar(const CarParameters& p) {
    return {p.carID, p.carColor, p.decal, p.spoiler, p.blower, p.power};
}

// A replay that has gone past its last event by this much ends: its tape had no exit.
constexpr std::uint32_t kStepsPastTape = 1500;

}  // namespace

MyPlayer::MyPlayer() = default;
MyPlayer::~MyPlayer() = default;

// The stamp raceStep_ is the number of race steps begun so far, and beforeStep() applies the event
// in a replay at that same count. Nothing is recorded during a replay, so a handler that notes its
// event there adds no second copy.
void MyPlayer::note(ReplayEvent e) {
    if (!replaying()) recorder_.note(e, raceStep_);
}

// The seed words are the random stream's state at this call, so draws made before it are not
// covered by the tape. The opponent is left out here and filled in by keepFinishedRace().
void MyPlayer::beginRecording(const CarParameters& built) {
    ReplayTape header;
    header.when = static_cast<std::int64_t>(std::time(nullptr));
    header.track = engine::world().activeSceneName();
    header.seed[0] = engine::Random::stream().stateWord(0);
    header.seed[1] = engine::Random::stream().stateWord(1);
    header.racesWon = DatabaseStatic::GetRacesWon();
    header.player = replayCar(built);
    for (const GameItem& item : bp.getListOfInstalledParts(selectedPlayerCar)) header.items.push_back(item.itemID);
    recorder_.begin(std::move(header));
    ReplaySession::forgetFinished();
}

void MyPlayer::keepFinishedRace() {
    if (replaying()) return;
    if (recorder_.full()) {
        engine::Log::warning("Replay: the race had too many events to keep");
        return;
    }
    // A reference, not a copy: the opponent written next goes into the recorder's own tape, and so
    // into the bytes encoded below.
    ReplayTape& t = recorder_.tape();
    if (oponent_) t.oponent = replayCar(oponent_->lineUpCar);
    // Kept ahead of the GO check, so a race without a line time is still held in the session
    // though it is not stored.
    ReplaySession::keepFinished(t);
    ReplaySession::keepVersusBest(versusBest());
    // A race seen past the line always has its GO; one that never got one is not kept.
    if (lineSeconds_ < 0.0) return;
    const std::vector<std::uint8_t> bytes = encodeReplay(t);
    // Stored in whole milliseconds, rounded: 12.3456 s becomes 12346.
    ReplayStore::add(t.when, t.player.carID, t.track, static_cast<int>(std::lround(lineSeconds_ * 1000.0)), bytes);
    online::Service::raceFinished(t.player.carID, t.track, bytes);
}

void MyPlayer::startGhost() {
    if (!GhostSetting::Get()) return;
    const std::string track = engine::world().activeSceneName();
    // Takes the runs in the store's order and races the first that both decodes and passes
    // checkTape(); if none does, ghost_ is left as it was.
    for (const ReplayStore::Best& b : ReplayStore::best(selectedPlayerCar, track)) {
        ReplayTape tape;
        const ReplayRefusal r = decodeReplay(b.tape, tape);
        if (r != ReplayRefusal::None) {
            engine::Log::warning("Replay: a kept best run is not used: " + std::string(refusalText(r)));
            continue;
        }
        // A best run is raced only when its race is one this game can have run.
        std::string why;
        if (checkTape(tape, {}, &why) != ReplayRefusal::None) {
            engine::Log::warning("Replay: a kept best run is not used: " + why);
            continue;
        }
        ghost_ = std::make_unique<ReplayGhost>(std::move(tape), finishLineZ, engine::Vec3(1.5f, 0.0f, 0.0f));
        return;
    }
}

std::optional<double> MyPlayer::versusBest() const {
    if (!ghost_ || lineSeconds_ < 0.0 || ghost_->lineSeconds() < 0.0) return std::nullopt;
    // Negative means the player was quicker: 12.10 s against the ghost's 12.45 s gives -0.35.
    return lineSeconds_ - ghost_->lineSeconds();
}

// A live race passes its claims on to bp. A replay leaves bp alone and holds the first claim in
// replayWinner_, so a later one cannot change the result.
void MyPlayer::claimFinish(bool player) {
    if (!replaying()) {
        if (player) bp.PlayerGotToFinish();
        else bp.OponentGotToFinish();
    } else if (replayWinner_ == "NOONE") {
        replayWinner_ = player ? "PLAYER" : "OPONENT";
    }
}

void MyPlayer::beforeStep() {
    const long s = engine::Time::fixedStepCount();
    if (s == lastEngineStep_) return;
    // Set before the pause test, so an engine step that began paused stays uncounted even if the
    // pause ends within it.
    lastEngineStep_ = s;
    if (pause) return;  // race steps stand still while the race (or the replay) is paused
    if (replaying()) {
        // With raceStep_ at 120, a mark at 120 is applied before the count becomes 121. Marks
        // sharing a step run in tape order.
        while (replayNext_ < replay_->marks.size() && replay_->marks[replayNext_].step <= raceStep_)
            applyEvent(replay_->marks[replayNext_++].event);
        // A tape without marks counts as ending at step 0, so it runs out when raceStep_ reaches
        // 1501.
        const std::uint32_t last = replay_->marks.empty() ? 0 : replay_->marks.back().step;
        if (replayNext_ == replay_->marks.size() && raceStep_ > last + kStepsPastTape) LoadLevelExit();
    }
    ++raceStep_;
}

void MyPlayer::applyEvent(ReplayEvent e) {
    switch (e) {
        case ReplayEvent::ShiftUp: ShiftUpPressed(); break;
        case ReplayEvent::ShiftDown: ShiftDownPressed(); break;
        case ReplayEvent::Pause:
        case ReplayEvent::Resume: break;  // the race stood still; nothing to show
        case ReplayEvent::Restart:
            playerGUI = PlayerGUI::none;
            RestartLevel();
            break;
        case ReplayEvent::Lights: StageLights(); break;
        case ReplayEvent::Controls: StageControls(); break;
        case ReplayEvent::Ready: StageReady(); break;
        case ReplayEvent::Set: StageSet(); break;
        case ReplayEvent::Check: StageCheck(); break;
        case ReplayEvent::Go: StageGo(); break;
        case ReplayEvent::GoOff: StageGoOff(); break;
        case ReplayEvent::FinishSeen: FinishLine(); break;
        case ReplayEvent::FinishBrake: StageFinishBrake(); break;
        case ReplayEvent::Exit: LoadLevelExit(); break;
        case ReplayEvent::OppRev:
            if (oponent_) oponent_->StageRev();
            break;
        case ReplayEvent::OppFirst:
            if (oponent_) oponent_->StageFirstGear();
            break;
        case ReplayEvent::OppBrake:
            if (oponent_) oponent_->StageFinishBrake();
            break;
        case ReplayEvent::Count: break;
    }
}
