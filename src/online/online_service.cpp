/*
 * Keeps the game's view of the service in one State and ties the store's outbox to the sender.
 * start() loads the account and hands waiting rows over; raceFinished() stores a tape first and
 * then passes it on. Answers return through pump() to apply(), which updates the store and State,
 * and the getters read what it left. A row is removed once ranked or refused, so a race without an
 * answer can be sent again after a restart. State has no lock, so its users must share one thread.
 */
#include "online/online_service.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "online/http_client.h"
#include "online/online_sender.h"

namespace online {

namespace {

struct State {
    std::string server;
    std::unique_ptr<Sender> sender;
    std::optional<Account> account;
    bool nameRefused = false;
    // Relies on row ids rising: a row at or below this is already with the sender.
    std::int64_t lastQueuedId = 0;   // the newest outbox row handed to the sender
    std::int64_t lastRaceId = 0;     // the outbox row of the race just finished
    std::map<std::int64_t, Answer> answers;  // this run's answers, by outbox row
    // offline is the present state, saidOffline limits the log to one warning per stretch, and
    // offlineNotice waits for a screen to take it.
    bool offline = false, saidOffline = false, offlineNotice = false;
    Fetch board, rivals, tape;
};

State& state() {
    static State s;
    return s;
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    // Nothing but spaces gives an empty string. For "  Al B " the first kept index is 2 and the
    // last 5, so substr(2, 4) gives "Al B".
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool validServer(const std::string& url) {
    if (url.size() > 200) return false;
    // rfind from position 0 tests the prefix alone. The character test below then bars spaces,
    // control characters and non-ASCII bytes.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
    return std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// The outbox rows not yet handed to the sender, a few at a time.
void handOverQueued() {
    State& s = state();
    if (!s.sender) return;
    for (OutboxRow& row : Tables::queued(Tables::kOutboxKeep)) {
        // A row stays in the store until it is answered, so it is listed here again. With
        // lastQueuedId 7, rows 6 and 7 are skipped and 8 is handed over.
        if (row.id <= s.lastQueuedId) continue;
        s.lastQueuedId = row.id;
        s.sender->queue(std::move(row));
    }
}

void reached() {
    State& s = state();
    if (s.offline) engine::Log::info("Online: the service answers again");
    s.offline = s.saidOffline = false;
}

// The first failure logs and raises the notice; later ones return early until reached() clears
// saidOffline.
void unreachable(const std::string& why) {
    State& s = state();
    s.offline = true;
    if (s.saidOffline) return;
    s.saidOffline = true;
    s.offlineNotice = true;
    engine::Log::warning("Online: OFFLINE: " + why + "; " + std::to_string(Tables::queuedCount()) + " race(s) kept to send later");
}

// The world best and the player's place for the run's car and track: from the board that
// came with the answer, else from the run itself and what was kept before.
void keepBoardFigures(const Ranked& r, const std::optional<std::vector<BoardRun>>& board) {
    State& s = state();
    // Starts with this run as both the world best and the player's own, then lets a kept time
    // replace either when it is no slower. With a new 12300 ms, a kept 12100 of the player's and a
    // kept world best of 11900, both kept times stay, and 12100 brings its old rank along. A kept
    // time of 0 counts as none.
    WorldBest b{r.car, r.track, r.etMs, s.account ? s.account->name : std::string(), r.rank, r.etMs};
    for (const WorldBest& old : Tables::bests(s.server)) {
        if (old.car != r.car || old.track != r.track) continue;
        if (old.myEtMs > 0 && old.myEtMs <= b.myEtMs) {
            b.myRank = old.myRank;
            b.myEtMs = old.myEtMs;
        }
        if (old.worldEtMs > 0 && old.worldEtMs <= b.worldEtMs) {
            b.worldEtMs = old.worldEtMs;
            b.worldPlayer = old.worldPlayer;
        }
    }
    // A board that came with the answer overrides the above: its first row is taken as the world
    // best, and the first row under the player's name, letter case aside, as their place. Without
    // such a row the player's figures stand.
    if (board && !board->empty()) {
        b.worldEtMs = board->front().etMs;
        b.worldPlayer = board->front().player;
        for (const BoardRun& run : *board)
            if (s.account && sameName(run.player, s.account->name)) {
                b.myRank = run.rank;
                b.myEtMs = run.etMs;
                break;
            }
    }
    Tables::keepBest(s.server, b);
}

void apply(SendResult& r) {
    State& s = state();
    using K = SendResult::Kind;
    switch (r.kind) {
        case K::Registered:
            reached();
            // The sender already uses this token for its queue; here it is kept for later starts
            // and for askRivals().
            s.account = Account{r.registration->playerId, r.name, r.registration->token};
            Tables::setAccount(s.server, *s.account);
            engine::Log::info("Online: registered as \"" + r.name + "\" (player " + std::to_string(r.registration->playerId) + ")");
            break;
        case K::NameRefused:
            reached();
            // Makes needsName() true. start() recognises the account saved below by its empty
            // token.
            s.nameRefused = true;
            // Kept so the next start asks for another name.
            Tables::setAccount(s.server, Account{0, r.name, ""});
            engine::Log::warning("Online: the name \"" + r.name + "\" was refused: " + r.why);
            break;
        case K::Ranked: {
            reached();
            const Ranked& k = *r.ranked;
            Answer a{r.outboxId, true, k.rank, k.etMs, k.rtMs, k.trapKmh, k.runId, ""};
            engine::PrefTransaction group;  // the row goes with its answer
            Tables::remove(r.outboxId);
            Tables::keepAnswer(a);
            keepBoardFigures(k, r.board);
            // Keyed by the row's id, so lastRace() finds the result after the row itself is gone.
            s.answers[r.outboxId] = a;
            engine::Log::info("Online: run " + std::to_string(k.runId) + " ranked " + std::to_string(k.rank) + ": ET " +
                              std::to_string(k.etMs) + " ms, R/T " + std::to_string(k.rtMs) + " ms");
            break;
        }
        case K::Refused: {
            reached();
            Answer a{r.outboxId, false, 0, 0, 0, 0.0, 0, r.why};
            engine::PrefTransaction group;
            Tables::remove(r.outboxId);
            Tables::keepAnswer(a);
            s.answers[r.outboxId] = a;
            engine::Log::warning("Online: a run was refused: " + r.why);
            break;
        }
        case K::Unauthorized:
            reached();
            engine::Log::warning("Online: " + r.why + "; registering again");
            // Forgotten in the store too, or the next start would hand the same unknown token to
            // the sender.
            Tables::forgetAccount(s.server);
            s.account.reset();
            s.sender->registerName(Service::name());
            // The refused run is still first in the sender's queue.
            break;
        case K::Unreachable: unreachable(r.why); break;
        case K::Board:
        case K::Rivals:
        case K::Tape: {
            Fetch& f = r.kind == K::Board ? s.board : r.kind == K::Rivals ? s.rivals : s.tape;
            // A tape for a run no longer wanted must not replace the one being waited for.
            if (r.kind == K::Tape && r.runId != f.tapeRunId) break;  // an older ask
            f.state = r.ok ? Fetch::State::Ready : Fetch::State::Failed;
            // A failed fetch carries empty lists, so earlier rows are cleared as well.
            f.runs = std::move(r.runs);
            f.tape = std::move(r.tape);
            if (r.ok) reached();
            else unreachable(r.why);
            break;
        }
    }
}

}  // namespace

// The stored address goes through the same steps as a given one. Trailing slashes are cut because
// the request paths begin with their own.
std::string Service::chooseServer(const std::string& flag, const char* env) {
    std::string url = !flag.empty() ? flag : env && *env ? std::string(env) : std::string();
    if (url == "off") {
        if (engine::Prefs::hasKey(kServerKey)) engine::Prefs::deleteKey(kServerKey);
        return {};
    }
    if (url.empty()) url = engine::Prefs::getString(kServerKey, "");
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.empty()) return {};
    if (!validServer(url)) {
        engine::Log::warning("Online: not an http:// or https:// address, played offline: " + url.substr(0, 200));
        return {};
    }
    // Written after the check and when it differs, so a rejected address does not replace the
    // stored one.
    if (engine::Prefs::getString(kServerKey, "") != url) engine::Prefs::setString(kServerKey, url);
    return url;
}

void Service::start(const std::string& server) {
    State& s = state();
    if (server.empty() || s.sender) return;
    s.server = server;
    s.account = Tables::account(server);
    // An empty token marks a name refused in an earlier run, as saved by apply().
    if (s.account && s.account->token.empty()) {
        s.nameRefused = true;
        s.account.reset();
    }
    s.sender = std::make_unique<Sender>(server);
    engine::Log::info(std::string("Online: sending races to ") + server + ", " + std::to_string(Tables::queuedCount()) +
                      " waiting" + (networkBuilt() ? "" : " (this build has no network library)"));
    // A known account can send at once. Without one, registration starts if a name is stored and
    // was not refused; otherwise races wait for setName(). needsName() tests the sender, so it
    // must exist by here.
    if (s.account) s.sender->setToken(s.account->token);
    else if (!needsName()) s.sender->registerName(name());
    handOverQueued();
}

void Service::stop() {
    State& s = state();
    if (!s.sender) return;
    s.sender->stop();
    s.sender.reset();
    engine::Log::info("Online: stopped; " + std::to_string(Tables::queuedCount()) + " race(s) wait in the outbox");
    // Puts lastQueuedId back to 0: a later start() makes a new, empty sender, which needs the
    // waiting rows again.
    s = State{};
}

bool Service::enabled() { return state().sender != nullptr; }
const std::string& Service::server() { return state().server; }

void Service::pump() {
    State& s = state();
    if (!s.sender) return;
    // take() has released the sender's lock by now, so apply() can call registerName() without a
    // deadlock.
    for (SendResult& r : s.sender->take()) apply(r);
}

bool Service::needsName() {
    const State& s = state();
    return s.sender && (s.nameRefused || !engine::Prefs::hasKey(kNameKey)) && !s.account;
}

std::string Service::name() { return engine::Prefs::getString(kNameKey, "Player"); }

bool Service::validName(const std::string& raw) {
    const std::string n = trim(raw);
    // Counted in bytes after trimming, with inner spaces included.
    if (n.empty() || n.size() > 16) return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '.' || c == '_';
    });
}

