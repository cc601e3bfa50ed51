// The preference store on an unlucky machine: a read-only store whose progress is still in
// its -wal, values of unexpected types, a file from a newer version, a lock held by another
// program, a path that names no regular file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/testing/harness.h"
#include "support/child_report.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PrefStore;
using engine::PrefTransaction;
using Saving = engine::PrefStore::Saving;

namespace {

std::string readBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void sql(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Runs `body` in a child process that may read but not write `dir` and the files in it (as
// nobody when the tests run as root, since permissions do not bind root). Returns what the
// body reported: empty when all was as expected.
std::string inReadOnlyChild(const std::string& dir, const std::function<std::string()>& body) {
    const bool root = geteuid() == 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir)) chmod(e.path().c_str(), root ? 0644 : 0444);
    chmod(dir.c_str(), root ? 0755 : 0555);
    std::string report = testsupport::reportFromChild(body, true);
    chmod(dir.c_str(), 0700);
    for (const auto& e : fs::directory_iterator(dir, ec)) chmod(e.path().c_str(), 0600);
    return report;
}

class PrefFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clearCaptured();
        char tmpl[] = "/tmp/dragrace-faults-XXXXXX";
        dir_ = mkdtemp(tmpl);
        chmod(dir_.c_str(), 0755);  // the read-only children pass through it
        path_ = dir_ + "/progress.db";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        Log::setEcho(true);
    }
    // A store whose latest writes are all still in its -wal: the writer was killed, so they
    // were never checkpointed into the main file, which holds an older state.
    static void writeAndDie(const std::string& path) {
        {
            PrefStore older(path);  // an older state, checkpointed into the main file at close
            older.setInt("PLAYER_CAR", 1);
            older.setInt("RACES_WON", 0);
        }
        const pid_t pid = fork();
        if (pid == 0) {
            PrefStore store(path);
            store.setInt("PLAYER_CAR", 4);
            store.setString("LIST", std::string(3000, 'x'));
            for (int i = 0; i < 50; ++i) store.setInt("RACES_WON", i);
            raise(SIGKILL);
        }
        waitpid(pid, nullptr, 0);
    }
    std::string dir_, path_;
};

TEST_F(PrefFaultsTest, ReadOnlyStoreIsReadWithItsWal) {
    // With its index (-shm) the file is read through a read-only connection, so that case
    // runs without a temporary folder; without the index, from a copy in the temporary folder.
    struct Case {
        const char* folder;
        bool keepShm;
    } cases[] = {
        {"plain", true},
        {"plain", false},
        {"odd ?name#with%25 marks", true},
        {"odd ?name#with%25 marks", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.keepShm ? ", -shm kept" : ", no -shm"));
        const std::string dir = dir_ + "/" + c.folder;
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string path = dir + "/progress.db";
        writeAndDie(path);
        ASSERT_GT(fs::file_size(path + "-wal"), 0u);
        if (!c.keepShm) fs::remove(path + "-shm");
        const std::string mainBefore = readBytes(path), walBefore = readBytes(path + "-wal");

        const std::string report = inReadOnlyChild(dir, [&] {
            if (c.keepShm) setenv("TMPDIR", "/nonexistent", 1);
            Log::clearCaptured();
            PrefStore store(path);
            std::string r;
            if (store.saving() != Saving::ReadOnly) r += "not read-only; ";
            if (store.getInt("PLAYER_CAR", 0) != 4) r += "PLAYER_CAR " + std::to_string(store.getInt("PLAYER_CAR", 0)) + "; ";
            if (store.getInt("RACES_WON", -1) != 49) r += "RACES_WON " + std::to_string(store.getInt("RACES_WON", -1)) + "; ";
            if (store.getString("LIST").size() != 3000) r += "LIST lost; ";
            store.setInt("PLAYER_CAR", 5);  // played on in memory
            if (store.getInt("PLAYER_CAR", 0) != 5) r += "memory write lost; ";
            if (Log::countContaining("memory only") != 1) r += "not said once; ";
            return r;
        });
        EXPECT_EQ(report, "");
        EXPECT_TRUE(readBytes(path) == mainBefore);
        EXPECT_TRUE(readBytes(path + "-wal") == walBefore);
    }
}

