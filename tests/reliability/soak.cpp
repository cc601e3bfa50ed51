// Soak: many headless races in one process, played by the restless scripted player (random
// shift points, downshifts, pauses, jumped starts and restarts, quits, garage visits). Built
// with the asan-ubsan preset it runs under AddressSanitizer, UndefinedBehaviorSanitizer and
// LeakSanitizer; in any build it prints the process's memory each time a race reaches the
// result screen (the race's scene and its tyre marks are gone by then, and the resource cache
// is emptied first) and checks that the heap stays flat after the warm-up.
//   reliability_soak [--races 500] [--seed 1] [--warmup 50] [--every 50]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/resources/resources.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "reliability/game_bot.h"
#include "reliability/process_memory.h"

using reliability::heapMb;
using reliability::rssMb;

int main(int argc, char** argv) {
    int races = 500, warmup = 50, every = 50;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--races") races = std::atoi(argv[i + 1]);
        else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--warmup") warmup = std::atoi(argv[i + 1]);
        else if (a == "--every") every = std::atoi(argv[i + 1]);
    }
    registerGameScripts();
    engine::testing::Harness h({.seed = seed});
    reliability::GameBot bot(h, seed);

    double heapAtWarmup = 0.0, rssAtWarmup = 0.0, heapMax = 0.0;
    std::vector<double> heapAfter;
    bot.onRaceDone = [&](const reliability::BotCounts& c) {
        // The resource cache keeps every model and picture seen so far (it fills as new cars
        // and tracks come up); it is emptied before each measurement so that what remains is
        // the game's own memory. Later loads read the files again.
        engine::Resources::clearCache();
        // The harness's records (log lines, audio calls) are bounded but large; they are not
        // the game's.
        engine::Log::clearCaptured();
        engine::Audio::clearCalls();
        const double heap = heapMb(), rss = rssMb();
        if (c.races == warmup) {
            heapAtWarmup = heap;
            rssAtWarmup = rss;
        }
        if (c.races > warmup) heapMax = std::max(heapMax, heap);
        if (c.races % every == 0 || c.races == 1)
            std::printf("race %4d: rss %7.1f MB  heap in use %7.2f MB  (%d garage visits, %d pauses, %d quits, "
                        "%d jumped starts, %d downshifts)\n",
                        c.races, rss, heap, c.garageVisits, c.pauses, c.quits, c.falseStarts, c.downshifts);
        std::fflush(stdout);
    };
    h.loadScene("STARTUP");
    if (!bot.playRaces(races, races * 120.0)) {
        std::printf("soak: stuck after %d races, in %s\n", bot.counts.races, h.world().activeSceneName().c_str());
        for (const auto& l : h.log()) std::printf("  log: %s\n", l.text.c_str());
        if (auto* mp = h.world().findScript<MyPlayer>())
            std::printf("  player: gui %d pause %d started %d finished %d gear %d rpm %.0f gas %d brakes %d speed %.1f\n",
                        static_cast<int>(mp->playerGUI), mp->pause, mp->racestarted, mp->finished,
                        mp->autoCR ? mp->autoCR->getGear() : -1, mp->autoCR ? mp->autoCR->RPM : 0.0f,
                        mp->autoCR && mp->autoCR->gasON, mp->autoCR && mp->autoCR->breaksON,
                        mp->autoCR ? mp->autoCR->speedKMH : 0.0f);
        for (const auto& r : h.gui()) std::printf("  control: %d '%s'\n", static_cast<int>(r.kind), r.text.c_str());
        return 1;
    }
    const double rssEnd = rssMb(), heapEnd = heapMb();
    std::printf("soak: %d races, %d garage visits, %d pauses, %d quits (%d of them races given up after 90 s), "
                "%d jumped starts, %d downshifts, %d stuck\n",
                bot.counts.races, bot.counts.garageVisits, bot.counts.pauses, bot.counts.quits, bot.counts.giveUps,
                bot.counts.falseStarts, bot.counts.downshifts, bot.counts.stuck);
    std::printf("soak: after warm-up (race %d) rss %.1f MB heap %.2f MB; at the end rss %.1f MB heap %.2f MB; "
                "highest heap after warm-up %.2f MB\n",
                warmup, rssAtWarmup, heapAtWarmup, rssEnd, heapEnd, heapMax);
    // Flat: the heap at the end of the run is within 1 MB of the heap after the warm-up.
    if (races > warmup && heapEnd - heapAtWarmup > 1.0) {
        std::printf("soak: the heap grew by %.2f MB after the warm-up\n", heapEnd - heapAtWarmup);
        return 1;
    }
    return bot.counts.stuck > 0 ? 1 : 0;
}
