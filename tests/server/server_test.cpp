// The service end to end, on SQLite and on a PostgreSQL cluster the test starts: players,
// runs raced again by the server, the boards, tampered tapes, two servers on one database,
// and a server killed while submissions are in flight.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "server_process.h"
#include "tapes.h"

namespace servertest {
namespace {

using nlohmann::json;

// One cluster serves the whole test program. It is started on first use, so a run with SQLite
// alone does not start it, and it is stopped when the program exits.
Postgres& cluster() {
    static Postgres pg;
    return pg;
}

std::string bodyOf(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

struct Player {
    std::int64_t id = 0;
    std::string name, token;
};

// Uses EXPECT because ASSERT needs a function that returns nothing. On failure the caller gets a
// Player with id 0 and no token. The name is kept as it was sent, not as the server may have
// trimmed it.
Player addPlayer(httplib::Client& c, const std::string& name) {
    const auto r = c.Post("/v1/players", json{{"name", name}}.dump(), "application/json");
    EXPECT_TRUE(r);
    if (!r) return {};
    EXPECT_EQ(r->status, 201) << r->body;
    const json j = json::parse(r->body, nullptr, false);
    if (r->status != 201) return {};
    return {j["player_id"].get<std::int64_t>(), name, j["token"].get<std::string>()};
}

struct Answer {
    int status = 0;
    json body;
};

// Reports through its result and checks nothing itself, so threads can call it while the server is
// being killed. Status -1 means that no answer came; a body that is not JSON becomes a discarded
// value instead of an exception.
Answer submit(httplib::Client& c, const Player& p, const std::vector<std::uint8_t>& tape) {
    const httplib::Headers h = {{"Authorization", "Bearer " + p.token}};
    const auto r = c.Post("/v1/runs", h, bodyOf(tape), "application/octet-stream");
    if (!r) return {-1, {}};
    return {r->status, json::parse(r->body, nullptr, false)};
}

// Without a 200 this gives a null value, on which contains("runs") is false. The tests that
// compare boards check for that key first.
json getJson(httplib::Client& c, const std::string& path) {
    const auto r = c.Get(path.c_str());
    if (!r || r->status != 200) return {};
    return json::parse(r->body, nullptr, false);
}

// Each test gets a fresh database of the kind it is given.
class Service : public ::testing::TestWithParam<std::string> {
protected:
    std::string freshDb() {
        static int n = 0;
        if (GetParam() == "sqlite") {
            dirs_.push_back(tempDir("db"));
            return "sqlite:" + dirs_.back() + "/service.db";
        }
        // The process id and the counter keep the names apart, as in "t4711_2". Every call makes
        // another database, so a test that wants two servers on one must keep the string.
        return cluster().database("t" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    }
    void SetUp() override {
        // The kind is compared first, so SQLite tests do not start the cluster. A skip in SetUp
        // keeps the test body from running.
        if (GetParam() == "postgresql" && !cluster().available()) GTEST_SKIP() << cluster().why();
    }
    void TearDown() override {
        // Runs after the test body, whose servers have been stopped by their destructors, so no
        // process still has the files open.
        for (const auto& d : dirs_) std::filesystem::remove_all(d);
    }
    std::vector<std::string> dirs_;
};

TEST_P(Service, RunsAreTimedByTheServerAndListedOnTheBoard) {
    ServerProcess s(freshDb(), {"--workers", "2"});
    ASSERT_TRUE(s.up()) << s.errors();
    auto c = s.client();
    const auto& runs = liveRuns();
    std::vector<Player> players;
    // The pointers lead into the shared live runs, which stay in place for the whole test.
    std::map<std::int64_t, const LiveRun*> byRun;
    for (const LiveRun& run : runs) {
        // Names are unique regardless of case, so the runs must differ within their first five
        // letters. Cutting them there keeps the player's name to 12 characters at most.
        players.push_back(addPlayer(*c, "driver " + run.name.substr(0, 5)));
        const Answer a = submit(*c, players.back(), run.bytes);
        ASSERT_EQ(a.status, 201) << run.name << ": " << a.body.dump();
        // The figures are compared with those of the live run, so the server's race must come out
        // the same to the millisecond.
        EXPECT_EQ(a.body["et_ms"], run.etMs) << run.name;
        EXPECT_EQ(a.body["rt_ms"], run.rtMs) << run.name;
        EXPECT_DOUBLE_EQ(a.body["trap_kmh"].get<double>(), run.trapKmh) << run.name;
        EXPECT_EQ(a.body["car"], run.tape.player.carID);
        EXPECT_EQ(a.body["track"], run.tape.track);
        byRun[a.body["run_id"].get<std::int64_t>()] = &run;

        // The run and its tape, as stored.
        const json one = getJson(*c, "/v1/runs/" + std::to_string(a.body["run_id"].get<std::int64_t>()));
        EXPECT_EQ(one["et_ms"], run.etMs);
        EXPECT_EQ(one["player"], players.back().name);
        const auto tape = c->Get(("/v1/runs/" + std::to_string(a.body["run_id"].get<std::int64_t>()) + "/tape").c_str());
        ASSERT_TRUE(tape);
        // The stored tape has to come back byte for byte, not decoded and encoded again into
        // something equivalent.
        EXPECT_EQ(tape->body, bodyOf(run.bytes));
    }
    // The board: each player's best, fastest first, with the figures the server computed.
    const LiveRun& first = runs[0];
    const json board = getJson(*c, "/v1/leaderboard?car=" + std::to_string(first.tape.player.carID) + "&track=" + first.tape.track);
    ASSERT_TRUE(board.contains("runs")) << board.dump();
    int lastEt = -1, rank = 0;
    for (const json& e : board["runs"]) {
        EXPECT_EQ(e["rank"], ++rank);
        // Equal times may follow each other, so the check is not strict; the rank still goes up by
        // one per row.
        EXPECT_GE(e["et_ms"].get<int>(), lastEt);
        lastEt = e["et_ms"];
        // at() throws for a run id this test did not submit, so a foreign row on the board fails
        // the test.
        const LiveRun* r = byRun.at(e["run_id"].get<std::int64_t>());
        EXPECT_EQ(e["et_ms"], r->etMs);
        EXPECT_EQ(e["rt_ms"], r->rtMs);
    }
    EXPECT_GE(rank, 1);

    // The same tape again, by its player and by another: refused; the board is unchanged.
    const Answer again = submit(*c, players[0], runs[0].bytes);
    EXPECT_EQ(again.status, 422);
    EXPECT_EQ(again.body["reason"], "duplicate");
    EXPECT_TRUE(again.body.contains("run_id"));
    // The date and the paint change the bytes of the tape but not the race, so a duplicate check
    // that compared whole files would let this one through.
    ReplayTape repainted = runs[0].tape;  // another date and paint: the same race
    repainted.when += 1000;
    repainted.player.color = {0.0f, 0.0f, 1.0f, 1.0f};
    const Answer stolen = submit(*c, players[1], encodeReplay(repainted));
    EXPECT_EQ(stolen.status, 422);
    EXPECT_EQ(stolen.body["reason"], "duplicate");
    EXPECT_FALSE(stolen.body.contains("run_id")) << "another player's run id is not theirs to know";
    // Compares the whole answer with the board fetched before the two refused submissions, so any
    // trace of them would show.
    EXPECT_EQ(getJson(*c, "/v1/leaderboard?car=" + std::to_string(first.tape.player.carID) + "&track=" + first.tape.track),
              board);
}

TEST_P(Service, EachPlayersBestOnlyAndTiesToTheEarlierRun) {
    ServerProcess s(freshDb(), {"--workers", "2"});
    ASSERT_TRUE(s.up()) << s.errors();
    auto c = s.client();
    const LiveRun& win = liveRuns()[0];
    const Player a = addPlayer(*c, "Ana"), b = addPlayer(*c, "Bo");
    // Both time the same (one race, the scene left at another step after the finish).
    const Answer a1 = submit(*c, a, laterExit(win.tape, 1));
    // The order of these three submissions decides the ranks below: Ana first, then Bo with the
    // same time, then Ana again. The different exit steps keep the tapes from being duplicates of
    // each other.
    const Answer b1 = submit(*c, b, laterExit(win.tape, 2));
    const Answer a2 = submit(*c, a, laterExit(win.tape, 3));
    ASSERT_EQ(a1.status, 201) << a1.body.dump();
    ASSERT_EQ(b1.status, 201) << b1.body.dump();
    ASSERT_EQ(a2.status, 201) << a2.body.dump();
    EXPECT_EQ(a1.body["et_ms"], win.etMs);
    EXPECT_EQ(a1.body["rank"], 1);
    EXPECT_EQ(b1.body["rank"], 2) << "an equal time ranks behind the earlier run";
    const json board = getJson(*c, "/v1/leaderboard?car=" + std::to_string(win.tape.player.carID) + "&track=" + win.tape.track);
    // Three runs were stored but only two rows may come back, because Ana's second run must not
    // get a row of its own.
    ASSERT_EQ(board["runs"].size(), 2u) << board.dump();
    EXPECT_EQ(board["runs"][0]["player"], "Ana");
    EXPECT_EQ(board["runs"][0]["run_id"], a1.body["run_id"]) << "the earlier of Ana's equal runs";
    EXPECT_EQ(board["runs"][1]["player"], "Bo");
    // Filters: no car, another car, another track, a limit.
    EXPECT_EQ(getJson(*c, "/v1/leaderboard")["runs"].size(), 2u);
    EXPECT_EQ(getJson(*c, "/v1/leaderboard?limit=1")["runs"].size(), 1u);
    EXPECT_EQ(getJson(*c, "/v1/leaderboard?car=" + std::to_string(win.tape.player.carID + 1))["runs"].size(), 0u);
    EXPECT_EQ(getJson(*c, "/v1/leaderboard?track=NOWHERE")["runs"].size(), 0u);
    // Rivals of a time just under both: both are slower; the caller's own runs left out.
    const std::string rivals = "/v1/rivals?car=" + std::to_string(win.tape.player.carID) + "&track=" + win.tape.track +
                               "&et_ms=" + std::to_string(win.etMs);
    // et_ms is exactly the time both runs have, so a run as fast as the caller's must count as a
    // rival too.
    EXPECT_EQ(getJson(*c, rivals)["runs"].size(), 2u);
    // The token tells the server who is asking: the same query now leaves out Ana's run and keeps
    // Bo's.
    const auto mine = c->Get(rivals.c_str(), {{"Authorization", "Bearer " + a.token}});
    ASSERT_TRUE(mine);
    const json j = json::parse(mine->body);
    ASSERT_EQ(j["runs"].size(), 1u);
    EXPECT_EQ(j["runs"][0]["player"], "Bo");
}

// A tape changed and sealed again with a valid checksum is refused or timed anew.
TEST_P(Service, TamperedTapesAreRefusedOrTimedAnew) {
    ServerProcess s(freshDb(), {"--workers", "2"});
    ASSERT_TRUE(s.up()) << s.errors();
    auto c = s.client();
    const LiveRun& win = liveRuns()[0];
    const ReplayTape& t = win.tape;
    const long go = t.lastGo();
    // The changes below pick marks after the last GO, so a tape without one would make them
    // meaningless.
    ASSERT_GE(go, 0);
    // Finds the first mark of a kind after the last GO, or null if there is none. The pointer
    // leads into tape.marks and is good only until that vector changes.
    auto firstAfterGo = [](ReplayTape& tape, ReplayEvent e) -> ReplayMark* {
        const long g = tape.lastGo();
        for (ReplayMark& m : tape.marks)
            if (m.event == e && static_cast<long>(m.step) > g) return &m;
        return nullptr;
    };
    struct Case {
        const char* what;
        std::function<void(ReplayTape&)> change;
        std::set<std::string> reasons;  // the refusals it may get; empty: timed anew
    } cases[] = {
        {"a shift moved earlier",
         [&](ReplayTape& x) {
             // The second upshift 20 steps (0.4 s) earlier: another run, timed as it drives.
             int seen = 0;
             // The conditions are tested from left to right, so seen counts only upshifts after GO
             // and just the second one moves. One recorded at step 300 would go to 280.
             for (ReplayMark& k : x.marks)
                 if (k.event == ReplayEvent::ShiftUp && static_cast<long>(k.step) > x.lastGo() && ++seen == 2) k.step -= 20;
             // The moved mark may now belong before its neighbours. Sorting by step restores the
             // order, and a stable sort leaves marks of the same step as they were.
             std::stable_sort(x.marks.begin(), x.marks.end(), [](auto& l, auto& r) { return l.step < r.step; });
         },
         {}},
        {"power raised", [](ReplayTape& x) { x.player.power *= 1.25f; }, {"power", "damaged"}},
        {"power raised a little", [](ReplayTape& x) { x.player.power += 1.0f; }, {"power", "damaged"}},
        {"the opponent's power lowered", [](ReplayTape& x) { x.oponent.power *= 0.8f; }, {"power", "damaged"}},
        {"an item the car cannot have", [](ReplayTape& x) { x.items.push_back("NOT_AN_ITEM"); }, {"impossible_items"}},
        {"GO moved earlier",
         [&](ReplayTape& x) {
             // Ten steps are 0.2 s, by the same measure as above. Every GO in the tape moves,
             // while the marks around it keep their steps.
             for (ReplayMark& k : x.marks)
                 if (k.event == ReplayEvent::Go) k.step -= 10;
             std::stable_sort(x.marks.begin(), x.marks.end(), [](auto& l, auto& r) { return l.step < r.step; });
         },
         {"countdown"}},
        {"two presses one step apart",
         [&](ReplayTape& x) {
             ReplayMark* m = firstAfterGo(x, ReplayEvent::ShiftUp);
             // The pointer is turned into an index so that the new mark goes in right behind the
             // upshift: a press at step 400 is followed by one at 401. The new mark is built from
             // m before the insertion moves the elements. This counts on the tape having an
             // upshift after GO.
             x.marks.insert(x.marks.begin() + (m - x.marks.data()) + 1, ReplayMark{m->step + 1, ReplayEvent::ShiftDown});
         },
         {"presses_too_close"}},
        {"another car id with the same events", [](ReplayTape& x) { x.player.carID = (x.player.carID + 5) % 11; },
         {"power", "impossible_car"}},
    };
    // Only the size of this set matters: it numbers the players t0, t1 and so on, so each case is
    // sent by a player of its own.
    std::set<std::string> tapes;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ReplayTape x = t;
        k.change(x);
        // Catches a change that did nothing, such as moving a second upshift in a tape that has
        // just one. The car id does change each time: 8 becomes 13 % 11 = 2, and adding 5 modulo
        // 11 cannot lead back to the same number.
        ASSERT_NE(x, t);
        const Player p = addPlayer(*c, std::string("t") + std::to_string(tapes.size()));
        tapes.insert(k.what);
        const Answer a = submit(*c, p, encodeReplay(x));
        if (!k.reasons.empty()) {
            EXPECT_EQ(a.status, 422) << a.body.dump();
            // contains() is asked first, so an answer without a reason fails here without being
            // read.
            EXPECT_TRUE(a.body.contains("reason") && k.reasons.count(a.body["reason"].get<std::string>())) << a.body.dump();
        } else {
            ASSERT_EQ(a.status, 201) << a.body.dump();
            // The server must drive the changed marks and not trust the old result; the moved
            // shift has to show in the time.
            EXPECT_NE(a.body["et_ms"], win.etMs) << "the changed run times as the original";
            const json one = getJson(*c, "/v1/runs/" + std::to_string(a.body["run_id"].get<std::int64_t>()));
            EXPECT_EQ(one["et_ms"], a.body["et_ms"]) << "ranked at the time the server computed";
        }
    }
    // Nothing refused reached the board.
    const json board = getJson(*c, "/v1/leaderboard");
    // The original tape is not submitted in this test, so a row with its time could only come from
    // a tampered tape that was timed as the original.
    for (const json& e : board["runs"]) EXPECT_NE(e["et_ms"], win.etMs);
}

TEST_P(Service, TwoServersOnOneDatabaseShowTheSameBoard) {
    const std::string db = freshDb();
    // Both servers get the same string, and the second one has to start on a database that the
    // first has already opened.
    ServerProcess one(db, {"--workers", "2"}), two(db, {"--workers", "2"});
    ASSERT_TRUE(one.up()) << one.errors();
    ASSERT_TRUE(two.up()) << two.errors();
    auto c1 = one.client(), c2 = two.client();
    const auto& runs = liveRuns();
    // Players made on either server, runs sent to both, each server's answer for the other's player.
    const Player a = addPlayer(*c1, "Ivo"), b = addPlayer(*c2, "Eva");
    const auto taken = c2->Post("/v1/players", R"({"name": " IVO "})", "application/json");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 409) << "a name taken on the other server, in other letters";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // The servers alternate: for i = 0 Ivo's run goes to the second and Eva's to the first,
        // for i = 1 the other way round. Exit steps 7 and 8 keep the two players' tapes of one
        // race from being duplicates.
        EXPECT_EQ(submit(i % 2 ? *c1 : *c2, a, laterExit(runs[i].tape, 7)).status, 201);
        EXPECT_EQ(submit(i % 2 ? *c2 : *c1, b, laterExit(runs[i].tape, 8)).status, 201);
    }
    EXPECT_EQ(submit(*c2, a, laterExit(runs[0].tape, 7)).body["reason"], "duplicate") << "sent to the other server before";
    for (const char* q : {"/v1/leaderboard", "/v1/leaderboard?track=CITY", "/v1/leaderboard?car=0&track=CITY"}) {
        const json j1 = getJson(*c1, q), j2 = getJson(*c2, q);
        ASSERT_TRUE(j1.contains("runs")) << q;
        // Two empty boards would be equal as well, so the comparison below means something only
        // when there are rows. The live runs must therefore include one with car 0 on CITY.
        EXPECT_FALSE(j1["runs"].empty()) << q;
        EXPECT_EQ(j1, j2) << q;
    }
}

// Killed with submissions in flight: after a restart every run answered 201 is on the board
// once, and a run whose answer was lost is either stored (its resubmission is a duplicate
// naming it) or not stored at all (its resubmission is timed).
TEST_P(Service, AKilledServerKeepsEveryRunItAnswered) {
    // Fetched once and used for both servers, so that the second opens what the killed one left
    // behind.
    const std::string db = freshDb();
    constexpr int kRuns = 100;
    std::vector<Player> players;
    std::vector<std::vector<std::uint8_t>> tapes;
    std::mutex m;
    std::map<int, std::int64_t> answered;  // tape index -> run id
    {
        // The queue has room for more than the 100 runs, so none should be turned away for lack of
        // a place, and the rates are given as 0 because all of them arrive almost together.
        ServerProcess s(db, {"--workers", "4", "--queue", "200", "--rate-posts", "0", "--rate-runs", "0"});
        ASSERT_TRUE(s.up()) << s.errors();
        auto c = s.client();
        for (int i = 0; i < kRuns; ++i) {
            // One player per run, because the board shows just the best run of each player; with
            // shared players some stored runs would be missing from it.
            players.push_back(addPlayer(*c, "k" + std::to_string(i)));
            tapes.push_back(laterExit(liveRuns()[static_cast<std::size_t>(i) % 3].tape, 10 + i));
        }
        // All of them at once, each on a connection of its own.
        std::vector<std::thread> senders;
        for (int i = 0; i < kRuns; ++i)
            senders.emplace_back([&, i] {
                auto cc = s.client();
                const Answer a = submit(*cc, players[static_cast<std::size_t>(i)], tapes[static_cast<std::size_t>(i)]);
                // A connection cut by the kill comes back as status -1 and is left out of the map,
                // which is what marks the run as unanswered.
                if (a.status == 201) {
                    std::lock_guard lock(m);
                    answered[i] = a.body["run_id"].get<std::int64_t>();
                }
            });
        // Kill once some answers came back and others are still being raced.
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard lock(m);
                // Stops waiting at the tenth answer. The loop gives up after 2000 rounds of at
                // least 1 ms, and too few answers are then reported by the check after the block.
                if (answered.size() >= kRuns / 10) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // SIGKILL cannot be caught, so the server gets no chance to finish or store anything more.
        // The call returns once the process is gone, and the senders still waiting lose their
        // connections and can be joined.
        s.kill(SIGKILL);
        for (auto& t : senders) t.join();
    }
    // The senders have been joined, so the map can be read without the lock from here on.
    ASSERT_GE(answered.size(), static_cast<std::size_t>(kRuns / 10));
    ASSERT_LT(answered.size(), static_cast<std::size_t>(kRuns)) << "the kill came after every answer";

    ServerProcess again(db, {"--workers", "4", "--queue", "200", "--rate-posts", "0", "--rate-runs", "0"});
    ASSERT_TRUE(again.up()) << again.errors();
    auto c = again.client();
    // The limit is well above the 100 runs, so a missing row means a missing run and not a board
    // cut short.
    const json board = getJson(*c, "/v1/leaderboard?limit=1000");
    std::map<std::int64_t, int> onBoard;
    for (const json& e : board["runs"]) ++onBoard[e["run_id"].get<std::int64_t>()];
    // Indexing a missing id creates an entry with 0, so a lost run fails here and again in the
    // loop below.
    for (const auto& [i, id] : answered) EXPECT_EQ(onBoard[id], 1) << "run " << id << " answered 201";
    for (const auto& [id, n] : onBoard) EXPECT_EQ(n, 1);
    // The unanswered ones sent again, as the game's outbox does.
    for (int i = 0; i < kRuns; ++i) {
        if (answered.count(i)) continue;
        const Answer a = submit(*c, players[static_cast<std::size_t>(i)], tapes[static_cast<std::size_t>(i)]);
        if (a.status == 422) {
            EXPECT_EQ(a.body["reason"], "duplicate");
            // onBoard was filled before anything was sent again, so the run named as the duplicate
            // must have been stored before the kill and have been on the board after the restart.
            EXPECT_EQ(onBoard.count(a.body["run_id"].get<std::int64_t>()), 1u) << "stored but not on the board";
        } else {
            EXPECT_EQ(a.status, 201) << a.body.dump();
        }
    }
    // After the resubmissions each of the 100 players has one row, whichever way its run got
    // there.
    EXPECT_EQ(getJson(*c, "/v1/leaderboard?limit=1000")["runs"].size(), static_cast<std::size_t>(kRuns));
}

// Every TEST_P above runs once per database kind. The lambda puts the kind into the test's name,
// which gtest allows because both consist of letters alone.
INSTANTIATE_TEST_SUITE_P(Server, Service, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace servertest
