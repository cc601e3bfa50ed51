// The dragrace command line and the progress reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/platform/sdl/command_line.h"

namespace {

using engine::CommandLine;
using engine::parseCommandLine;

TEST(CommandLineFlags, ParsesValuesAndKeepsDefaultsForBadOnes) {
    CommandLine c;
    std::string error;
    ASSERT_TRUE(parseCommandLine({"--store", "/tmp/x.db", "--lang", "hr", "--window", "800x600", "--reset-progress",
                                  "--screenshot-dir", "shots", "--frames", "30", "--headless"},
                                 c, error));
    EXPECT_EQ(c.store, "/tmp/x.db");
    EXPECT_EQ(c.language, "hr");
    EXPECT_EQ(c.width, 800);
    EXPECT_EQ(c.height, 600);
    EXPECT_TRUE(c.resetProgress);
    EXPECT_EQ(c.screenshotDir, "shots");
    EXPECT_EQ(c.frames, 30);
    EXPECT_TRUE(c.headless);
    EXPECT_TRUE(c.warnings.empty());

    struct Bad {
        std::vector<std::string> args;
    } bad[] = {{{"--window", "huge"}}, {{"--window", "10x10"}}, {{"--lang", "de"}}, {{"--frames", "-3"}}};
    for (const auto& b : bad) {
        CommandLine d;
        ASSERT_TRUE(parseCommandLine(b.args, d, error)) << b.args[0];
        EXPECT_EQ(d.warnings.size(), 1u) << b.args[1];
        EXPECT_EQ(d.width, 1280);
        EXPECT_EQ(d.language, "");
        EXPECT_EQ(d.frames, 0);
    }
}

TEST(CommandLineFlags, RefusesUnknownFlagsAndMissingValues) {
    struct Case {
        std::vector<std::string> args;
    } cases[] = {{{"--fly"}}, {{"--store"}}, {{"--store", "--lang", "en"}}};
    for (const auto& c : cases) {
        CommandLine cl;
        std::string error;
        EXPECT_FALSE(parseCommandLine(c.args, cl, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLineFlags, ResetMovesTheStoreAndItsJournalAside) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("dragrace-reset-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string db = (dir / "progress.db").string();
    std::ofstream(db) << "db";
    std::ofstream(db + "-wal") << "wal";
    const std::string moved = engine::moveStoreAside(db, "20261223-120000");
    EXPECT_EQ(moved, db + ".reset-20261223-120000");
    EXPECT_FALSE(fs::exists(db));
    EXPECT_FALSE(fs::exists(db + "-wal"));
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_TRUE(fs::exists(moved + "-wal"));  // SQLite still finds the journal beside it
    EXPECT_EQ(engine::moveStoreAside(db, "again"), "");  // nothing left to move
    fs::remove_all(dir);
}

}  // namespace
