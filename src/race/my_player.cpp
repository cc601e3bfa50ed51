#include "race/my_player.h"

#include <limits>

#include "car/car_parameters.h"
#include "car/menu_music.h"
#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "progress/database_static.h"
#include "race/oponent.h"
#include "race/race_rules.h"
#include "race/run_report.h"
#include "progress/run_store.h"
#include "race/replay_ghost.h"
#include "race/replay_session.h"

namespace {

// A required object of the race scene; a missing one is a content error, logged once.
engine::GameObject* requireObject(const char* name) {
    engine::GameObject* o = engine::findObject(name);
    if (!o) engine::Log::error(std::string("Cant find game object named: ") + name);
    return o;
}

MenuMusic* menuMusic() {
    engine::GameObject* o = engine::findObject("menumusic");
    return o ? o->getComponent<MenuMusic>() : nullptr;
}

}  // namespace

void MyPlayer::start() {
    gaugekmh = DatabaseStatic::GetGaugeKMH();

    cameraMirror = requireObject("Camera");
    showMirror(false);

    // Without a finish line nobody can finish; the race runs until the player quits.
    if (engine::GameObject* finish = requireObject("finish"))
        finishLineZ = finish->transform().position().z;
    else
        finishLineZ = std::numeric_limits<float>::infinity();

    if (engine::GameObject* script = requireObject("SCRIPT")) {
        oponent_ = script->getComponent<Oponent>();
        if (!oponent_) engine::Log::error("Object SCRIPT carries no Oponent");
    }
    if (oponent_) oponent_->race = this;

    tree_.attach();
    replay_ = ReplaySession::playing();
    if (!replaying()) {  // a replay leaves the store and the last run as they are
        bp.ResetirajWinner();
        RunStore::clearLastRun();  // a race quit before the line shows no slip
    }

    shifterSkin = engine::Resources::load<engine::Skin>(rp.ShifterSkin());
    if (!shifterSkin) shifterSkin = engine::Skin::makeDefault();  // the loader logged why
    if (shifterSkin->customStyles.size() < 8) {
        engine::Log::error("GUI skin " + rp.ShifterSkin() + " has fewer than 8 custom styles");
        shifterSkin->customStyles.resize(8);
    }
    clock = engine::Resources::load<engine::Texture>(rp.ResourceSat());
    needle = engine::Resources::load<engine::Texture>(rp.ShifterNeedle());
    lightRed = engine::Resources::load<engine::Texture>("gui/shifter/light/lightRed");
    lightYellow = engine::Resources::load<engine::Texture>("gui/shifter/light/lightYellow");
    lightGreen = engine::Resources::load<engine::Texture>("gui/shifter/light/lightGreen");
    strip_.load();

    autoCR = std::make_unique<WholeCar>();
    cameraMain = std::make_unique<cameraRigging>();
    readout_.reserve(64);
    initializePlayer();
    feel_.start(engine::findObject("PLAYER_KAMERA"));

    if (MenuMusic* music = menuMusic()) music->StopMusic();
}

void MyPlayer::initializePlayer() {
    selectedPlayerCar = bp.playerCar();
    ready_texture = engine::Resources::load<engine::Texture>("RdySetGo/READY_MESSAGE");
    set_texture = engine::Resources::load<engine::Texture>("RdySetGo/SET_MESSAGE");
    go_texture = engine::Resources::load<engine::Texture>("RdySetGo/GO_MESSAGE");

    CarParameters parameters;
    parameters.active = true;
    parameters.coliders = true;
    parameters.fixLeftRight = true;
    parameters.sound = true;
    parameters.lights = true;
    parameters.oponent = false;
    parameters.carID = selectedPlayerCar;
    parameters.power = 50.0f;  // assembly replaces it with the real power
    parameters.position = {1.5f, 0.0f, 0.0f};
    if (replaying()) {
        // The car as it was built for the race, whatever the store holds now.
        const ReplayCar& c = replay_->player;
        parameters.oponent = true;  // the record is used as it stands
        parameters.carID = selectedPlayerCar = c.carID;
        parameters.carColor = c.color;
        parameters.decal = c.decal;
        parameters.spoiler = c.spoiler;
        parameters.blower = c.blower;
        parameters.power = c.power;
    }
    autoCR->LoadCar(parameters);
    if (!replaying()) {
        beginRecording(parameters);
        startGhost();
    }

    cameraMain->InitializeCamera();
    cameraMain->FollowObject(autoCR->Car);
    resetSlips();
    startStoplight();
}

