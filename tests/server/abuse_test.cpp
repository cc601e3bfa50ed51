// What a hostile or broken client can send: random bodies, tampered tapes with valid
// checksums, oversized bodies and headers, slow connections, bad tokens, names with SQL
// and control characters. Each gets a 4xx (a sound tape may get its 201), never a 5xx
// or a dead server, and /healthz keeps answering within 100 ms all the while.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <mutex>
#include <random>
#include <thread>

#include "server_process.h"
#include "tapes.h"

namespace servertest {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Asks /healthz every 20 ms on a connection of its own; keeps the slowest answer.
class HealthWatch {
public:
    // The thread starts in the constructor and uses the other members through this, which works
    // because thread_ is declared last and so is built after them. stop_ is looked at once per
    // round, so finish() may wait for one request and one 20 ms pause.
    explicit HealthWatch(const ServerProcess& s) : thread_([this, &s] {
        auto c = s.client(5);
        while (!stop_) {
            const auto t0 = Clock::now();
            const auto r = c->Get("/healthz");
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (!r || r->status != 200) ++failures_;
            // This thread alone writes worst_, so comparing first and storing afterwards loses
            // nothing. The lock is for the two strings, which the test thread touches as well. The
            // phase is read when the answer arrives, so a request begun in one phase and answered
            // in the next is charged to the next.
            if (ms > worst_) {
                worst_ = ms;
                std::lock_guard lock(m_);
                worstPhase_ = phase_;
            }
            ++asked_;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }) {}
    // Covers a test that leaves early through an ASSERT: destroying a thread that is still
    // joinable would end the whole process.
    ~HealthWatch() { finish(); }
    void finish() {
        stop_ = true;
        // A second call finds the thread already joined and does nothing, so the test can finish
        // early and the destructor still run.
        if (thread_.joinable()) thread_.join();
    }
    double worstMs() const { return worst_; }
    // What the test was doing, for the report of the slowest answer.
    void phase(std::string p) {
        std::lock_guard lock(m_);
        phase_ = std::move(p);
    }
    std::string worstPhase() {
        std::lock_guard lock(m_);
        return worstPhase_;
    }
    int failures() const { return failures_; }
    int asked() const { return asked_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<double> worst_{0.0};
    std::atomic<int> failures_{0}, asked_{0};
    std::mutex m_;
    std::string phase_ = "start", worstPhase_;
    std::thread thread_;
};

// Gives a raw blocking socket that the caller must close, or -1. The slow connections need it to
// send part of a request, where httplib would send a whole one.
int connectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Registers a name and returns its token. No answer or a status other than 201 gives an empty
// string, so the function also serves to ask whether a name is taken.
std::string token(httplib::Client& c, const std::string& name) {
    const auto r = c.Post("/v1/players", json{{"name", name}}.dump(), "application/json");
    if (!r || r->status != 201) return {};
    return json::parse(r->body)["token"];
}

TEST(ServerAbuse, HostileRequestsGetA4xxAndHealthzStaysQuick) {
    const std::string dir = tempDir("abuse");
    // The rates are given as 0 because the checks leave no room for a 429: the 60 resealed tapes
    // all come from one player and must get 201 or 422.
    ServerProcess s("sqlite:" + dir + "/abuse.db", {"--workers", "4", "--rate-posts", "0", "--rate-runs", "0"});
    ASSERT_TRUE(s.up()) << s.errors();
    // Declared after the server, so it is destroyed first and its thread does not outlive the
    // process it asks.
    HealthWatch health(s);
    auto c = s.client();
    const std::string good = token(*c, "abuser");
    ASSERT_FALSE(good.empty());
    const httplib::Headers auth = {{"Authorization", "Bearer " + good}};
    // The fixed seed repeats the same sequence of numbers in every run of the test.
    std::mt19937 rng(24);
    auto bytes = [&](std::size_t n) {
        std::string b(n, '\0');
        for (char& ch : b) ch = static_cast<char>(rng() & 0xFF);
        return b;
    };
    // The ASSERT leaves only this lambda, so the test goes on after a missing answer and callers
    // must still check r themselves. Parsing with exceptions off turns a body that is not JSON
    // into a value without "reason", which fails the check instead of throwing.
    auto expect4xx = [](const httplib::Result& r, const std::string& what) {
        ASSERT_TRUE(r) << what << ": no answer";
        EXPECT_GE(r->status, 400) << what << ": " << r->body;
        EXPECT_LT(r->status, 500) << what << ": " << r->body;
        EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("reason")) << what << ": " << r->body;
    };

    health.phase("random bodies");
    // 1000 random bodies: to the players, to the runs (raw, and behind a real tape's header).
    const std::vector<std::uint8_t>& real = liveRuns()[0].bytes;
    for (int i = 0; i < 1000; ++i) {
        // The length is 0 to 599 bytes, so an empty body can turn up too.
        std::string b = bytes(rng() % 600);
        switch (i % 4) {
            case 0: expect4xx(c->Post("/v1/players", b, "application/json"), "random player body"); break;
            case 1: expect4xx(c->Post("/v1/runs", auth, b, "application/octet-stream"), "random tape"); break;
            case 2: {
                std::string t(real.begin(), real.end());
                // Changes up to three bytes at offset 13 or later and leaves the first 13 as they
                // were. Nothing is resealed here, unlike the tapes of the next phase.
                for (int k = 0; k < 3; ++k) t[13 + rng() % (t.size() - 13)] = static_cast<char>(rng());
                expect4xx(c->Post("/v1/runs", auth, t, "application/octet-stream"), "a tape with bytes changed");
                break;
            }
            // The leading control character is there to get the name refused whatever bytes
            // follow. Without the replace handler dump() would throw on random bytes that are not
            // UTF-8.
            case 3: expect4xx(c->Post("/v1/players", json{{"name", std::string(1, '\x01') + b.substr(0, 4)}}.dump(-1, ' ', false, json::error_handler_t::replace), "application/json"), "name");
        }
    }
    health.phase("resealed tapes");
    // Tapes resealed with a valid checksum after random changes: timed or refused, never a 5xx.
    for (int i = 0; i < 60; ++i) {
        // A copy, so the shared live runs stay as they are for the other tests. As 3 and 5 have no
        // common factor, 60 rounds pair each of the three tapes with each of the five changes four
        // times: i = 7 takes tape 1 and change 2.
        ReplayTape t = liveRuns()[static_cast<std::size_t>(i) % 3].tape;
        switch (i % 5) {
            // The remainder keeps the event below Count. It may draw the event that was there
            // already, which is one reason why a 201 is accepted below.
            case 0: if (!t.marks.empty()) t.marks[rng() % t.marks.size()].event = static_cast<ReplayEvent>(rng() % static_cast<unsigned>(ReplayEvent::Count)); break;
            // Adds 0 to 49 steps without sorting the marks again, so they may end up out of order.
            case 1: if (!t.marks.empty()) t.marks[rng() % t.marks.size()].step += rng() % 50; break;
            case 2: t.items.push_back(bytes(1 + rng() % 8)); break;
            case 3: t.track = bytes(1 + rng() % 8); break;
            // The draw covers 32 bits, so about half of the values come out negative as an int.
            case 4: t.racesWon = static_cast<int>(rng()); break;
        }
        const std::vector<std::uint8_t> e = encodeReplay(t);
        const auto r = c->Post("/v1/runs", auth, std::string(e.begin(), e.end()), "application/octet-stream");
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->status == 201 || r->status == 422) << r->status << " " << r->body;
    }

