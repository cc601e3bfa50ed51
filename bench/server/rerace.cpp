// Re-raced tapes per second: on one core and on every core in this process (the workers'
// own loop), then through a real server with one worker and with one per core, submissions
// from many connections at once (there each accepted run is also a committed write).
// Prints the figures; no pass or fail.
//   bench_server_rerace [--seconds S] [--tapes N]
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "rerace.h"
#include "server_process.h"
#include "tapes.h"

using namespace servertest;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Submits `n` distinct tapes over `connections` connections; tapes per second of wall time.
double throughServer(int workers, int n, int connections) {
    const std::string dir = tempDir("bench");
    double rate = 0.0;
    {
        ServerProcess s("sqlite:" + dir + "/bench.db",
                        {"--workers", std::to_string(workers), "--rate-posts", "0", "--rate-runs", "0", "--queue", "100000"});
        if (!s.up()) {
            std::fprintf(stderr, "the server did not start: %s\n", s.errors().c_str());
            std::exit(1);
        }
        auto c = s.client();
        const auto r = c->Post("/v1/players", R"({"name":"bench"})", "application/json");
        const std::string token = nlohmann::json::parse(r->body)["token"];
        std::vector<std::vector<std::uint8_t>> tapes;
        for (int i = 0; i < n; ++i) tapes.push_back(laterExit(liveRuns()[static_cast<std::size_t>(i) % 3].tape, 1 + i / 3));
        std::atomic<int> next{0}, timed{0};
        const auto t0 = Clock::now();
        std::vector<std::thread> senders;
        for (int k = 0; k < connections; ++k)
            senders.emplace_back([&] {
                auto cc = s.client(60);
                const httplib::Headers h = {{"Authorization", "Bearer " + token}};
                for (int i; (i = next++) < n;) {
                    const auto& t = tapes[static_cast<std::size_t>(i)];
                    const auto a = cc->Post("/v1/runs", h, std::string(t.begin(), t.end()), "application/octet-stream");
                    if (a && a->status == 201) ++timed;
                }
            });
        for (auto& t : senders) t.join();
        rate = timed / secondsSince(t0);
        if (timed != n) std::fprintf(stderr, "only %d of %d were timed\n", timed.load(), n);
    }
    std::system(("rm -rf " + dir).c_str());
    return rate;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5.0;
    int tapes = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--tapes") tapes = std::atoi(argv[i + 1]);
    }
    const auto& runs = liveRuns();
    // One core, no server: the worker's loop itself.
    int n = 0;
    const auto t0 = Clock::now();
    while (secondsSince(t0) < seconds) {
        const auto& r = runs[static_cast<std::size_t>(n) % runs.size()];
        const RaceVerdict v = reraceTape(r.bytes);
        if (!v.timed() || v.etMs != r.etMs) {
            std::fprintf(stderr, "%s timed %d, not %d (%s)\n", r.name.c_str(), v.etMs, r.etMs, v.error.c_str());
            return 1;
        }
        ++n;
    }
    const double oneCore = n / secondsSince(t0);
    std::printf("in process, one core:            %8.1f tapes/s\n", oneCore);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    // Every core, no server: the worker threads' loop side by side.
    std::atomic<long> raced{0};
    std::atomic<bool> wrong{false};
    const auto t1 = Clock::now();
    std::vector<std::thread> racers;
    for (int k = 0; k < cores; ++k)
        racers.emplace_back([&, k] {
            for (long i = k; secondsSince(t1) < seconds; ++i) {
                const auto& r = runs[static_cast<std::size_t>(i) % runs.size()];
                if (reraceTape(r.bytes).etMs != r.etMs) wrong = true;
                ++raced;
            }
        });
    for (auto& t : racers) t.join();
    if (wrong) {
        std::fprintf(stderr, "a race side by side with others timed otherwise\n");
        return 1;
    }
    const double allCores = raced / secondsSince(t1);
    std::printf("in process, %2d threads:          %8.1f tapes/s (%.1f per core)\n", cores, allCores, allCores / cores);
    if (tapes <= 0) tapes = 3000;
    const double one = throughServer(1, std::max(50, tapes / cores), 4);
    std::printf("server, 1 worker:                %8.1f tapes/s\n", one);
    const double all = throughServer(cores, tapes, 4 * cores);
    std::printf("server, %2d workers (all cores):  %8.1f tapes/s (%.1f per core)\n", cores, all, all / cores);
    return 0;
}
