// The game's online side against a stand-in service that refuses, answers junk, answers
// too much, stalls or forgets the player: the queue is kept (or emptied only by a real
// answer), "OFFLINE" is said once, and the sender stops at once at the game's exit.
// GCC 12 warns falsely of overlapping copies in "literal" + std::string (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/testing/harness.h"
#include "online/http_client.h"
#include "online/online_service.h"
#include "online/online_tables.h"

using namespace online;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kToken(64, 'f');
const std::string kRanked =
    R"({"run_id": 5, "car": 2, "track": "CANAL", "et_ms": 14001, "rt_ms": 233, "trap_kmh": 180.4, "rank": 3})";

// A stand-in service on the loopback; `runs` answers POST /v1/runs.
class StandIn {
public:
    std::function<void(const httplib::Request&, httplib::Response&)> runs, players;
    std::atomic<int> runPosts{0}, playerPosts{0};

    StandIn() {
        players = [](const httplib::Request&, httplib::Response& res) {
            res.status = 201;
            res.set_content(R"({"player_id": 1, "token": ")" + kToken + "\"}", "application/json");
        };
        svr_.Post("/v1/players", [this](const httplib::Request& q, httplib::Response& r) { ++playerPosts; players(q, r); });
        svr_.Post("/v1/runs", [this](const httplib::Request& q, httplib::Response& r) { ++runPosts; runs(q, r); });
        svr_.Get("/v1/leaderboard", [](const httplib::Request&, httplib::Response& r) { r.set_content(R"({"runs": []})", "application/json"); });
        port_ = svr_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        while (!svr_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StandIn() {
        svr_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server svr_;
    int port_ = 0;
    std::thread thread_;
};

// Pumps the service as the frame loop does until `done` or `seconds` pass.
bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        Service::pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

int offlineLines() {
    int n = 0;
    for (const auto& l : engine::Log::captured()) n += l.text.find("OFFLINE") != std::string::npos;
    return n;
}

class OnlineFaults : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::clearCaptured();
        engine::Prefs::setString(Service::kNameKey, "Tena");
    }
    void TearDown() override {
        Service::stop();
        if (HasFailure())
            for (const auto& l : engine::Log::captured()) std::fprintf(stderr, "log: %s\n", l.text.c_str());
    }
    void startAt(const std::string& url) {
        Service::start(Service::chooseServer(url, nullptr));
        Service::setRetryDelay(0.05, 0.2);
    }
    void race() { Service::raceFinished(2, "CANAL", std::vector<std::uint8_t>{'D', 'R', 'R', 'P', 1, 2, 3}); }
    engine::testing::Harness h_;
};

}  // namespace

// The network library is opened by the first request: a game played offline never maps it
// and its TLS libraries. First in this file: a test run before it in the same process may
// have sent a request already.
TEST(OnlineNetwork, TheLibraryIsOpenedByTheFirstRequest) {
    EXPECT_EQ(dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD), nullptr);
    StandIn s;
    HttpRequest q;
    q.url = s.url() + "/v1/leaderboard";
    const std::atomic<bool> cancel{false};
    const HttpAnswer a = send(q, cancel);
    EXPECT_EQ(a.status, 200) << a.failure;
    EXPECT_EQ(a.body, R"({"runs": []})");
    void* opened = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(opened, nullptr);
    if (opened) dlclose(opened);
}

TEST_F(OnlineFaults, RankedRunLeavesTheOutboxWithItsAnswer) {
    StandIn s;
    std::string auth, body;
    s.runs = [&](const httplib::Request& q, httplib::Response& r) {
        auth = q.get_header_value("Authorization");
        body = q.body;
        r.status = 201;
        r.set_content(kRanked, "application/json");
    };
    startAt(s.url());
    race();
    ASSERT_TRUE(pumpUntil([] { return Service::lastRace().state == RaceStatus::State::Ranked; }));
    EXPECT_EQ(Service::lastRace().rank, 3);
    EXPECT_EQ(Tables::queuedCount(), 0);
    EXPECT_EQ(auth, "Bearer " + kToken);
    EXPECT_EQ(body, std::string("DRRP\x01\x02\x03", 7));
    ASSERT_EQ(Service::bests().size(), 1u);
    EXPECT_EQ(Service::bests()[0].myRank, 3);
    EXPECT_EQ(Service::bests()[0].worldEtMs, 14001);
    // The token is in the store, never in the log.
    for (const auto& l : engine::Log::captured()) EXPECT_EQ(l.text.find(kToken), std::string::npos) << l.text;
    EXPECT_EQ(offlineLines(), 0);
}

TEST_F(OnlineFaults, RefusedRunLeavesTheOutboxWithTheReason) {
    StandIn s;
    s.runs = [](const httplib::Request&, httplib::Response& r) {
        r.status = 422;
        r.set_content(R"({"error": "presses closer than a finger can make", "reason": "presses_too_close"})", "application/json");
    };
    startAt(s.url());
    race();
    ASSERT_TRUE(pumpUntil([] { return Service::lastRace().state == RaceStatus::State::Refused; }));
    EXPECT_EQ(Service::lastRace().refusal, "presses closer than a finger can make");
    EXPECT_EQ(Tables::queuedCount(), 0);
    EXPECT_EQ(s.runPosts.load(), 1);
}