TEST_F(PrefFaultsTest, CheckpointPutsTheProgressIntoTheMainFile) {
    for (bool checkpoint : {false, true}) {
        SCOPED_TRACE(checkpoint ? "checkpointed" : "not checkpointed");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        PrefStore store(path_);
        store.setInt("RACES_WON", 12);
        if (checkpoint) store.checkpoint();
        fs::copy_file(path_, dir_ + "/main-only.db");  // the main file alone, no -wal
        PrefStore copy(dir_ + "/main-only.db");
        EXPECT_EQ(copy.getInt("RACES_WON", -1), checkpoint ? 12 : -1);
    }
}

TEST_F(PrefFaultsTest, ValuesOfUnexpectedTypesReadAsTheirDefaultsOnEveryPath) {
    const std::string rows =
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
        "INSERT INTO prefs VALUES ('GOOD_INT', 0, 5), ('GOOD_TEXT', 1, 'hi'),"
        " ('NULL_TEXT', 1, NULL), ('NULL_INT', 0, NULL), ('TEXT_AS_INT', 0, 'abc'),"
        " ('BLOB_TEXT', 1, x'00ff'), ('TYPE_SEVEN', 7, 'x'), ('TOO_BIG', 0, 10000000000),"
        " ('REAL_INT', 0, 2.5), ('NULL_TYPE_WORD', 'text', 'x');";
    struct Case {
        const char* name;
        const char* extraSql;
        bool readOnly;
        Saving saving;
    } cases[] = {
        {"read-write", "PRAGMA user_version = 1;", false, Saving::Yes},
        {"read-only", "PRAGMA user_version = 1;", true, Saving::ReadOnly},
        {"newer version, played from memory", "PRAGMA user_version = 9;", false, Saving::NewerVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        sql(path_, rows + c.extraSql);
        auto check = [&] {
            Log::clearCaptured();
            PrefStore store(path_);
            std::string r;
            if (store.saving() != c.saving) r += "saving " + std::to_string(static_cast<int>(store.saving())) + "; ";
            if (store.getInt("GOOD_INT", 0) != 5 || store.getString("GOOD_TEXT") != "hi") r += "good values lost; ";
            for (const char* k : {"NULL_TEXT", "BLOB_TEXT", "TYPE_SEVEN", "NULL_TYPE_WORD"})
                if (store.getString(k, "dflt") != "dflt") r += std::string(k) + " not default; ";
            for (const char* k : {"NULL_INT", "TEXT_AS_INT", "TOO_BIG", "REAL_INT"})
                if (store.getInt(k, 77) != 77) r += std::string(k) + " not default; ";
            if (Log::countContaining("unexpected type or NULL") != 1) r += "not one log line; ";
            store.setString("NULL_TEXT", "written");  // a later write replaces the bad value
            if (store.getString("NULL_TEXT") != "written") r += "write lost; ";
            return r;
        };
        EXPECT_EQ(c.readOnly ? inReadOnlyChild(dir_, check) : check(), "");
    }
}

TEST_F(PrefFaultsTest, StoreFromANewerVersionIsKeptUntouched) {
    const std::string base =
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
        "INSERT INTO prefs VALUES ('PLAYER_CAR', 0, 6), ('LIST', 1, 'abc');";
    struct Case {
        const char* name;
        std::string sql;
    } cases[] = {
        {"higher schema version", base + "PRAGMA user_version = 2;"},
        {"an extra column", base + "ALTER TABLE prefs ADD COLUMN changed INTEGER; PRAGMA user_version = 1;"},
        {"an extra table", base + "CREATE TABLE garage_v2 (x); PRAGMA user_version = 1;"},
        {"in WAL mode", base + "PRAGMA journal_mode = WAL; PRAGMA user_version = 3;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        sql(path_, c.sql);
        const std::string before = readBytes(path_);
        Log::clearCaptured();
        {
            PrefStore store(path_);
            EXPECT_EQ(store.saving(), Saving::NewerVersion);
            EXPECT_TRUE(store.setAsidePath().empty());
            EXPECT_EQ(store.getInt("PLAYER_CAR", 0), 6);
            EXPECT_EQ(store.getString("LIST"), "abc");
            store.setInt("PLAYER_CAR", 7);
            { PrefTransaction group(store); store.setString("LIST", "abcd"); }
            EXPECT_EQ(store.getInt("PLAYER_CAR", 0), 7);  // play goes on from memory
            EXPECT_EQ(Log::countContaining("newer version"), 1);
            EXPECT_EQ(Log::count(LogLevel::Error) + Log::count(LogLevel::Warning), 1);
        }
        EXPECT_TRUE(readBytes(path_) == before);
        EXPECT_FALSE(fs::exists(path_ + "-wal"));
    }
    // A table this version declared is its own, not a newer version's.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    PrefStore::declareTable("faults_test_runs", "CREATE TABLE IF NOT EXISTS faults_test_runs (x)");
    sql(path_, base + "CREATE TABLE faults_test_runs (x); PRAGMA user_version = 1;");
    PrefStore store(path_);
    EXPECT_EQ(store.saving(), Saving::Yes);
}

// Another program holds the write lock (a transaction it does not end): writes wait in
// memory, the game goes on without waiting again, and everything is written once it is free.
TEST_F(PrefFaultsTest, ABusyLockHoldsWritesUntilItIsGone) {
    for (bool openedWhileLocked : {false, true}) {
        SCOPED_TRACE(openedWhileLocked ? "opened while locked" : "locked after opening");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        { PrefStore first(path_); first.setInt("RACES_WON", 1); }
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
        auto lock = [&] { ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES ('OTHER', 0, 1);", nullptr, nullptr, nullptr), SQLITE_OK); };
        std::unique_ptr<PrefStore> store;
        if (openedWhileLocked) lock();
        Log::clearCaptured();
        store = std::make_unique<PrefStore>(path_);
        EXPECT_EQ(store->getInt("RACES_WON", 0), 1);
        if (!openedWhileLocked) lock();

        store->setInt("RACES_WON", 2);  // waits 2 s for the lock, then holds the write
        EXPECT_EQ(store->saving(), Saving::Held);
        const auto t0 = std::chrono::steady_clock::now();
        {
            PrefTransaction prize(*store);
            store->setString("LIST", "eight colours");
            store->setInt("PLAYER_CAR", 3);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));  // no second wait
        EXPECT_EQ(store->getInt("RACES_WON", 0), 2);
        EXPECT_FALSE(store->flushHeld());
        EXPECT_EQ(Log::countContaining("locked by another program"), 1);

        ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        EXPECT_TRUE(store->flushHeld());
        EXPECT_EQ(store->saving(), Saving::Yes);
        store->setInt("AFTER", 1);
        store.reset();

        PrefStore again(path_);
        EXPECT_EQ(again.getInt("RACES_WON", 0), 2);
        EXPECT_EQ(again.getString("LIST"), "eight colours");
        EXPECT_EQ(again.getInt("PLAYER_CAR", 0), 3);
        EXPECT_EQ(again.getInt("OTHER", 0), 1);  // the other program's write stands too
        EXPECT_EQ(again.getInt("AFTER", 0), 1);
    }
}

// The same held writes while the game runs: the engine's retry, about once a second, writes
// them once the lock is gone, though nothing else is written after.
TEST_F(PrefFaultsTest, HeldWritesAreWrittenByTheEnginesRetryWithNoOtherWrite) {
    { PrefStore first(path_); first.setInt("RACES_WON", 1); }
    engine::testing::Harness h({.storePath = path_});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES ('OTHER', 0, 1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    engine::Prefs::setInt("RACES_WON", 2);  // held: the lock is taken
    ASSERT_EQ(engine::Prefs::saving(), Saving::Held);
    h.runFrames(40);
    EXPECT_EQ(engine::Prefs::saving(), Saving::Held) << "still locked: still held";
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(PrefStore::peekInt(path_, "RACES_WON", 0), 1) << "not written before a retry";
    h.runFrames(40);  // 0.8 s of frames, and no write of the game's
    EXPECT_EQ(engine::Prefs::saving(), Saving::Yes);
    EXPECT_EQ(PrefStore::peekInt(path_, "RACES_WON", 0), 2);
    EXPECT_EQ(PrefStore::peekInt(path_, "OTHER", 0), 1);
}

// A path naming something that is not a regular file: refused at once (opening a FIFO would
// wait for ever), one line, values in memory.
TEST_F(PrefFaultsTest, PathThatIsNoRegularFileIsRefused) {
    struct Case {
        const char* name;
        void (*make)(const std::string&);
        const char* said;
    } cases[] = {
        {"FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "a FIFO"},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, "a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path_);
        const pid_t pid = fork();
        if (pid == 0) {
            Log::clearCaptured();
            PrefStore store(path_);
            store.setInt("A", 1);
            const bool ok = !store.persistent() && store.getInt("A", 0) == 1 && Log::countContaining(c.said) == 1 &&
                            Log::countContaining("memory only") == 1;
            _exit(ok ? 0 : 1);
        }
        int status = -1;
        for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (status == -1) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "opening did not return within 5 s";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

}  // namespace