void Service::setName(const std::string& raw) {
    State& s = state();
    const std::string n = trim(raw);
    if (!validName(n)) return;
    engine::Prefs::setString(kNameKey, n);
    s.nameRefused = false;
    // With an account the new name is stored but not registered.
    if (s.sender && !s.account) s.sender->registerName(n);
}

void Service::raceFinished(int car, const std::string& track, const std::vector<std::uint8_t>& tape) {
    State& s = state();
    if (!s.sender) return;
    // Stored first, so the sender gets a row whose id its answer can be matched to. An id of 0
    // makes lastRace() report None.
    s.lastRaceId = Tables::queue(car, track, tape);
    if (s.lastRaceId == 0) engine::Log::warning("Online: the race is not in the outbox yet (the store is not writing now)");
    handOverQueued();
}

RaceStatus Service::lastRace() {
    const State& s = state();
    RaceStatus st;
    if (!s.sender || s.lastRaceId == 0) return st;
    st.queued = Tables::queuedCount();
    // An answer comes before the offline flag, so a race ranked before the service went away still
    // shows its rank.
    if (const auto it = s.answers.find(s.lastRaceId); it != s.answers.end()) {
        st.state = it->second.accepted ? RaceStatus::State::Ranked : RaceStatus::State::Refused;
        st.rank = it->second.rank;
        st.refusal = it->second.refusal;
    } else {
        st.state = s.offline ? RaceStatus::State::Queued : RaceStatus::State::Sending;
    }
    return st;
}