void MyPlayer::startStoplight() {
    if (!replaying()) startSequence("Stoplight", Stoplight());
}

engine::Sequence MyPlayer::Stoplight() {
    using raceRules::kCountdownWait;
    StageLights();
    co_await engine::wait(kCountdownWait[1]);
    StageControls();
    co_await engine::wait(kCountdownWait[2]);
    StageReady();
    co_await engine::wait(kCountdownWait[3]);
    StageSet();
    co_await engine::wait(kCountdownWait[4]);
    StageCheck();
    co_await engine::wait(kCountdownWait[5]);
    StageGo();
    co_await engine::wait(kCountdownWait[6]);
    StageGoOff();
}

void MyPlayer::StageLights() {
    note(ReplayEvent::Lights);
    startedcoorutine = true;
    autoCR->breaksON = true;
    tree_.show(StartTree::Moment::LineUp);
}

void MyPlayer::StageControls() {
    note(ReplayEvent::Controls);
    tree_.show(StartTree::Moment::Staged);
    if (!pause) {
        playerGUI = PlayerGUI::controls;
        showMirror(true);
    }
}

void MyPlayer::StageReady() {
    note(ReplayEvent::Ready);
    startTextureEnabled = true;
    shown_texture = ready_texture;
    autoCR->gasON = true;  // revs in neutral against the limiter
    autoCR->breaksON = false;
    tree_.show(StartTree::Moment::Ready);
}

void MyPlayer::StageSet() {
    note(ReplayEvent::Set);
    shown_texture = set_texture;
    tree_.show(StartTree::Moment::Set);
}

void MyPlayer::StageCheck() {
    note(ReplayEvent::Check);
    // Only the gear held now counts: a change in the last 0.2 s before GO is allowed.
    if (autoCR->getGear() > 0) StertedEarlier();
    tree_.show(StartTree::Moment::LastAmber);
}

void MyPlayer::StageGo() {
    note(ReplayEvent::Go);
    shown_texture = go_texture;
    tree_.show(StartTree::Moment::Go);
    startedcoorutine = false;
    racestarted = true;
    slip_.go();
    if (oponent_) oponent_->slip.go();
    if (oponent_) oponent_->StartRace();  // also after a false start; it stays on its brakes
    if (playerGUI != PlayerGUI::startedEarlier) {
        goStep_ = raceStep_;
        if (ghost_) ghost_->Go();
    }
}

void MyPlayer::StageGoOff() {
    note(ReplayEvent::GoOff);
    startTextureEnabled = false;
}

void MyPlayer::StertedEarlier() {
    if (oponent_) oponent_->StopRace();
    autoCR->gasON = false;
    autoCR->breaksON = true;
    playerGUI = PlayerGUI::startedEarlier;
    tree_.falseStart();
}

void MyPlayer::fixedUpdate() {
    beforeStep();
    if (pause || !autoCR) return;
    // The camera uses the speed and acceleration of the previous step.
    cameraMain->refreshKameraTransform(autoCR->speedKMH, autoCR->acceleration);
    autoCR->UpdateCarTransform();
    if (ghost_) ghost_->Step();
    if (!autoCR->Car) return;
    slip_.advance(autoCR->speedTransform);  // the car moved by just that
    const double z1 = autoCR->Car->transform().position().z;
    if (playerCross_ < 0 && z1 > finishLineZ) {
        playerCross_ = raceStep_;
        if (goStep_ >= 0) {
            const double z0 = z1 - autoCR->speedTransform;
            const double frac = z1 > z0 ? (finishLineZ - z0) / (z1 - z0) : 1.0;
            lineSeconds_ = (static_cast<double>(playerCross_ - goStep_ - 1) + frac) * engine::Time::kFixedStep;
        }
    }
}

