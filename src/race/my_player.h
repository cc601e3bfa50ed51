#pragma once
// The player's side of a race scene ("CITY", "CANAL", "TUNEL"). On scene start it builds
// the player's car and the chase camera and runs the ready-set-go countdown with its
// false-start check; it steps car and camera on every fixed step, watches the finish line,
// owns pause, quit and the restart after a false start, and leaves for the result screen.
// The overlay (gear buttons, rev gauge, read-out, dialogs) is drawn from the same fields in
// my_player_gui.cpp.
//
// Scene content it relies on: "Camera" (mirror camera, shown only while racing), "finish"
// (its z is the line), "SCRIPT" (carries the Oponent), "PLAYER_KAMERA" (the chase camera),
// and optionally the persistent "menumusic".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "car/camera_rigging.h"
#include "car/whole_car.h"
#include "engine/gui/gui.h"
#include "engine/resources/texture.h"
#include "engine/scene/components.h"
#include "engine/scene/script.h"
#include "progress/database.h"
#include "race/hud_layout.h"
#include "race/player_gui.h"
#include "race/progress_strip.h"
#include "race/speed_feel.h"
#include "race/replay_recorder.h"
#include "race/start_tree.h"
#include "race/time_slip.h"
#include "gui/resource_path.h"

class Oponent;
class ReplayGhost;

class MyPlayer : public engine::Script {
public:
    PlayerGUI playerGUI = PlayerGUI::none;
    Database bp;
    bool finished = false;
    float finishLineZ = 100.0f;
    std::unique_ptr<WholeCar> autoCR;
    std::unique_ptr<cameraRigging> cameraMain;
    engine::GameObject* cameraMirror = nullptr;
    std::shared_ptr<engine::Texture> lightRed, lightYellow, lightGreen;
    std::shared_ptr<engine::Skin> shifterSkin;
    int selectedPlayerCar = 0;
    std::shared_ptr<engine::Texture> ready_texture, set_texture, go_texture, shown_texture;
    bool startTextureEnabled = false;
    std::vector<engine::MeshRenderer*> mesh_renderers;
    std::shared_ptr<engine::Texture> clock, needle;
    ResourcePath rp;
    bool pause = false;
    bool gaugekmh = true;
    float shiftinfotimer = 0.0f;  // game time until which the last rating shows
    int shiftinfo = 0;            // 0 none, 1 bad, 2 good, 3 perfect
    bool finishlineBool = false;
    bool startedcoorutine = false;  // countdown running, not yet at GO
    bool racestarted = false;       // GO reached at least once in this scene
    float screenWidth = 1280.0f;
    float screenHeight = 720.0f;

    MyPlayer();
    ~MyPlayer() override;

    // --- engine ---
    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onGUI() override;
    void onDisable() override;

    // --- race ---
    void initializePlayer();
    void FinishLine();
    void LoadLevelExit();
    void RestartLevel();
    void Pause(bool on);
    void StertedEarlier();

    // --- overlay (my_player_gui.cpp) ---
    void GUIPause();
    void GUIQuit();
    void GUIStartedEarlier();
    void GUIControl();
    void GUIShiftPrompt();  // "shift up into first" while the car stands in N after GO
    // The two gear inputs, shared by the on-screen buttons and the arrow/W/S keys.
    void ShiftUpPressed();
    void ShiftDownPressed();
    // The pad's Start: the pause button when it is drawn, else the resume button.
    void PadPause();

    // --- replays (my_player_replay.cpp) ---
    // A live race notes every event that changes a car between two fixed steps; a replay
    // (a tape handed over by ReplaySession) runs none of the race's timed sequences and
    // applies the tape's events before the same race steps instead, writing nothing to
    // the store.
    bool replaying() const { return replay_ != nullptr; }
    std::uint32_t raceStep() const { return raceStep_; }
    const ReplayRecorder& recorder() const { return recorder_; }
    void note(ReplayEvent e);
    // Once per fixed step, from whichever car is stepped first.
    void beforeStep();
    // The first car past the line claims the race: the store in a race, memory in a replay.
    void claimFinish(bool player);
    const std::string& replayWinner() const { return replayWinner_; }
    // The race step after which each car was first past the line (-1 before), seen on
    // every step.
    long playerCrossStep() const { return playerCross_; }
    long oponentCrossStep() const { return oponentCross_; }
    void oponentCrossed() {
        if (oponentCross_ < 0) oponentCross_ = raceStep_;
    }
    // Seconds from the GO that counted to the player's crossing, interpolated within the
    // step (-1 before).
    double lineSeconds() const { return lineSeconds_; }
    // The ghost of the best run of this car on this track (null when the switch is off or
    // there is no best), and the player's time at the line against it (+ behind).
    ReplayGhost* ghost() const { return ghost_.get(); }
    std::optional<double> versusBest() const;

    // The countdown's stages and the brakes after the finish, run by the timed sequences
    // in a race and by the tape in a replay.
    void StageLights();
    void StageControls();
    void StageReady();
    void StageSet();
    void StageCheck();
    void StageGo();
    void StageGoOff();
    void StageFinishBrake();

    // The opponent driver found through "SCRIPT" (null when the scene lacks it).
    Oponent* oponent() const { return oponent_; }
    // The player's time slip of the run under way.
    const TimeSlip& slip() const { return slip_; }
    // The overlay's layout for the last GUI pass.
    const HudLayout& layout() const { return layout_; }
    // The lamps of the starting tree on the track, lit with the countdown.
    const StartTree& startTree() const { return tree_; }
    // The widening view and the speed streaks.
    const SpeedFeel& speedFeel() const { return feel_; }

private:
    engine::Sequence Stoplight();
    engine::Sequence BrakingDelayAtFinish();
    engine::Sequence StartLevel();
    void showMirror(bool on);
    void resetSlips();
    void storeRun();  // the finished race into the records, and its slip into the log
    engine::Style& style(int index);
    std::string ratingText() const;  // the last upshift's rating while it is shown

    void startStoplight();
    void beginRecording(const CarParameters& built);
    void applyEvent(ReplayEvent e);
    void keepFinishedRace();
    void GUIReplay();
    void startGhost();

    Oponent* oponent_ = nullptr;
    TimeSlip slip_;
    HudLayout layout_;
    StartTree tree_;
    ProgressStrip strip_;
    SpeedFeel feel_;
    ReplayRecorder recorder_;
    const ReplayTape* replay_ = nullptr;
    std::size_t replayNext_ = 0;
    std::uint32_t raceStep_ = 0;
    long lastEngineStep_ = -1;
    std::string replayWinner_ = "NOONE";
    long playerCross_ = -1, oponentCross_ = -1;
    long goStep_ = -1;  // race step of the GO that counted
    double lineSeconds_ = -1.0;
    std::unique_ptr<ReplayGhost> ghost_;
    PlayerGUI beforeViewerPause_ = PlayerGUI::none;
    std::string readout_;  // reused from pass to pass
};
