// The dragrace command line and the progress reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/sdl/command_line.h"
#include "engine/platform/sdl/start_checks.h"

namespace {

using engine::CommandLine;
using engine::parseCommandLine;

// A value that cannot be used is not fatal: the parse still returns true, adds a warning and
// leaves the default in place. The false return with a text in error is kept for command lines
// that are refused outright.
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

    // The values fail in different ways: huge is no size at all, 10x10 has the right form but is
    // still turned down, and -3 is a number below zero.
    struct Bad {
        std::vector<std::string> args;
    } bad[] = {{{"--window", "huge"}}, {{"--window", "10x10"}}, {{"--lang", "de"}}, {{"--frames", "-3"}}};
    for (const auto& b : bad) {
        CommandLine d;
        ASSERT_TRUE(parseCommandLine(b.args, d, error)) << b.args[0];
        EXPECT_EQ(d.warnings.size(), 1u) << b.args[1];
        // All three defaults are checked for each bad flag, so a bad --lang must not disturb the
        // width either.
        EXPECT_EQ(d.width, 1280);
        EXPECT_EQ(d.language, "");
        EXPECT_EQ(d.frames, 0);
    }
}

// Both sides shrink by the smaller of maxW/w and maxH/h, and a window that already fits is never
// enlarged. For 16384x1000 in 1280x720 the width decides: 1280/16384 is 0.078125, and 1000 times
// that is 78.125, so 78.
TEST(CommandLineFlags, AWindowLargerThanTheDisplayIsScaledToFitKeepingItsShape) {
    struct Case {
        int w, h, maxW, maxH, wantW, wantH;
    } cases[] = {
        {1280, 720, 1280, 720, 1280, 720},        // fits exactly: unchanged
        {800, 480, 2560, 1080, 800, 480},         // smaller: unchanged
        {16384, 16384, 1280, 720, 720, 720},      // bound by the height
        {16384, 1000, 1280, 720, 1280, 78},       // bound by the width
        {1080, 2340, 1920, 1080, 498, 1080},      // a phone held upright stays upright
        {16384, 16384, engine::kMaxWindowSide, engine::kMaxWindowSide, 4096, 4096},
    };
    for (const Case& c : cases) {
        // fitWindow changes its first two arguments in place; the copies keep the asked size for
        // the failure message.
        int w = c.w, h = c.h;
        engine::fitWindow(w, h, c.maxW, c.maxH);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h << " in " << c.maxW << "x" << c.maxH;
    }
}

TEST(CommandLineFlags, RefusesUnknownFlagsAndMissingValues) {
    struct Case {
        // In the last list a flag stands where the path of --store belongs; the line is refused
        // rather than a store named --lang being used.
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
    // The unnamed stream closes at the end of the statement, so the bytes are in the file before
    // it is moved.
    std::ofstream(db) << "db";
    std::ofstream(db + "-wal") << "wal";
    const std::string moved = engine::moveStoreAside(db, "20261223-120000");
    EXPECT_EQ(moved, db + ".reset-20261223-120000");
    EXPECT_FALSE(fs::exists(db));
    // A journal left behind would sit beside the next store created under this name.
    EXPECT_FALSE(fs::exists(db + "-wal"));
    EXPECT_TRUE(fs::exists(moved));
    EXPECT_TRUE(fs::exists(moved + "-wal"));  // SQLite still finds the journal beside it
    EXPECT_EQ(engine::moveStoreAside(db, "again"), "");  // nothing left to move

    // Two resets within one second: the second backup gets a name of its own.
    for (const char* expected : {".reset-20261223-120000-2", ".reset-20261223-120000-3"}) {
        // The move before took the store away, so each pass needs a new one. The plain name is
        // taken on the first pass and -2 as well on the second, which gives -3.
        std::ofstream(db) << "fresh";
        EXPECT_EQ(engine::moveStoreAside(db, "20261223-120000"), db + expected);
    }
    std::ifstream first(moved);
    std::string content;
    first >> content;
    EXPECT_EQ(content, "db");  // the backup of the real store is still the real store
    fs::remove_all(dir);
}

TEST(CommandLineFlags, StoreAndScreenshotPathsOfTheWrongKindAreRefused) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("dragrace-paths-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string fifo = (dir / "fifo").string(), file = (dir / "file").string();
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a check that
    // did so would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(file) << "x";
    struct Case {
        std::string store;
        const char* said;  // empty: accepted
    } stores[] = {{fifo, "is a FIFO"}, {dir.string(), "is a folder"}, {file, ""}, {(dir / "new.db").string(), ""}};
    for (const Case& c : stores) {
        SCOPED_TRACE(c.store);
        CommandLine cl;
        std::string error;
        // An empty said means the path is accepted: a regular file whatever it holds, or a name
        // that does not exist yet.
        EXPECT_EQ(parseCommandLine({"--store", c.store}, cl, error), *c.said == 0);
        // Finding an empty text always succeeds at position 0, so this line only tests the refused
        // paths.
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
    EXPECT_NE(engine::prepareScreenshotDir(file).find("not a folder"), std::string::npos);
    // A folder cannot be made below a regular file.
    EXPECT_NE(engine::prepareScreenshotDir(file + "/below").find("cannot be made"), std::string::npos);
    // An empty result means success; shots does not exist yet either, so both levels must be made.
    EXPECT_EQ(engine::prepareScreenshotDir((dir / "shots/deeper").string()), "");
    EXPECT_TRUE(fs::is_directory(dir / "shots/deeper"));
    fs::remove_all(dir);
}

}  // namespace
