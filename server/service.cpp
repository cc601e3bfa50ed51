/*
 * Answers the HTTP API: it registers players, takes in tapes, and serves boards, single runs and
 * rivals as JSON. A request first passes the pre-routing handler, which starts its clock and
 * limits POSTs by address, then its route, and last the logger. A submitted tape is read, raced
 * again by the worker pool and stored with the figures of that race. Boards are cached under the
 * store's version number, so a change of version retires them. The cache and the remembered
 * version are shared by all request threads under boardsMutex_, which is not held during store
 * calls.
 */
#include "service.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>

#include "tokens.h"

using nlohmann::json;

namespace {

// What the log line of the request being served on this thread needs beyond the request.
thread_local std::chrono::steady_clock::time_point tStart;
// 0 until a route has identified the player. The pre-routing handler resets it, since a thread
// serves many requests.
thread_local std::int64_t tPlayer = 0;

std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Texts from a tape (a refusal naming its track) may hold bytes that are not UTF-8: sent
// with U+FFFD in their place.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(dump(body), "application/json");
}

void fail(httplib::Response& res, int status, const std::string& reason, const std::string& why) {
    answer(res, status, {{"error", why}, {"reason", reason}});
}

// Times are kept in microseconds and sent in whole seconds.
json runJson(const RunRow& r) {
    return {{"rank", r.rank}, {"player", r.player}, {"car", r.car}, {"track", r.track}, {"et_ms", r.etMs},
            {"rt_ms", r.rtMs}, {"trap_kmh", r.trapKmh}, {"run_id", r.id}, {"submitted", r.submittedUs / 1000000}};
}

