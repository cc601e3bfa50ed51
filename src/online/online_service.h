#pragma once
// The game's side of the online service. With no service address (--online URL, else
// DRAGRACE_ONLINE, else the one remembered in the store) nothing here runs: no thread, no
// table written, no text shown. With one, every finished race's tape is queued in the
// store's outbox and a background thread sends it; the frame thread only hands work over
// and takes answers back in pump(), once a frame, so it never waits for the network. The
// store is touched on the frame thread only.
//
// Answers are kept: a race's world rank or why it was refused (the result screen), the
// world best and the player's rank per car and track (RECORDS). A service that cannot be
// reached, is slow, refuses or answers junk leaves the queue as it is; "OFFLINE" is said
// once until it answers again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/online_answers.h"
#include "online/online_tables.h"

namespace online {

// Where the race just finished stands with the service.
struct RaceStatus {
    enum class State { None, Sending, Ranked, Refused, Offline, Queued } state = State::None;
    int rank = 0;
    std::string refusal;
    int queued = 0;  // races waiting in the outbox
};

// A board, a rivals list or a tape asked of the service.
struct Fetch {
    enum class State { Idle, Waiting, Ready, Failed } state = State::Idle;
    std::vector<BoardRun> runs;
    std::vector<std::uint8_t> tape;
    std::int64_t tapeRunId = 0;
};

class Service {
public:
    static constexpr const char* kServerKey = "ONLINE_SERVER";
    static constexpr const char* kNameKey = "PLAYER_NAME";

    // The address to use: `flag` (from --online) wins over `env` (DRAGRACE_ONLINE) over the
    // stored one; "off" forgets the stored one. A given address is remembered in the store.
    // Empty when there is none or it is not an http:// or https:// address (logged).
    static std::string chooseServer(const std::string& flag, const char* env);
    // Starts the sender for `server` (nothing when empty). Call once the store is open.
    static void start(const std::string& server);
    // Ends the sender's thread, cutting a request under way short; the outbox stays.
    static void stop();
    static bool enabled();
    static const std::string& server();

    // On the frame thread, once a frame: hands queued work over and applies the answers.
    static void pump();

    // The player's name is asked once, on a screen of its own, before the first use.
    static bool needsName();
    static void setName(const std::string& name);
    static std::string name();
    // A name of 1-16 characters after trimming, letters, digits, spaces and - . _ only.
    static bool validName(const std::string& name);

    // A finished race (not a replay): queued and sent. Nothing when not enabled.
    static void raceFinished(int car, const std::string& track, const std::vector<std::uint8_t>& tape);
    // The race most recently finished in this run of the game.
    static RaceStatus lastRace();
    // True once per stretch offline, for the screen that says "OFFLINE".
    static bool takeOfflineNotice();
    static bool offline();

    // The board (car -1 / track "" for all), the runs near `etMs`, a run's tape. A new ask
    // replaces one not yet sent.
    static void askBoard(int car, const std::string& track, int limit = 50);
    static const Fetch& board();
    static void askRivals(int car, const std::string& track, int etMs);
    static const Fetch& rivals();
    static void askTape(std::int64_t runId);
    static const Fetch& tape();

    static std::vector<WorldBest> bests();

    // For tests: the sender's pause after a failed send (seconds), normally 2 doubling to 30.
    static void setRetryDelay(double first, double longest);
};

}  // namespace online
