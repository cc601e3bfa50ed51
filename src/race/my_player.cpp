#include "race/my_player.h"

#include <limits>

#include "car/car_parameters.h"
#include "car/menu_music.h"
#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/resources/model.h"
#include "engine/resources/resources.h"
#include "engine/scene/world.h"
#include "progress/database_static.h"
#include "progress/ghost_setting.h"
#include "progress/replay_store.h"
#include "progress/run_store.h"
#include "race/race_rules.h"
#include "race/replay_ghost.h"
#include "race/replay_session.h"
#include "race/rerace.h"
#include "race/run_report.h"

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

using Side = RaceReferee::Side;

// The pictures the race's controls draw: read at the start, and ahead of it by the preload.
struct ControlPictures {
    std::shared_ptr<engine::Skin> skin;
    std::shared_ptr<engine::Texture> clock, needle, lightRed, lightYellow, lightGreen, ready, set, go;
};

ControlPictures readControlPictures(const ResourcePath& rp) {
    auto picture = [](const std::string& path) { return engine::Resources::load<engine::Texture>(path); };
    return {engine::Resources::load<engine::Skin>(rp.ShifterSkin()),
            picture(rp.ResourceSat()),
            picture(rp.ShifterNeedle()),
            picture("gui/shifter/light/lightRed"),
            picture("gui/shifter/light/lightYellow"),
            picture("gui/shifter/light/lightGreen"),
            picture("RdySetGo/READY_MESSAGE"),
            picture("RdySetGo/SET_MESSAGE"),
            picture("RdySetGo/GO_MESSAGE")};
}

}  // namespace