    health.phase("oversized");
    // Oversized bodies and headers.
    expect4xx(c->Post("/v1/runs", auth, bytes(4097), "application/octet-stream"), "4097 bytes");
    // expect4xx insists on an answer, so a server that merely closed the connection on a large
    // body would fail here.
    expect4xx(c->Post("/v1/runs", auth, bytes(1 << 20), "application/octet-stream"), "1 MiB");
    expect4xx(c->Post("/v1/players", bytes(8000), "application/json"), "8000-byte player");
    {
        const auto r = c->Get("/v1/leaderboard", {{"X-Padding", std::string(10000, 'a')}});
        if (r) {  // the library may also just close
            EXPECT_GE(r->status, 400) << "a 10 kB header";
        }
    }

    health.phase("bad tokens");
    // Bad tokens.
    const std::string hex64(64, 'a');
    for (const std::string& h : {std::string(), std::string("Bearer"), std::string("Bearer "), "Bearer " + hex64,
                                 "Bearer " + good.substr(1) + "g", "bearer " + good, "Basic " + good,
                                 std::string("Bearer ' OR '1'='1")}) {
        httplib::Headers hh;
        // An empty h stands for a request with no Authorization header at all.
        if (!h.empty()) hh.emplace("Authorization", h);
        // The tape is a real one, so the token is what is wrong with the request. The 401 below
        // also means that the token is judged before the tape. The lower-case "bearer" carries the
        // good token and must be refused as well.
        const auto r = c->Post("/v1/runs", hh, std::string(real.begin(), real.end()), "application/octet-stream");
        expect4xx(r, "token \"" + h + "\"");
        if (r) {
            EXPECT_EQ(r->status, 401) << h;
        }
    }