TEST_F(OnlineFaults, JunkOrFailingServiceKeepsTheQueueAndSaysOfflineOnce) {
    const struct {
        const char* what;
        int status;
        std::string body;
    } cases[] = {
        {"not json", 201, "<html>hello</html>"},
        {"a wrong type", 201, R"({"run_id": "5", "car": 2, "track": "CANAL", "et_ms": 1, "rt_ms": 1, "trap_kmh": 1, "rank": 1})"},
        {"an answer too long to read", 201, std::string(2 * 1024 * 1024, ' ') + kRanked},
        {"a server error", 500, "oops"},
        {"busy", 503, R"({"error": "busy"})"},
        {"rate limited", 429, R"({"error": "slow down"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Log::clearCaptured();
        StandIn s;
        s.runs = [&](const httplib::Request&, httplib::Response& r) {
            r.status = c.status;
            r.set_content(c.body, "application/json");
        };
        startAt(s.url());
        const int before = Tables::queuedCount();
        race();
        race();
        // Several tries each: the sender keeps at it, the queue stays, OFFLINE is said once.
        ASSERT_TRUE(pumpUntil([&] { return s.runPosts.load() >= 4; }));
        Service::pump();
        EXPECT_EQ(Tables::queuedCount(), before + 2);
        EXPECT_EQ(Service::lastRace().state, RaceStatus::State::Queued);
        EXPECT_TRUE(Service::takeOfflineNotice());
        EXPECT_FALSE(Service::takeOfflineNotice());
        EXPECT_EQ(offlineLines(), 1);
        Service::stop();
    }
    // The kept races all go once the service answers.
    StandIn good;
    good.runs = [](const httplib::Request&, httplib::Response& r) {
        r.status = 201;
        r.set_content(kRanked, "application/json");
    };
    startAt(good.url());
    EXPECT_TRUE(pumpUntil([] { return Tables::queuedCount() == 0; }));
    EXPECT_EQ(good.runPosts.load(), 12);
}

TEST_F(OnlineFaults, StalledServiceIsCutShortAtExit) {
    StandIn s;
    std::atomic<bool> release{false};
    s.runs = [&](const httplib::Request&, httplib::Response& r) {
        // Ten seconds without a word, unless the test is over.
        for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        r.status = 201;
        r.set_content(kRanked, "application/json");
    };
    startAt(s.url());
    race();
    ASSERT_TRUE(pumpUntil([&] { return s.runPosts.load() == 1; }));
    // While the request hangs the game goes on: the frame side answers at once.
    for (int i = 0; i < 50; ++i) Service::pump();
    EXPECT_EQ(Service::lastRace().state, RaceStatus::State::Sending);
    const auto t0 = Clock::now();
    Service::stop();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 5.0);
    release = true;
    EXPECT_EQ(Tables::queuedCount(), 1);  // still there for the next start
}

TEST_F(OnlineFaults, ForgottenPlayerRegistersAgainAndTheRunGoes) {
    StandIn s;
    s.runs = [&](const httplib::Request& q, httplib::Response& r) {
        // The first token is unknown (a service whose database was made anew).
        if (s.playerPosts.load() < 2 || q.get_header_value("Authorization") != "Bearer " + std::string(64, 'e')) {
            r.status = 401;
            r.set_content(R"({"error": "bad token"})", "application/json");
            return;
        }
        r.status = 201;
        r.set_content(kRanked, "application/json");
    };
    s.players = [&](const httplib::Request&, httplib::Response& r) {
        r.status = 201;
        r.set_content(R"({"player_id": 2, "token": ")" + std::string(64, s.playerPosts.load() < 2 ? 'f' : 'e') + "\"}",
                      "application/json");
    };
    startAt(s.url());
    race();
    ASSERT_TRUE(pumpUntil([] { return Service::lastRace().state == RaceStatus::State::Ranked; }));
    EXPECT_EQ(s.playerPosts.load(), 2);
    EXPECT_EQ(Tables::account(Service::server())->token, std::string(64, 'e'));
}

TEST_F(OnlineFaults, TakenNameIsAskedAgain) {
    StandIn s;
    s.players = [](const httplib::Request&, httplib::Response& r) {
        r.status = 409;
        r.set_content(R"({"error": "name taken", "reason": "name_taken"})", "application/json");
    };
    s.runs = [](const httplib::Request&, httplib::Response& r) { r.status = 500; };
    startAt(s.url());
    EXPECT_FALSE(Service::needsName());
    race();
    ASSERT_TRUE(pumpUntil([&] { return Service::needsName(); }));
    EXPECT_EQ(s.runPosts.load(), 0);  // nothing goes without a player
    EXPECT_EQ(Tables::queuedCount(), 1);
    // The next start asks too.
    Service::stop();
    startAt(s.url());
    EXPECT_TRUE(Service::needsName());
}

TEST(OnlineChoice, FlagWinsOverEnvironmentOverStore) {
    engine::testing::Harness h;
    EXPECT_EQ(Service::chooseServer("", nullptr), "");
    EXPECT_FALSE(engine::Prefs::hasKey(Service::kServerKey));  // nothing configured: nothing written
    EXPECT_EQ(Service::chooseServer("", "http://env.example:1/"), "http://env.example:1");
    EXPECT_EQ(Service::chooseServer("", nullptr), "http://env.example:1");  // remembered
    EXPECT_EQ(Service::chooseServer("https://flag.example", "http://env.example:1"), "https://flag.example");
    EXPECT_EQ(Service::chooseServer("", nullptr), "https://flag.example");
    EXPECT_EQ(Service::chooseServer("ftp://x", nullptr), "");
    EXPECT_EQ(Service::chooseServer("http://a b", nullptr), "");
    EXPECT_EQ(Service::chooseServer("off", "http://env.example:1"), "");
    EXPECT_EQ(Service::chooseServer("", nullptr), "");
}
