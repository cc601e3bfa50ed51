// The whole game played headless by the careful scripted player, with the online service:
// it races, each finished race goes to the outbox and the sender, and it waits for the
// outbox to empty before it exits (or holds on forever for a kill test).
// The careful player's shift point follows the seed.
//   online_game_child --store PATH --server URL [--name NAME] [--seed N] [--races N]
//                     [--log FILE] [--wait SECONDS] [--hold]
// Exit 0 when every queued race was answered, 1 when some still wait, 2 on bad arguments.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "online/online_service.h"
#include "online/online_tables.h"
#include "reliability/game_bot.h"

int main(int argc, char** argv) {
    std::string store, server, name, logFile;
    unsigned seed = 1;
    int races = 1;
    double wait = 30.0;
    bool hold = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--store") store = next();
        else if (a == "--server") server = next();
        else if (a == "--name") name = next();
        else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(next().c_str(), nullptr, 10));
        else if (a == "--races") races = std::atoi(next().c_str());
        else if (a == "--log") logFile = next();
        else if (a == "--wait") wait = std::atof(next().c_str());
        else if (a == "--hold") hold = true;
        else return 2;
    }
    if (store.empty()) return 2;
    if (!logFile.empty()) engine::Log::openFile(logFile);

    registerGameScripts();
    engine::testing::Harness h({.seed = seed, .storePath = store});
    // A name given before, as the name screen would have kept it.
    if (!name.empty()) engine::Prefs::setString(online::Service::kNameKey, name);
    online::Service::start(online::Service::chooseServer(server, nullptr));
    online::Service::setRetryDelay(0.2, 1.0);
    h.engine().afterFrame = [](engine::Engine&) { online::Service::pump(); };

    // Each seed shifts at its own engine speed, so two games' runs differ.
    reliability::GameBot bot(h, seed, true, 7450.0f + static_cast<float>(seed % 7) * 100.0f);
    h.loadScene("STARTUP");
    if (races > 0 && !bot.playRaces(races, 600.0)) std::fprintf(stderr, "online_game_child: the races did not finish\n");
    std::printf("raced %d\n", bot.counts.races);
    std::fflush(stdout);

    // Frames go on while the sender works, as they would on the result screen.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
    while (hold || (online::Tables::queuedCount() > 0 && std::chrono::steady_clock::now() < until)) {
        h.runFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int left = online::Tables::queuedCount();
    std::printf("queued %d\n", left);
    online::Service::stop();
    return left == 0 ? 0 : 1;
}