    health.phase("names");
    // Names: control and invisible characters, too long, empty, bad UTF-8, undrawable.
    for (const std::string& n : {std::string("a\x01") + "b", std::string("tab\tname"), std::string("new\nline"),
                                 std::string("del\x7f"), std::string("zero\u200bwidth"), std::string("rtl\u202e"),
                                 std::string("x'); DROP TABLE players;--"), std::string("12345678901234567"),
                                 std::string(""), std::string("    "), std::string("\xff\xfe"), std::string("\xc0\xaf"),
                                 std::string("\xf4\x8f\xbf\xbd"), std::string("\xe6\xbc\xa2")}) {
        // The replace handler turns bytes that are not UTF-8 into replacement characters, so the
        // server receives well-formed JSON and has to refuse the name itself.
        const auto r = c->Post("/v1/players", json{{"name", n}}.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
        expect4xx(r, "name \"" + n + "\"");
    }
    // SQL that fits a name is a name like any other: stored as written, harmless.
    const std::string sqlName = "';DROP TABLE--";
    ASSERT_FALSE(token(*c, sqlName).empty());
    // Trimmed, this name has 11 characters in 21 bytes. It must pass although 17 ASCII characters
    // were refused above, so a limit counted in bytes would fail here.
    const auto r = c->Post("/v1/players", json{{"name", "  čćđšž ČĆĐŠŽ  "}}.dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201) << "Croatian letters are drawn";
    EXPECT_EQ(json::parse(r->body)["name"], "čćđšž ČĆĐŠŽ") << "trimmed";
    // Each letter has the other case than in the name just stored, so the 409 needs case folding
    // that reaches beyond ASCII.
    const auto same = c->Post("/v1/players", json{{"name", "ČĆĐŠŽ čćđšž"}}.dump(), "application/json");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 409) << "unique regardless of case";