bool Service::takeOfflineNotice() {
    State& s = state();
    const bool n = s.offlineNotice;
    s.offlineNotice = false;
    return n;
}

bool Service::offline() { return state().offline; }

void Service::askBoard(int car, const std::string& track, int limit) {
    State& s = state();
    if (!s.sender) return;
    // The limit is held to 1 to 100, so 500 asks for 100. A negative car or an empty track leaves
    // that filter out.
    std::string path = "/v1/leaderboard?limit=" + std::to_string(std::clamp(limit, 1, 100));
    if (car >= 0) path += "&car=" + std::to_string(car);
    if (!track.empty()) path += "&track=" + queryValue(track);
    s.board.state = Fetch::State::Waiting;
    s.sender->ask(SendResult::Kind::Board, {path, 0});
}

const Fetch& Service::board() { return state().board; }

void Service::askRivals(int car, const std::string& track, int etMs) {
    State& s = state();
    if (!s.sender) return;
    s.rivals.state = Fetch::State::Waiting;
    s.sender->ask(SendResult::Kind::Rivals, {"/v1/rivals?car=" + std::to_string(car) + "&track=" + queryValue(track) +
                                                 "&et_ms=" + std::to_string(etMs), 0,
                                             s.account ? s.account->token : std::string()});
}

const Fetch& Service::rivals() { return state().rivals; }

void Service::askTape(std::int64_t runId) {
    State& s = state();
    if (!s.sender) return;
    s.tape.state = Fetch::State::Waiting;
    // apply() compares this with the run id echoed in the answer, so it must name the newest ask.
    s.tape.tapeRunId = runId;
    s.sender->ask(SendResult::Kind::Tape, {"/v1/runs/" + std::to_string(runId) + "/tape", runId});
}

const Fetch& Service::tape() { return state().tape; }

std::vector<WorldBest> Service::bests() {
    const State& s = state();
    return s.sender ? Tables::bests(s.server) : std::vector<WorldBest>{};
}

void Service::setRetryDelay(double first, double longest) {
    // Without a sender this does nothing, and a later start() begins with the default delays.
    if (state().sender) state().sender->setRetryDelay(first, longest);
}

}  // namespace online
