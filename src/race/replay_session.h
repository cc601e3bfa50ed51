#pragma once
// What the replay feature keeps for the whole run of the game (scenes hand nothing to each
// other otherwise): the race just run, and the replay the next race scene is to play and
// where to go when it ends. Refusals are told on screen with the shared notice line
// (gui/notice_line.h). Files live in the data folder, the folder of the store file.
#include <cstdint>
#include <optional>
#include <string>

#include "race/replay_tape.h"
#include "race/rerace.h"

class ReplaySession {
public:
    // The race just run and finished (the result screen replays and saves it).
    static void keepFinished(ReplayTape tape);
    static const ReplayTape* lastFinished();
    static void forgetFinished();  // a new race has begun
    // Seconds behind (+) or ahead (-) of the ghost of the best run at the line, for the
    // race just run; empty when it ran without a ghost or the ghost never got there.
    static void keepVersusBest(std::optional<double> seconds);
    static std::optional<double> versusBest();

    // The next race scene plays `tape` and then loads `returnScene`, once the race has been
    // run again off screen (rerace); a tape it refuses is not played: one line in the log and
    // on screen, and false.
    static bool play(ReplayTape tape, std::string returnScene);
    static const ReplayTape* playing();
    // What the tape being played comes to, as rerace gave it (null when none is played).
    static const RaceResult* verdict();
    static const std::string& returnScene();
    // Called when the replay's scene ends.
    static void endReplay();

    // "replay-YYYYMMDD-HHMMSS-car<N>-<TRACK>.drr" for the race's start time.
    static std::string fileName(const ReplayTape& tape);
    // The data folder ("" when the store lives in memory only and no folder is known).
    static std::string dataFolder();
    // Writes the file; the full path, or "" with `error` set.
    static std::string save(const ReplayTape& tape, const std::string& folder, std::string& error);
    // Reads a replay file into `out`; anything but None is a refusal. A tape whose track is
    // not one of the race tracks is refused as damaged: it could only be a made-up file, and
    // any other scene (the result screen) would take its stored outcome for a race just run.
    static ReplayRefusal load(const std::string& path, ReplayTape& out);
    // Loads `path` and starts it at once (start()), or refuses it with one line in the log
    // and on screen; true when the replay is to be played.
    static bool playFile(const std::string& path, std::string returnScene);
    // Plays `tape` (play()) and loads its race scene, at once (`now`) or as the next scene.
    // A scene that does not load drops the replay with one line in the log and on screen:
    // left pending, it would be played by the player's next race instead of a race.
    static bool start(ReplayTape tape, std::string returnScene, bool now);

    static void reset();  // tests
};