    health.phase("slow connections");
    // Slow connections: 40 clients dribbling a request one byte at a time.
    std::vector<int> slow;
    for (int i = 0; i < 40; ++i)
        if (const int fd = connectLoopback(s.port()); fd >= 0) slow.push_back(fd);
    // The loop sends 12 bytes of this, "POST /v1/pla", so none of the 40 connections gets past the
    // request line.
    const std::string request = "POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 20\r\n\r\n";
    for (std::size_t k = 0; k < 12; ++k) {
        for (int fd : slow) (void)!write(fd, &request[k], 1);
        // While the 40 requests hang half sent, an ordinary client must still get its board in
        // every round.
        const auto ok = c->Get("/v1/leaderboard");
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->status, 200);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // One that falls silent is closed by the server after its read timeout (5 s).
    const int silent = connectLoopback(s.port());
    (void)!write(silent, "GET /healthz HT", 15);
    // Bounds our own read. If the server kept the connection, read would fail after 8 s and waited
    // would exceed the 7.5 s allowed, so the test fails instead of hanging. A close after about 5
    // s returns 0 at once.
    timeval tv{8, 0};
    setsockopt(silent, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[256];
    const auto t0 = Clock::now();
    const ssize_t got = read(silent, buf, sizeof buf);
    const double waited = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_LE(got, 0) << "a half request was answered";
    EXPECT_LT(waited, 7.5) << "the silent connection was kept";
    close(silent);
    for (int fd : slow) close(fd);

    health.phase("after");
    // And the store is whole: the players made are there, the SQL name as written.
    const auto board = c->Get("/v1/leaderboard");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
    EXPECT_EQ(token(*c, sqlName), "") << "the SQL name is taken: it was stored as a name";

    // Joins the watching thread before its figures are read, so the last request is counted and
    // nothing changes between the checks.
    health.finish();
    EXPECT_EQ(health.failures(), 0);
    // Guards against a watch that hardly ran, since no failures and a low worst time would then
    // prove little.
    EXPECT_GT(health.asked(), 50);
    EXPECT_LT(health.worstMs(), 100.0) << "the slowest /healthz answer, while " << health.worstPhase();
    // A form body is read into the parameters by the library: it stays out of the log too.
    expect4xx(c->Post("/v1/players", "token=" + good, "application/x-www-form-urlencoded"), "a form body");
    const std::string log = s.log();
    // The good token went out in the header of many requests and once in a form body, so one
    // search covers both ways into the log.
    EXPECT_EQ(log.find(good), std::string::npos) << "a token in the request log";
    EXPECT_NE(log.find("POST /v1/players 400"), std::string::npos) << "one line per request: " << log.substr(0, 300);
    std::filesystem::remove_all(dir);
}

// The limits answer at once instead of queueing without end.
TEST(ServerAbuse, RateLimitsAndAFullQueueSayWhenToComeBack) {
    const std::string dir = tempDir("limits");
    {
        // Each server has a block of its own, so it is stopped before the next one starts and
        // before the folder is removed.
        ServerProcess s("sqlite:" + dir + "/limits.db", {"--rate-posts", "1/5", "--workers", "1"});
        ASSERT_TRUE(s.up()) << s.errors();
        auto c = s.client();
        int limited = 0;
        for (int i = 0; i < 8; ++i) {
            const auto r = c->Post("/v1/players", json{{"name", "rl" + std::to_string(i)}}.dump(), "application/json");
            ASSERT_TRUE(r);
            if (r->status == 429) {
                ++limited;
                EXPECT_TRUE(r->has_header("Retry-After"));
            }
        }
        // Eight posts against a burst of 5 leave 3 refused. The exact count relies on the loop
        // taking less than a second, before a new token comes in. The names differ, so no post is
        // refused as taken.
        EXPECT_EQ(limited, 3) << "a burst of 5, then a token a second";
    }
    {
        ServerProcess s("sqlite:" + dir + "/queue.db", {"--workers", "1", "--queue", "1", "--rate-posts", "0", "--rate-runs", "0"});
        ASSERT_TRUE(s.up()) << s.errors();
        auto c = s.client();
        const std::string t = token(*c, "queued");
        std::atomic<int> busy{0}, timed{0};
        std::vector<std::thread> senders;
        for (int i = 0; i < 40; ++i)
            senders.emplace_back([&, i] {
                auto cc = s.client();
                // Every sender leaves the scene at a different step, so no tape is a duplicate of
                // another. A 422 would be missing from the sum checked below.
                const auto tape = laterExit(liveRuns()[0].tape, 100 + i);
                const auto r = cc->Post("/v1/runs", {{"Authorization", "Bearer " + t}}, std::string(tape.begin(), tape.end()),
                                        "application/octet-stream");
                if (r && r->status == 503 && r->has_header("Retry-After")) ++busy;
                if (r && r->status == 201) ++timed;
            });
        for (auto& th : senders) th.join();
        EXPECT_GT(busy, 0) << "40 at once on one worker with one place in the queue";
        EXPECT_GT(timed, 0);
        // Each request must end in one of two ways, timed or sent away with a Retry-After; a
        // dropped connection would break the sum.
        EXPECT_EQ(busy + timed, 40);
    }
    {
        // At 0.001 a second a new token takes 1000 s, so the third run cannot slip through however
        // slow the first two are.
        ServerProcess s("sqlite:" + dir + "/runs.db", {"--rate-runs", "0.001/2", "--rate-posts", "0"});
        ASSERT_TRUE(s.up()) << s.errors();
        auto c = s.client();
        const std::string t = token(*c, "eager");
        std::vector<int> statuses;
        for (int i = 0; i < 3; ++i) {
            const auto tape = laterExit(liveRuns()[1].tape, 200 + i);
            const auto r = c->Post("/v1/runs", {{"Authorization", "Bearer " + t}}, std::string(tape.begin(), tape.end()),
                                   "application/octet-stream");
            ASSERT_TRUE(r);
            statuses.push_back(r->status);
        }
        EXPECT_EQ(statuses, (std::vector<int>{201, 201, 429})) << "a burst of two runs per player";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace servertest
