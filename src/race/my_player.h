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
#include <tuple>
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
#include "race/race_referee.h"
#include "race/speed_feel.h"
#include "race/start_tree.h"
#include "race/time_slip.h"
#include "gui/resource_path.h"

class ReplayGhost;

// The race's clock, tape and verdict are the referee's (race/race_referee.h): the controller
// tells it the race's moments and takes the player's own events from it in a replay; the
// opponent talks to the same referee and the two never meet.
class MyPlayer : public engine::Script, private RaceReferee::Listener {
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

    // What start() reads and places, read ahead into the race scene's preview while it loads
    // (ScriptRegistry's preload): the controls' pictures and the player's car.
    static void preload(engine::World& preview);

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
    // What the overlay shows when a pause or the quit dialog ends.
    PlayerGUI afterPause() const;

    // --- replays ---
    // A live race notes every event that changes a car between two fixed steps; a replay
    // (a tape handed over by ReplaySession) runs none of the race's timed sequences and
    // applies the tape's events before the same race steps instead, writing nothing to
    // the store.
    bool replaying() const { return referee_.replaying(); }
    std::uint32_t raceStep() const { return referee_.raceStep(); }
    const ReplayRecorder& recorder() const { return referee_.recorder(); }
    const RaceReferee& referee() const { return referee_; }
    void note(ReplayEvent e) { referee_.note(e); }
    // The first car past the line claims the race: the store in a race, memory in a replay.
    const std::string& replayWinner() const { return referee_.winner(); }
    // The race step after which each car was first past the line (-1 before), seen on
    // every step.
    long playerCrossStep() const { return referee_.crossStep(RaceReferee::Side::Player); }
    long oponentCrossStep() const { return referee_.crossStep(RaceReferee::Side::Oponent); }
    // Seconds from the GO that counted to the player's crossing, interpolated within the
    // step (-1 before).
    double lineSeconds() const { return referee_.lineSeconds(); }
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

    // The opponent's car and slip, as it joined the race (null when the scene has none).
    const WholeCar* oponentCar() const { return referee_.car(RaceReferee::Side::Oponent); }
    const TimeSlip* oponentSlip() const { return referee_.slip(RaceReferee::Side::Oponent); }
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
    // `size`, or smaller where the read-out's widest lines beside the mirror's picture would
    // reach over it; kept per screen size and language.
    int readoutSizeClearOfMirror(int size);

    void startStoplight();
    void beforeStep();  // once per fixed step: the referee's step, the end of a tape run out
    void onTapeEvent(ReplayEvent e) override;
    void GUIReplay();
    void startGhost();

    RaceReferee referee_;
    TimeSlip slip_;
    HudLayout layout_;
    StartTree tree_;
    ProgressStrip strip_;
    SpeedFeel feel_;
    std::unique_ptr<ReplayGhost> ghost_;
    PlayerGUI beforeViewerPause_ = PlayerGUI::none;
    std::tuple<float, float, int, std::string, std::string> readoutFitKey_;
    int readoutFitSize_ = 0;
    bool quitFocusNo_ = false;  // the quit dialog came from the back key: its next repaint focuses NO
    std::string readout_;  // reused from pass to pass
};