void MyPlayer::preload(engine::World& preview) {
    const ControlPictures p = readControlPictures(ResourcePath{});
    for (const auto& t : {p.clock, p.needle, p.lightRed, p.lightYellow, p.lightGreen, p.ready, p.set, p.go})
        preview.preloadPicture(t);
    preview.preloadSkin(p.skin);
    // The player's car where the race puts it, so that its meshes are drawn ahead too.
    const Database bp;
    if (auto model = engine::Resources::load<engine::Model>(bp.autoModelFileName(bp.playerCar())))
        preview.instantiate(*model, engine::Vec3(raceRules::kPlayerLaneX, 0.0f, 0.0f), engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

MyPlayer::MyPlayer() = default;
MyPlayer::~MyPlayer() {
    if (RaceReferee::active() == &referee_) RaceReferee::setActive(nullptr);
}

void MyPlayer::start() {
    gaugekmh = DatabaseStatic::GetGaugeKMH();

    cameraMirror = requireObject("Camera");
    showMirror(false);

    // Without a finish line nobody can finish; the race runs until the player quits.
    if (engine::GameObject* finish = requireObject("finish"))
        finishLineZ = finish->transform().position().z;
    else
        finishLineZ = std::numeric_limits<float>::infinity();

    requireObject("SCRIPT");  // carries the opponent, which joins the race through the referee
    RaceReferee::setActive(&referee_);

    tree_.attach();
    referee_.play(ReplaySession::playing());
    if (!replaying()) {  // a replay leaves the store and the last run as they are
        bp.ResetirajWinner();
        RunStore::clearLastRun();  // a race quit before the line shows no slip
        referee_.onVerdict([this](Side s) {
            if (s == Side::Player) bp.PlayerGotToFinish();
            else bp.OponentGotToFinish();
        });
    }

    const ControlPictures pictures = readControlPictures(rp);
    shifterSkin = pictures.skin;
    if (!shifterSkin) shifterSkin = engine::Skin::makeDefault();  // the loader logged why
    if (shifterSkin->customStyles.size() < 8) {
        engine::Log::error("GUI skin " + rp.ShifterSkin() + " has fewer than 8 custom styles");
        shifterSkin->customStyles.resize(8);
    }
    clock = pictures.clock;
    needle = pictures.needle;
    lightRed = pictures.lightRed;
    lightYellow = pictures.lightYellow;
    lightGreen = pictures.lightGreen;
    ready_texture = pictures.ready;
    set_texture = pictures.set;
    go_texture = pictures.go;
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
        parameters = raceRules::carFromTape(referee_.playing()->player, raceRules::kPlayerLaneX);
        selectedPlayerCar = parameters.carID;
    }
    autoCR->LoadCar(parameters);
    referee_.join(Side::Player, this, autoCR.get(), &slip_);
    if (!replaying()) {
        std::vector<std::string> items;
        for (const GameItem& item : bp.getListOfInstalledParts(selectedPlayerCar)) items.push_back(item.itemID);
        referee_.recordLive(engine::world().activeSceneName(), DatabaseStatic::GetRacesWon(), parameters, std::move(items));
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
    raceRules::playerEvent(ReplayEvent::Lights, *autoCR, slip_, finishLineZ);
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
    raceRules::playerEvent(ReplayEvent::Ready, *autoCR, slip_, finishLineZ);
    tree_.show(StartTree::Moment::Ready);
}

void MyPlayer::StageSet() {
    note(ReplayEvent::Set);
    shown_texture = set_texture;
    tree_.show(StartTree::Moment::Set);
}

void MyPlayer::StageCheck() {
    note(ReplayEvent::Check);
    if (raceRules::playerEvent(ReplayEvent::Check, *autoCR, slip_, finishLineZ).falseStart) StertedEarlier();
    tree_.show(StartTree::Moment::LastAmber);
}

void MyPlayer::StageGo() {
    note(ReplayEvent::Go);
    shown_texture = go_texture;
    tree_.show(StartTree::Moment::Go);
    startedcoorutine = false;
    racestarted = true;
    raceRules::playerEvent(ReplayEvent::Go, *autoCR, slip_, finishLineZ);
    const bool counts = !referee_.falseStarted();
    referee_.go();  // the opponent goes also after a false start; it stays on its brakes
    if (counts && ghost_) ghost_->Go();
}

void MyPlayer::StageGoOff() {
    note(ReplayEvent::GoOff);
    startTextureEnabled = false;
}

void MyPlayer::StertedEarlier() {
    referee_.falseStart();  // the opponent stops too
    playerGUI = PlayerGUI::startedEarlier;
    tree_.falseStart();
}

void MyPlayer::beforeStep() {
    referee_.beginStep(engine::Time::fixedStepCount());
    if (!pause && referee_.tapeRunOut()) LoadLevelExit();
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
    if (z1 > finishLineZ) referee_.crossed(Side::Player, z1 - autoCR->speedTransform, z1, finishLineZ);
}

void MyPlayer::update() {
    if (replaying()) {
        if (engine::Input::backKeyDown()) LoadLevelExit();  // a replay's way back
        else if (engine::Input::keyDown(engine::Key::PadStart)) PadPause();
        return;  // its finish comes from the tape
    }
    if (engine::Input::backKeyDown()) {
        playerGUI = PlayerGUI::quit;
        quitFocusNo_ = true;  // opened by a key: NO, so back then Enter never quits the race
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
    referee_.claim(Side::Player);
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
    raceRules::playerEvent(ReplayEvent::FinishBrake, *autoCR, slip_, finishLineZ);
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
        referee_.keepFinished(versusBest());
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
    } else if (!startedcoorutine && !racestarted && !referee_.falseStarted()) {
        // Paused during the countdown: it starts again from the beginning. After a false
        // start it waits for RESTART, which puts both cars back on the line first.
        startStoplight();
    } else if (!startedcoorutine && !racestarted) {
        startTextureEnabled = false;  // the stopped countdown never reaches the end that hides its picture
    }
    if (autoCR) autoCR->PauseGame(on);
    showMirror(!on);
    pause = on;
    referee_.pause(on);  // race steps stand still, and the opponent with them
}

void MyPlayer::RestartLevel() {
    note(ReplayEvent::Restart);
    referee_.restart();  // the opponent goes back to its line too
    raceRules::playerEvent(ReplayEvent::Restart, *autoCR, slip_, finishLineZ);
    // A countdown still running is left alone; racestarted stays as it was.
    startStoplight();
}

void MyPlayer::onDisable() {
    if (autoCR) autoCR->releaseFMOD();
    if (replaying()) ReplaySession::endReplay();
    referee_.play(nullptr);
    if (RaceReferee::active() == &referee_) RaceReferee::setActive(nullptr);
}

void MyPlayer::resetSlips() { slip_.reset(autoCR ? autoCR->z() : 0.0, finishLineZ, engine::Time::fixedDeltaTime()); }

void MyPlayer::storeRun() {
    const RunRecord run = runReport::build(*this);
    RunStore::store(run);
    runReport::log(run, gaugekmh);
}

void MyPlayer::showMirror(bool on) {
    if (cameraMirror) cameraMirror->setActive(on);
}

void MyPlayer::onTapeEvent(ReplayEvent e) {
    switch (e) {
        case ReplayEvent::ShiftUp: ShiftUpPressed(); break;
        case ReplayEvent::ShiftDown: ShiftDownPressed(); break;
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
        default: break;  // a pause stood the race still; the opponent's are the opponent's
    }
}

void MyPlayer::startGhost() {
    if (!GhostSetting::Get()) return;
    const std::string track = engine::world().activeSceneName();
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
        ghost_ = std::make_unique<ReplayGhost>(std::move(tape), finishLineZ, engine::Vec3(raceRules::kPlayerLaneX, 0.0f, 0.0f));
        return;
    }
}

std::optional<double> MyPlayer::versusBest() const {
    if (!ghost_ || lineSeconds() < 0.0 || ghost_->lineSeconds() < 0.0) return std::nullopt;
    return lineSeconds() - ghost_->lineSeconds();
}
