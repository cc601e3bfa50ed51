// Grouped writes of the preference store: one SQLite commit per logical change, counted
// through the connection's commit hook, and all-or-nothing across a killed process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::PrefStore;
using engine::PrefTransaction;
using engine::PrefWrite;

namespace {

// Looks at grouped writes from three sides: how many commits a change makes, when the write
// observer hears of each write, and what a reopened file holds. Stores in a test share one path in
// a new folder, so a later store reads what an earlier one left on disk. The commit count is a
// single variable for all connections, so countCommits has to run after a store opens and just
// before the change being counted. The helpers reach the raw connection through withDatabase,
// whose result follows the callback's bool.
class PrefGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEcho(false);
        Log::clearCaptured();
        // mkdtemp overwrites the X's in place, so this has to be a writable array, not a pointer
        // to a literal.
        char tmpl[] = "/tmp/dragrace-group-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/progress.db";
        // Declared before a store opens, so that extra_rows exists for insertExtra and counts as
        // the store's own; an undeclared table would mark the file as a newer version's.
        PrefStore::declareTable("extra_rows", "CREATE TABLE IF NOT EXISTS extra_rows (n INTEGER)");
    }
    void TearDown() override {
        // The observer is static and may hold references to a finished test's locals, so it must
        // not outlive that test.
        PrefStore::setWriteObserver({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
        Log::setEcho(true);
    }
    std::string dir_, path_;
};

int commitCount = 0;
// SQLite calls this just before a commit goes through; a nonzero return would turn the commit into
// a rollback.
int countCommit(void*) {
    ++commitCount;
    return 0;  // let it commit
}

// Counts the commits of `store` from here on.
void countCommits(PrefStore& store) {
    ASSERT_TRUE(store.withDatabase([](sqlite3* db) {
        sqlite3_commit_hook(db, countCommit, nullptr);
        return true;
    }));
    // Zeroed last, so that anything withDatabase commits while installing the hook is not counted.
    commitCount = 0;
}

int extraRows(PrefStore& store) {
    // Stays -1 if the query gives no row, so a missing table is not taken for an empty one.
    int n = -1;
    store.withDatabase([&](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM extra_rows", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return true;
    });
    return n;
}

bool insertExtra(sqlite3* db) { return sqlite3_exec(db, "INSERT INTO extra_rows VALUES (1)", nullptr, nullptr, nullptr) == SQLITE_OK; }

TEST_F(PrefGroupTest, EachLogicalChangeIsOneCommit) {
    struct Case {
        const char* name;
        void (*change)(PrefStore&);
        int commits;
        int extra;  // rows in the extra table afterwards
    } cases[] = {
        {"eight colours in one group",
         [](PrefStore& s) {
             // The group ends with the lambda, so its commit has happened by the time the caller
             // compares commitCount.
             PrefTransaction group(s);
             for (int i = 0; i < 8; ++i) s.setString("colour" + std::to_string(i), "unlocked");
         },
         1, 0},
        {"nested groups commit once, at the outer end",
         [](PrefStore& s) {
             PrefTransaction outer(s);
             s.setInt("colour0", 1);
             {
                 // If the end of this inner group committed, the count would exceed 1, because
                 // colour3 is still to be written in the outer one.
                 PrefTransaction inner(s);
                 s.setInt("colour1", 1);
                 s.deleteKey("colour2");
             }
             s.setInt("colour3", 1);
         },
         1, 0},
        {"extra SQL joins the group",
         [](PrefStore& s) {
             PrefTransaction group(s);
             s.setInt("colour0", 5);
             EXPECT_TRUE(s.withDatabase(insertExtra));
             s.setInt("colour1", 5);
         },
         1, 1},
        {"extra SQL that fails is undone alone",
         [](PrefStore& s) {
             PrefTransaction group(s);
             s.setInt("colour0", 6);
             // The insert really runs before the callback reports failure, so there is a row to
             // undo: extra_rows must end at 0 while both colours keep 6.
             EXPECT_FALSE(s.withDatabase([](sqlite3* db) { return insertExtra(db) && false; }));
             s.setInt("colour1", 6);
         },
         1, 0},
        {"extra SQL alone is its own commit", [](PrefStore& s) { EXPECT_TRUE(s.withDatabase(insertExtra)); }, 1, 1},
        {"sets outside a group commit one by one",
         [](PrefStore& s) {
             for (int i = 0; i < 3; ++i) s.setInt("colour" + std::to_string(i), 9);
         },
         3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::map<std::string, std::string> seen;
        {
            PrefStore store(path_);
            ASSERT_TRUE(store.persistent());
            countCommits(store);
            c.change(store);
            EXPECT_EQ(commitCount, c.commits);
            for (int i = 0; i < 8; ++i) {
                const std::string key = "colour" + std::to_string(i);
                // Read both as text and as a number, so a changed type shows as well as a changed
                // value; a present key always yields a slash and cannot equal "-".
                seen[key] = store.hasKey(key) ? store.getString(key, "") + "/" + std::to_string(store.getInt(key, -1)) : "-";
            }
        }
        PrefStore again(path_);  // what was read inside is what the file holds
        for (const auto& [key, value] : seen) {
            const std::string now = again.hasKey(key) ? again.getString(key, "") + "/" + std::to_string(again.getInt(key, -1)) : "-";
            EXPECT_EQ(now, value) << key;
        }
        EXPECT_EQ(extraRows(again), c.extra);
    }
}

TEST_F(PrefGroupTest, GroupWritesAreToldDoneOnlyAfterTheirCommit) {
    PrefStore store(path_);
    std::vector<std::string> told;
    std::vector<unsigned> groups;
    PrefStore::setWriteObserver([&](const PrefWrite& w) {
        told.push_back(std::string(w.stage == PrefWrite::Stage::Done ? "D " : "S ") + std::string(w.key));
        groups.push_back(w.group);
    });
    store.setInt("alone", 1);
    {
        PrefTransaction group(store);
        store.setInt("a", 1);
        store.setString("b", "x");
        // The four are S and D for "alone", then S for "a" and S for "b".
        EXPECT_EQ(told.size(), 4u);  // nothing is done before the commit
    }
    EXPECT_EQ(told, (std::vector<std::string>{"S alone", "D alone", "S a", "S b", "D a", "D b"}));
    ASSERT_EQ(groups.size(), 6u);
    // Group 0 marks a write outside any group; grouped writes share one nonzero number through
    // both stages.
    EXPECT_EQ(groups[0], 0u);
    EXPECT_EQ(groups[1], 0u);
    EXPECT_NE(groups[2], 0u);
    for (std::size_t i = 3; i < 6; ++i) EXPECT_EQ(groups[i], groups[2]);
}

// A child writes groups of eight keys, each key holding the group's number, and is killed
// at a random moment: after a restart the eight keys always hold one and the same number,
// never a mix, and never less than the last group the child saw committed.
TEST_F(PrefGroupTest, AKilledGroupLeavesAllOrNothing) {
    std::mt19937 rng(17);
    // The file is kept between rounds, so numbering goes on from what the last round left.
    int committed = 0;
    for (int round = 0; round < 60; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            PrefStore store(path_);
            for (int n = committed + 1;; ++n) {
                {
                    PrefTransaction group(store);
                    for (int k = 0; k < 8; ++k) store.setInt("colour" + std::to_string(k), n);
                }
                // Sent only after the group's scope has closed, so each number in the pipe stands
                // for a finished commit.
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
            }
        }
        // While the parent held this end open, the read loop below would never reach end of file
        // and would hang.
        close(fds[1]);
        usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(rng));
        kill(pid, SIGKILL);
        // Starts at committed in case the child dies before reporting. With last at 12, the file
        // may hold 12, or 13 if the kill fell between commit and report.
        int got = 0, last = committed;
        while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
        close(fds[0]);
        // Once the child is reaped its file locks are gone, so the store below can open freely.
        waitpid(pid, nullptr, 0);

        PrefStore store(path_);
        ASSERT_TRUE(store.setAsidePath().empty()) << "round " << round;
        const int first = store.getInt("colour0", 0);
        for (int k = 1; k < 8; ++k) ASSERT_EQ(store.getInt("colour" + std::to_string(k), 0), first) << "round " << round << " key " << k;
        ASSERT_GE(first, last) << "round " << round;
        ASSERT_LE(first, last + 1) << "round " << round;  // at most the one it could not report
        committed = first;
    }
    EXPECT_GT(committed, 60);  // the kills landed among the writes, not before them
}

}  // namespace
