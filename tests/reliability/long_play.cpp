// Long play with the real renderer: the restless scripted player drives the game for a given
// wall-clock time while every frame is drawn by the GL ES renderer into an SDL window (run it
// under Xvfb) and presented. Prints the process's resident memory, the heap in use and the
// races played every `--every` seconds, then the peak, so that growth over a long session
// (caches, the driver's copies of meshes and pictures) shows.
//   xvfb-run -a -s "-screen 0 1280x720x24" reliability_long_play [--minutes 30] [--every 30] [--seed 1]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gles3/gles3_renderer.h"
#include "engine/resources/resources.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "reliability/game_bot.h"
#include "reliability/process_memory.h"

using reliability::heapMb;
using reliability::rssMb;

int main(int argc, char** argv) {
    double minutes = 30.0, every = 30.0;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--minutes") minutes = std::atof(argv[i + 1]);
        else if (a == "--every") every = std::atof(argv[i + 1]);
        else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    registerGameScripts();
    engine::SdlOptions o;
    o.pacing = false;
    o.dataFolder = "/tmp";
    std::string error;
    auto window = engine::SdlPlatform::create(o, error);  // the window and its GL ES context
    if (!window) {
        std::fprintf(stderr, "long_play: %s\n", error.c_str());
        return 1;
    }
    engine::testing::Harness h({.seed = seed, .renderer = [] { return std::make_unique<engine::Gles3Renderer>(); }});
    h.engine().afterFrame = [&](engine::Engine&) { window->present(); };
    reliability::GameBot bot(h, seed);
    h.loadScene("STARTUP");

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    double next = 0.0;
    std::printf("%8s %8s %8s %9s %9s %6s %s\n", "seconds", "rss_mb", "heap_mb", "cached_mb", "unused_mb", "races",
                "scene");
    while (seconds() < minutes * 60.0) {
        bot.playRaces(1, 120.0);
        engine::Log::clearCaptured();  // the harness's records are not the game's
        if (seconds() >= next) {
            const auto cache = engine::Resources::cacheFigures();
            std::printf("%8.0f %8.1f %8.1f %9.1f %9.1f %6d %s\n", seconds(), rssMb(), heapMb(), cache.bytes / 1048576.0,
                        cache.unusedBytes / 1048576.0, bot.counts.races, h.world().activeSceneName().c_str());
            std::fflush(stdout);
            next += every;
        }
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("end: %.0f s, %d races, rss %.1f MB, peak %.1f MB\n", seconds(), bot.counts.races, rssMb(),
                ru.ru_maxrss / 1024.0);
    return 0;
}