// The whole text must be a number between lo and hi. "12x" stops before its end and is refused, as
// are an empty text and a value too big for T.
template <class T>
std::optional<T> number(const std::string& s, T lo, T hi) {
    T v{};
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

// A track as a query names it: a scene name, letters only, short.
bool trackName(const std::string& s) {
    // Allowing letters only also keeps the slash out of the name, which separates the parts of the
    // board cache's key.
    if (s.empty() || s.size() > 32) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

// Printable ASCII only in the log: what a client sent cannot forge a line.
std::string clean(const std::string& s, std::size_t max = 200) {
    std::string out;
    for (char c : s.substr(0, max)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    return out;
}

// The scheme is matched exactly, with its capital and one space; the 7 characters of "Bearer " are
// cut off.
std::optional<std::string> bearer(const httplib::Request& req) {
    const std::string h = req.get_header_value("Authorization");
    if (h.rfind("Bearer ", 0) != 0) return std::nullopt;
    return h.substr(7);
}

bool wellFormedToken(const std::string& t) {
    // Checked before the token is hashed, so a text of the wrong form costs no database lookup.
    if (t.size() != 64) return false;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

Service::Service(Store& store, WorkerPool& workers, const NameRules& names, ServiceLimits limits, std::FILE* log)
    : store_(store), workers_(workers), names_(names), limits_(limits),
      posts_(limits.postsPerSecond, limits.postBurst), runs_(limits.runsPerSecond, limits.runBurst), log_(log) {}

// Returns the store's board version, asking at most about once a millisecond while reads come one
// after another. The lock is released during the query, so several threads may ask at the same
// time.
std::int64_t Service::boardVersion() {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(boardsMutex_);
        if (version_ >= 0 && now - versionAt_ < std::chrono::milliseconds(1)) return version_;
    }
    const std::int64_t v = store_.boardVersion();
    std::lock_guard lock(boardsMutex_);
    // A thread whose query was slow may come back with an older number; it must not replace a
    // newer one. `now` was taken before the query, so the remembered value counts as older rather
    // than younger than it is.
    if (v >= version_) {
        version_ = v;
        versionAt_ = now;
    }
    return v;
}

void Service::install(httplib::Server& s) {
    auto address = [this](const httplib::Request& req) {
        if (limits_.trustForwardedFor && req.has_header("X-Forwarded-For")) {
            const std::string f = req.get_header_value("X-Forwarded-For");
            // Proxies append to this header, so the last entry is the one added by the nearest
            // proxy, while earlier ones may be whatever the client sent. "a, b" gives "b".
            const auto comma = f.rfind(',');
            const std::string last = comma == std::string::npos ? f : f.substr(comma + 1);
            // Drops the spaces after the comma. The cut to 64 characters also bounds the size of
            // the rate limiter's keys.
            return clean(last.substr(last.find_first_not_of(' ') == std::string::npos ? 0 : last.find_first_not_of(' ')), 64);
        }
        return req.remote_addr;
    };

    s.set_pre_routing_handler([this, address](const httplib::Request& req, httplib::Response& res) {
        tStart = std::chrono::steady_clock::now();
        tPlayer = 0;
        int retry = 0;
        // Only POSTs are counted here. Handled ends the request, so no route runs after a refusal.
        if (req.method == "POST" && !posts_.take(address(req), retry)) {
            res.set_header("Retry-After", std::to_string(retry));
            fail(res, 429, "rate_limited", "too many requests from this address");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The request line's target as sent: a form body that the library reads into the
    // parameters stays out of the log.
    s.set_logger([this, address](const httplib::Request& req, const httplib::Response& res) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
        char when[32];
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        // One call writes the whole line, and stdio locks the stream for each call, so lines from
        // several threads do not mix.
        std::fprintf(log_, "%s %s %s %s %d %zu %.1fms player=%lld\n", when, clean(address(req), 64).c_str(),
                     clean(req.method, 10).c_str(), clean(req.target).c_str(), res.status, res.body.size(), ms,
                     static_cast<long long>(tPlayer));
        std::fflush(log_);
    });

    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library also calls this for errors that a route answered itself; their body must
        // stay as it is.
        if (!res.body.empty()) return;
        const int st = res.status;
        const char* reason = st == 404 ? "not_found" : st == 413 ? "too_large" : st == 405 ? "bad_method" : "bad_request";
        fail(res, st, reason, st == 404 ? "no such resource" : st == 413 ? "the body is too large" : "bad request");
    });

    // Turns what a route throws into a JSON answer. A store failure becomes 503 with a time to
    // retry, anything else 500. The exception's text goes to stderr only, so the client does not
    // see details of the database.
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        try {
            std::rethrow_exception(ep);
        } catch (const StoreError& e) {
            std::fprintf(stderr, "store: %s\n", e.what());
            res.set_header("Retry-After", "1");
            fail(res, 503, "store_unavailable", "the database cannot be reached");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            fail(res, 500, "internal", "internal error");
        } catch (...) {
            fail(res, 500, "internal", "internal error");
        }
    });

    s.Post("/v1/players", [this](const httplib::Request& req, httplib::Response& res) {
        // With false as the last argument, parse returns a discarded value on bad JSON instead of
        // throwing, and is_object is then false.
        const json body = json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
            return fail(res, 400, "bad_json", "the body must be {\"name\": \"...\"}");
        const NameRules::Checked n = names_.check(body["name"].get<std::string>());
        if (!n.error.empty()) return fail(res, 400, "bad_name", n.error);
        // The plain token is sent in this one answer; the store is given its hash, so the token
        // cannot be read back from there.
        const std::string token = newToken();
        const auto id = store_.addPlayer(n.name, n.key, tokenHash(token), nowUs());
        // The insert itself tells whether the name was free. Asking first would leave a gap in
        // which two requests could both find it free.
        if (!id) return fail(res, 409, "name_taken", "that name is taken");
        tPlayer = *id;
        answer(res, 201, {{"player_id", *id}, {"name", n.name}, {"token", token}});
    });

    s.Post("/v1/runs", [this](const httplib::Request& req, httplib::Response& res) {
        const auto token = bearer(req);
        if (!token) return fail(res, 401, "no_token", "Authorization: Bearer TOKEN is required");
        // A malformed token and an unknown one get the same 401.
        const auto player = wellFormedToken(*token) ? store_.playerByToken(tokenHash(*token)) : std::nullopt;
        if (!player) return fail(res, 401, "bad_token", "the token is not a player's");
        tPlayer = player->id;
        if (req.body.size() > limits_.maxTapeBytes) return fail(res, 413, "too_large", "a tape is at most 4096 bytes");
        int retry = 0;
        // Counted by player, on top of the limit by address. Since it comes before the tape is
        // read, a refused tape uses up a token as well.
        if (!runs_.take(std::to_string(player->id), retry)) {
            res.set_header("Retry-After", std::to_string(retry));
            return fail(res, 429, "rate_limited", "too many runs from this player");
        }
        const std::vector<std::uint8_t> tape(req.body.begin(), req.body.end());
        std::string key;
        // Decodes the tape without racing it, so an unreadable one never takes a place in the
        // workers' queue. `key` receives the hash that names the race.
        if (const auto refused = readTape(tape, key))
            return answer(res, 422, {{"error", refused->error}, {"reason", refused->reason}});
        // An empty result means the pool took no more work; the client is told when to come back
        // instead of waiting here.
        auto pending = workers_.submit(tape);
        if (!pending) {
            res.set_header("Retry-After", std::to_string(limits_.retryAfterBusy));
            return fail(res, 503, "busy", "every re-race worker is busy; try again shortly");
        }
        // Blocks this connection's thread until the race has been run. Car, track and times then
        // come from the verdict, not from anything the client claims.
        const RaceVerdict v = pending->get();
        if (!v.timed()) return answer(res, 422, {{"error", v.error}, {"reason", v.reason}});
        NewRun run{player->id, v.car, v.track, v.etMs, v.rtMs, v.trapKmh, nowUs(), key, tape};
        const AddedRun added = store_.addRun(run);
        {
            std::lock_guard lock(boardsMutex_);
            versionAt_ = {};  // this server's next board read asks the database
        }
        if (added.duplicate) {
            json j = {{"error", "this race was submitted before"}, {"reason", "duplicate"}};
            // The earlier run's id is told only to the player who owns it.
            if (added.duplicateOwner == player->id) j["run_id"] = added.runId;
            return answer(res, 422, j);
        }
        // The rank is asked for after the run is stored, with the same submission time, so it
        // describes this very run.
        answer(res, 201, {{"run_id", added.runId}, {"car", v.car}, {"track", v.track}, {"et_ms", v.etMs},
                          {"rt_ms", v.rtMs}, {"trap_kmh", v.trapKmh},
                          {"rank", store_.rankOf(v.car, v.track, v.etMs, run.submittedUs, player->id)}});
    });

    s.Get("/v1/leaderboard", [this](const httplib::Request& req, httplib::Response& res) {
        // Filters that are not given stay unset and match nothing in particular; a filter that is
        // given but malformed is an error, not ignored.
        BoardQuery q;
        if (req.has_param("car")) {
            q.car = number<int>(req.get_param_value("car"), 0, 1000);
            if (!q.car) return fail(res, 400, "bad_query", "car must be a car number");
        }
        if (req.has_param("track")) {
            q.track = req.get_param_value("track");
            if (!trackName(*q.track)) return fail(res, 400, "bad_query", "track must be a track's name");
        }
        if (req.has_param("limit")) {
            const auto l = number<int>(req.get_param_value("limit"), 1, 1000);
            if (!l) return fail(res, 400, "bad_query", "limit must be 1 to 1000");
            q.limit = *l;
        }
        // The version first: a run stored while the board is read moves it past this board.
        const std::int64_t version = boardVersion();
        // Car 3 without a track and with limit 50 gives "3//50"; no car and no track give "//50".
        const std::string key = (q.car ? std::to_string(*q.car) : "") + "/" + q.track.value_or("") + "/" + std::to_string(q.limit);
        {
            std::lock_guard lock(boardsMutex_);
            // A cached body is used only if it was built under the very version just read.
            // Otherwise the board is read again, outside the lock, and two requests may do so at
            // once.
            if (auto it = boards_.find(key); it != boards_.end() && it->second.version == version) {
                res.status = 200;
                return res.set_content(it->second.body, "application/json");
            }
        }
        json runs = json::array();
        for (const RunRow& r : store_.board(q)) runs.push_back(runJson(r));
        const std::string body = dump(json{{"runs", runs}});
        {
            std::lock_guard lock(boardsMutex_);
            if (boards_.size() > 4096) boards_.clear();  // every filter and limit at once: start again
            CachedBoard& b = boards_[key];
            // A request that read its version earlier may finish later; its older board must not
            // replace a newer one.
            if (version >= b.version) b = {version, body};
        }
        res.status = 200;
        res.set_content(body, "application/json");
    });

    // At most 18 digits, so std::stoll cannot overflow 64 bits; a longer number matches no route.
    s.Get(R"(/v1/runs/(\d{1,18}))", [this](const httplib::Request& req, httplib::Response& res) {
        const auto r = store_.run(std::stoll(req.matches[1]));
        if (!r) return fail(res, 404, "not_found", "no such run");
        json j = runJson(*r);
        // The rank belongs to a place on a board, and this run was fetched on its own.
        j.erase("rank");
        j["player_id"] = r->playerId;
        answer(res, 200, j);
    });

    s.Get(R"(/v1/runs/(\d{1,18})/tape)", [this](const httplib::Request& req, httplib::Response& res) {
        const auto t = store_.tape(std::stoll(req.matches[1]));
        if (!t) return fail(res, 404, "not_found", "no such run");
        res.status = 200;
        res.set_content(std::string(t->begin(), t->end()), "application/octet-stream");
    });

    s.Get("/v1/rivals", [this](const httplib::Request& req, httplib::Response& res) {
        // A missing parameter reads as an empty text, which number and trackName refuse, so absent
        // and malformed values share one answer.
        const auto car = number<int>(req.get_param_value("car"), 0, 1000);
        const std::string track = req.get_param_value("track");
        const auto et = number<int>(req.get_param_value("et_ms"), 0, 10000000);
        if (!car || !trackName(track) || !et) return fail(res, 400, "bad_query", "car, track and et_ms are required");
        // 0 stands for no player to leave out. The token is optional here, but one that is sent
        // and not recognised gives 401 rather than an anonymous answer.
        std::int64_t except = 0;
        if (const auto token = bearer(req)) {
            const auto p = wellFormedToken(*token) ? store_.playerByToken(tokenHash(*token)) : std::nullopt;
            if (!p) return fail(res, 401, "bad_token", "the token is not a player's");
            except = tPlayer = p->id;
        }
        json runs = json::array();
        for (const RunRow& r : store_.rivals(*car, track, *et, except, 5)) runs.push_back(runJson(r));
        answer(res, 200, {{"runs", runs}});
    });

    s.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        // `ok` is a constant: it says that the server answers, not that a query has succeeded.
        answer(res, 200, {{"ok", true}, {"db", store_.kind()}, {"workers", workers_.workers()}, {"queued", workers_.queued()}});
    });
}