void MyPlayer::update() {
    if (replaying()) {
        if (engine::Input::backKeyDown()) LoadLevelExit();  // a replay's way back
        else if (engine::Input::keyDown(engine::Key::PadStart)) PadPause();
        return;  // its finish comes from the tape
    }
    if (engine::Input::backKeyDown()) {
        playerGUI = PlayerGUI::quit;
        Pause(true);
    } else if (engine::Input::keyDown(engine::Key::PadStart)) {
        PadPause();
    }
    if (!pause && autoCR && autoCR->Car)
        feel_.update(autoCR->speedKMH, autoCR->Car->transform().position(), engine::Time::deltaTime());
    // Checked once per frame, after the frame's fixed steps; strictly past the line.
    if (autoCR && autoCR->Car && autoCR->Car->transform().position().z > finishLineZ &&
        !finishlineBool) {
        finishlineBool = true;
        FinishLine();
    }
}

void MyPlayer::FinishLine() {
    if (finished) return;
    note(ReplayEvent::FinishSeen);
    claimFinish(true);  // claims the race only if the opponent has not
    showMirror(false);
    finished = true;
    if (replaying()) return;  // the brakes and the exit come from the tape
    startSequence("BrakingDelayAtFinish", BrakingDelayAtFinish());
    startSequence("StartLevel", StartLevel());
}

engine::Sequence MyPlayer::BrakingDelayAtFinish() {
    co_await engine::wait(engine::Random::range(0.0f, 0.2f));
    StageFinishBrake();
}

void MyPlayer::StageFinishBrake() {
    note(ReplayEvent::FinishBrake);
    playerGUI = PlayerGUI::none;
    autoCR->gasON = false;
    autoCR->breaksON = true;
}

engine::Sequence MyPlayer::StartLevel() {
    co_await engine::wait(3.0f);
    LoadLevelExit();
}

void MyPlayer::LoadLevelExit() {
    // The 3-second exit and the quit dialog's YES must not load two scenes.
    if (engine::world().loadInProgress()) return;
    if (finished && !replaying()) {
        note(ReplayEvent::Exit);
        engine::PrefTransaction raceEnd;  // the run and its replay are stored together
        storeRun();
        keepFinishedRace();
    }
    if (MenuMusic* music = menuMusic()) music->StartMusic();
    engine::world().loadSceneAsync(replaying() ? ReplaySession::returnScene() : "TROPHEY");
}

void MyPlayer::Pause(bool on) {
    note(on ? ReplayEvent::Pause : ReplayEvent::Resume);
    if (on) {
        if (startedcoorutine) {
            stopSequence("Stoplight");
            startedcoorutine = false;
        }
    } else if (!startedcoorutine && !racestarted) {
        // Paused during the countdown: it starts again from the beginning.
        startStoplight();
    }
    if (autoCR) autoCR->PauseGame(on);
    showMirror(!on);
    pause = on;
    if (oponent_) oponent_->Pause(on);
}

void MyPlayer::RestartLevel() {
    note(ReplayEvent::Restart);
    if (oponent_) oponent_->RestartRace();
    autoCR->gasON = false;
    autoCR->breaksON = false;
    autoCR->setGear(0);
    if (autoCR->Car) {
        engine::Transform& t = autoCR->Car->transform();
        const engine::Vec3 p = t.position();
        t.setPosition({p.x, p.y, 0.0f});
    }
    resetSlips();
    // A countdown still running is left alone; racestarted stays as it was.
    startStoplight();
}

void MyPlayer::onDisable() {
    if (autoCR) autoCR->releaseFMOD();
    if (replaying()) ReplaySession::endReplay();
    replay_ = nullptr;
}

void MyPlayer::resetSlips() {
    const double z = autoCR && autoCR->Car ? autoCR->Car->transform().position().z : 0.0;
    slip_.reset(z, finishLineZ, engine::Time::fixedDeltaTime());
    if (oponent_) oponent_->resetSlip();
}

void MyPlayer::storeRun() {
    const RunRecord run = runReport::build(*this);
    RunStore::store(run);
    runReport::log(run, gaugekmh);
}

void MyPlayer::showMirror(bool on) {
    if (cameraMirror) cameraMirror->setActive(on);
}
