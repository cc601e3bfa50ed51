// The game binary itself finds and reads its assets through SDL's file functions (as on a
// phone, where they live inside the package): run headless with a spy preloaded that notes
// each file opened through SDL_RWFromFile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST(GameBinary, ReadsEveryKindOfAssetThroughSdlsFileFunctions) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's runtime must come first among preloaded libraries";
    const fs::path dir = fs::temp_directory_path() / ("dragrace-game-files-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path seen = dir / "opened.txt";
    const std::string command = "RW_SPY_LOG='" + seen.string() + "' LD_PRELOAD='" DRAGRACE_RW_SPY "' '" DRAGRACE_GAME
                                "' --headless --frames 30 --store '" + (dir / "store.db").string() + "' --log '" +
                                (dir / "game.log").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::set<std::string> kinds;
    bool bank = false, firstScene = false;
    std::ifstream in(seen);
    for (std::string line; std::getline(in, line);) {
        kinds.insert(fs::path(line).extension().string());
        bank |= line.ends_with("/audio/bank.json");
        firstScene |= line.ends_with("/scenes/STARTUP.json");
    }
    EXPECT_TRUE(bank) << "the sound bank";
    EXPECT_TRUE(firstScene) << "the first scene";
    for (const char* kind : {".png", ".glb", ".ttf", ".json"}) EXPECT_TRUE(kinds.count(kind)) << kind;
    fs::remove_all(dir);
}

}  // namespace
