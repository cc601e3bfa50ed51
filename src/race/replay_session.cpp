/*
 * Carries replays between scenes and to and from disk, through one state object that lives as long
 * as the program. A tape from a file goes through load, then start, then play, which reruns the
 * race off screen before anything is stored as playing. The race scene then reads the tape, its
 * verdict and the return scene until endReplay clears the first two. Saving is separate and
 * touches none of this state.
 */
#include "race/replay_session.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"
#include "gui/notice_line.h"
#include "progress/database.h"
#include "texts/replay_texts.h"

namespace fs = std::filesystem;

namespace {

// The finished race and the replay being played are held apart, so playing or ending a replay
// leaves the finished tape in place.
struct State {
    std::optional<ReplayTape> finished;
    std::optional<double> versusBest;
    std::optional<ReplayTape> playing;
    std::optional<RaceResult> verdict;
    std::string returnScene = "SHOWROOM";
};

State& state() {
    // Built on first use, so it does not depend on the order in which other files' globals are set
    // up.
    static State s;
    return s;
}


// Folds the detailed refusals into the few lines a player is shown; the log gets the exact reason.
// None gives an empty string.
std::string screenReason(ReplayRefusal r) {
    switch (r) {
        case ReplayRefusal::NotAReplay: return ReplayTexts::notAReplay();
        case ReplayRefusal::OtherVersion: return ReplayTexts::otherVersion();
        case ReplayRefusal::OtherFingerprint: return ReplayTexts::otherFingerprint();
        case ReplayRefusal::Damaged: return ReplayTexts::damaged();
        case ReplayRefusal::Unreadable: return ReplayTexts::unreadable();
        case ReplayRefusal::TooLong: return ReplayTexts::damaged();
        case ReplayRefusal::NotARaceTrack:
        case ReplayRefusal::ImpossibleCar:
        case ReplayRefusal::ImpossibleItems:
        case ReplayRefusal::PowerDisagrees:
        case ReplayRefusal::CountdownOffRules:
        case ReplayRefusal::OffRules:
        case ReplayRefusal::NeverFinishes:
        case ReplayRefusal::PressesTooClose: return ReplayTexts::notARace();
        case ReplayRefusal::None: break;
    }
    return {};
}
// 1 MiB (1048576 bytes); a file of exactly this size still passes.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

}  // namespace

void ReplaySession::keepFinished(ReplayTape tape) { state().finished = std::move(tape); }
void ReplaySession::forgetFinished() {
    state().finished.reset();
    state().versusBest.reset();
}
void ReplaySession::keepVersusBest(std::optional<double> s) { state().versusBest = s; }
std::optional<double> ReplaySession::versusBest() { return state().versusBest; }
// The pointer goes into the shared state: forgetFinished or reset leaves it dangling, and
// keepFinished changes the tape behind it.
const ReplayTape* ReplaySession::lastFinished() { return state().finished ? &*state().finished : nullptr; }

// On refusal the state is left untouched, so a replay already pending stays. The rerace must come
// before the move, which empties `tape`.
bool ReplaySession::play(ReplayTape tape, std::string returnScene) {
    RaceResult verdict = rerace(tape);
    if (!verdict.ok()) {
        engine::Log::error("Replay: refused: " + verdict.why);
        NoticeLine::show(ReplayTexts::refused(screenReason(verdict.refusal)));
        return false;
    }
    state().playing = std::move(tape);
    state().verdict = std::move(verdict);
    state().returnScene = std::move(returnScene);
    return true;
}
const ReplayTape* ReplaySession::playing() { return state().playing ? &*state().playing : nullptr; }
const RaceResult* ReplaySession::verdict() { return state().playing && state().verdict ? &*state().verdict : nullptr; }
const std::string& ReplaySession::returnScene() { return state().returnScene; }
// The return scene is kept, so it can still be read after the replay has ended.
void ReplaySession::endReplay() {
    state().playing.reset();
    state().verdict.reset();
}

// The stamp is local time to the second and takes 15 characters plus the terminator. Tapes with
// the same second, car and track get the same name.
std::string ReplaySession::fileName(const ReplayTape& tape) {
    const std::time_t t = static_cast<std::time_t>(tape.when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return "replay-" + std::string(stamp) + "-car" + std::to_string(tape.player.carID) + "-" + tape.track + ".drr";
}

// A store path that is a bare file name has no parent folder, so it falls through to the
// platform's folder like a store held in memory.
std::string ReplaySession::dataFolder() {
    if (const engine::PrefStore* s = engine::Prefs::store(); s && s->persistent()) {
        const fs::path folder = fs::path(s->path()).parent_path();
        if (!folder.empty()) return folder.string();
    }
    return engine::Application::platform().userDataFolder();
}

std::string ReplaySession::save(const ReplayTape& tape, const std::string& folder, std::string& error) {
    if (folder.empty()) {
        error = "no data folder to write to";
        return {};
    }
    const fs::path path = fs::path(folder) / fileName(tape);
    const fs::path part = path.string() + ".part";
    const std::vector<std::uint8_t> bytes = encodeReplay(tape);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // Checked after the flush, so a failed open, a short write and a full disk all end up
        // here.
        if (!out) {
            error = "cannot write " + part.string();
            std::error_code ec;
            fs::remove(part, ec);
            return {};
        }
    }
    // Written whole under another name first, so a file of this name is never half a replay.
    std::error_code ec;
    // Both names are in the same folder, so this is a plain rename; an existing file of that name
    // is replaced.
    fs::rename(part, path, ec);
    if (ec) {
        error = "cannot write " + path.string() + ": " + ec.message();
        fs::remove(part, ec);
        return {};
    }
    return path.string();
}

// `out` is assigned only on success; after a refusal the caller's tape is as it was. The size is
// checked before reading, so an oversized file is never taken into memory.
ReplayRefusal ReplaySession::load(const std::string& path, ReplayTape& out) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return ReplayRefusal::Unreadable;
    if (size > kMaxFileBytes) return ReplayRefusal::NotAReplay;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReplayRefusal::Unreadable;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReplayTape tape;
    const ReplayRefusal r = decodeReplay(bytes, tape);
    if (r != ReplayRefusal::None) return r;
    if (tape.track != Database::CITY && tape.track != Database::KANAL && tape.track != Database::TUNEL)
        return ReplayRefusal::Damaged;
    out = std::move(tape);
    return ReplayRefusal::None;
}

bool ReplaySession::start(ReplayTape tape, std::string returnScene, bool now) {
    // Copied first, because the tape is moved away on the next line and the name is needed for
    // loading and for the log.
    const std::string track = tape.track;
    if (!play(std::move(tape), std::move(returnScene))) return false;
    engine::World& world = engine::world();
    if (now ? world.loadScene(track) : world.loadSceneAsync(track)) return true;
    // play has already stored the tape, so it has to be dropped again here.
    endReplay();
    engine::Log::error("Replay: not played: its track " + track + " does not load");
    NoticeLine::show(ReplayTexts::refused(ReplayTexts::noTrack()));
    return false;
}

// Only load's refusals are reported here; start and play report their own, so each failure gives
// one notice.
bool ReplaySession::playFile(const std::string& path, std::string returnScene) {
    ReplayTape tape;
    const ReplayRefusal r = load(path, tape);
    if (r != ReplayRefusal::None) {
        engine::Log::error("Replay: " + path + " refused: " + std::string(refusalText(r)));
        NoticeLine::show(ReplayTexts::refused(screenReason(r)));
        return false;
    }
    return start(std::move(tape), std::move(returnScene), true);
}

void ReplaySession::reset() { state() = State{}; }
