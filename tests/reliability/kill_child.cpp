// The game played headless by the scripted player, forever, on the store named on the
// command line, telling file descriptor 3 of every store write as it starts and once it is
// done (write_log.h), and of every stored race and claimed win. The kill test's parent
// SIGKILLs it at random moments.
//   reliability_kill_child STORE SEED
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/prefs/pref_store.h"
#include "engine/testing/harness.h"
#include "game_scripts.h"
#include "progress/race_reward.h"
#include "progress/run_store.h"
#include "reliability/game_bot.h"
#include "reliability/write_log.h"

namespace {

void writeAll(int fd, const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::_Exit(3);  // the parent is gone
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string store = argv[1];
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));

    engine::PrefStore::setWriteObserver([](const engine::PrefWrite& w) {
        std::string line;
        line += w.stage == engine::PrefWrite::Stage::Done ? 'D' : 'S';
        line += '\t';
        line += w.kind == engine::PrefWrite::Kind::Int ? 'i' : w.kind == engine::PrefWrite::Kind::String ? 's' : 'd';
        line += '\t';
        line += std::to_string(w.group);
        line += '\t';
        line += reliability::escape(w.key);
        line += '\t';
        if (w.kind == engine::PrefWrite::Kind::Int) line += std::to_string(w.intValue);
        else if (w.kind == engine::PrefWrite::Kind::String) line += reliability::escape(w.text);
        line += '\n';
        writeAll(3, line);
    });

    // A stored run is told the same way, as kind 'r' (group 0) under the key "runs" with its row id.
    RunStore::setObserver([](bool done, std::int64_t id) {
        writeAll(3, std::string(done ? "D" : "S") + "\tr\t0\truns\t" + std::to_string(id) + "\n");
    });

    // A won race's claim (its reward noted as pending) likewise, as kind 'w'.
    RaceReward::setObserver([](bool done) { writeAll(3, std::string(done ? "D" : "S") + "\tw\t0\twins\t1\n"); });

    registerGameScripts();
    engine::testing::Harness h({.seed = seed, .storePath = store});
    reliability::GameBot bot(h, seed);
    h.loadScene("STARTUP");
    for (;;) bot.playRaces(1, 1e9);
}
