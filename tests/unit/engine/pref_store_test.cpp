// The preference store: values and defaults, durability across a killed process, damaged
// files set aside, and folders that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::PrefStore;
using engine::Prefs;

namespace {

// Runs PrefStore, and the static Prefs front to it, against real files in a new temporary folder
// per test. The usual path is to write through one store, let its scope end, then open a second
// store on the same path, so that the checks see what reached the file and not what an object
// remembers. Two tests go further and kill a forked child, so no destructor can help. Log's
// captured messages are shared by the whole process, so a count means only what was logged since
// the last clearCaptured, and tests that provoke several messages clear it between steps.
class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages are still captured with the echo off, which is what the counts below rely on.
        Log::setEcho(false);
        Log::clearCaptured();
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/dragrace-prefs-XXXXXX";
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/progress.db";
    }
    void TearDown() override {
        // The error_code overload reports failure without throwing, so a failed clean-up cannot
        // throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        Log::setEcho(true);
    }
    // Binary mode keeps the bytes unconverted. A file that cannot be opened gives an empty string,
    // because the iterators meet the end at once.
    static std::string readBytes(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void writeBytes(const std::string& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string dir_, path_;
};

TEST_F(PrefStoreTest, ValuesRoundTripThroughTheFileAndEveryReadHasADefault) {
    {
        PrefStore store(path_);
        ASSERT_TRUE(store.persistent());
        store.setInt("money", 12500);
        store.setInt("negative", -7);
        store.setString("name", "Ann");
        store.setString("empty", "");
        store.setString("utf8", "\xc5\xa1\xc4\x8d\xc4\x87 ok");
        // The explicit length 3 carries the zero byte and the b; built from the bare literal, the
        // view would end after "a".
        store.setString("nul", std::string_view("a\0b", 3));
        // The second set must replace both value and type. The reads below then find the text, and
        // getInt falls back to its default.
        store.setInt("changes type", 5);
        store.setString("changes type", "now text");
        store.setInt("overwritten", 1);
        store.setInt("overwritten", 2);
        store.setInt("deleted", 3);
        store.deleteKey("deleted");
        // Deleting an unknown key has to be a quiet no-op; the log count at the end of the test
        // would show a complaint.
        store.deleteKey("never there");
    }
    PrefStore store(path_);  // a new object reads what the first one wrote
    EXPECT_TRUE(store.setAsidePath().empty());
    EXPECT_EQ(store.getInt("money", -1), 12500);
    EXPECT_EQ(store.getInt("negative", 0), -7);
    EXPECT_EQ(store.getString("name", "x"), "Ann");
    // An empty string is a stored value and not an absence, so the default "x" must not appear.
    EXPECT_EQ(store.getString("empty", "x"), "");
    EXPECT_TRUE(store.hasKey("empty"));
    EXPECT_EQ(store.getString("utf8"), "\xc5\xa1\xc4\x8d\xc4\x87 ok");
    EXPECT_EQ(store.getString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(store.getString("changes type"), "now text");
    EXPECT_EQ(store.getInt("overwritten"), 2);

    // Missing keys and keys holding the other type give the caller's default.
    EXPECT_EQ(store.getInt("missing", 42), 42);
    EXPECT_EQ(store.getString("missing", "dflt"), "dflt");
    EXPECT_EQ(store.getInt("name", 9), 9);
    EXPECT_EQ(store.getInt("changes type", 9), 9);
    EXPECT_EQ(store.getString("money", "dflt"), "dflt");
    EXPECT_FALSE(store.hasKey("missing"));
    EXPECT_FALSE(store.hasKey("deleted"));
    EXPECT_EQ(store.getInt("deleted", -3), -3);
    // Missing keys and type mismatches are ordinary results, so none of the reads above may log.
    EXPECT_EQ(Log::count(LogLevel::Error) + Log::count(LogLevel::Warning), 0);
}

// A child sets values as fast as it can and reports each one that returned; it is killed
// at a random moment. Every reported value must be in the file, and the file stays sound.
TEST_F(PrefStoreTest, PeekReadsOneIntegerAndLeavesTheFileAsItIs) {
    EXPECT_EQ(PrefStore::peekInt(path_, "N", 7), 7) << "no file yet";
    EXPECT_FALSE(fs::exists(path_)) << "a peek makes no store";
    {
        PrefStore store(path_);
        store.setInt("N", 3);
        store.setString("S", "text");
    }
    std::set<std::string> before;
    // Pairs of name and size, so both a new side file next to the database and a change in a
    // file's length show up as a difference.
    for (const auto& e : fs::directory_iterator(dir_)) before.insert(e.path().filename().string() + ":" + std::to_string(fs::file_size(e.path())));
    EXPECT_EQ(PrefStore::peekInt(path_, "N", 7), 3);
    EXPECT_EQ(PrefStore::peekInt(path_, "S", 7), 7) << "a text is not an integer";
    EXPECT_EQ(PrefStore::peekInt(path_, "missing", 7), 7);
    EXPECT_EQ(PrefStore::peekInt(dir_, "N", 7), 7) << "a folder is no store";
    std::set<std::string> after;
    for (const auto& e : fs::directory_iterator(dir_)) after.insert(e.path().filename().string() + ":" + std::to_string(fs::file_size(e.path())));
    EXPECT_EQ(before, after);
    EXPECT_EQ(Log::captured().size(), 0u) << "nothing logged";
}

// The child reports a number through the pipe only after both sets have returned, so a report is a
// promise that the file must keep. All rounds share one path, so each child opens what the
// previous kill left behind.
TEST_F(PrefStoreTest, EveryReturnedSetSurvivesSigkill) {
    std::mt19937 rng(1234);
    int expected = -1;
    for (int round = 0; round < 300; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The fixed seed repeats the same draws on each run, so a failing round can be reproduced.
        int stopAfter = std::uniform_int_distribution<int>(1, 6)(rng);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            PrefStore store(path_);
            for (int n = 0;; ++n) {
                // In round 12 with stopAfter 3 the child stores 12000, 12001 and 12002, and the
                // parent expects 12 * 1000 + 3 - 1 = 12002.
                int value = round * 1000 + n;
                store.setInt("counter", value);
                store.setString("text", "value " + std::to_string(value));
                // _exit skips destructors and the test framework's own exit path, which belong to
                // the parent.
                if (write(fds[1], &value, sizeof value) != sizeof value) _exit(1);
                // SIGKILL cannot be caught, so the store's destructor never runs and the sets
                // alone must have made the values durable.
                if (n + 1 == stopAfter) raise(SIGKILL);  // right after the sets returned
            }
        }
        // The parent must drop its copy of the write end, or the read loop below would never see
        // end of file and would hang.
        close(fds[1]);
        int value = -1, got = -1;
        while (read(fds[0], &got, sizeof got) == sizeof got) value = got;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Tells the intended kill from a child that left through _exit(1) or crashed by itself.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
        ASSERT_EQ(value, round * 1000 + stopAfter - 1) << "round " << round;
        expected = value;

        PrefStore store(path_);
        ASSERT_TRUE(store.persistent());
        // Whatever a killed writer leaves behind must not make the next open take the file for a
        // damaged one.
        ASSERT_TRUE(store.setAsidePath().empty()) << "round " << round;
        ASSERT_EQ(store.getInt("counter", -1), expected) << "round " << round;
        ASSERT_EQ(store.getString("text"), "value " + std::to_string(expected)) << "round " << round;
    }
    EXPECT_EQ(Log::count(LogLevel::Error), 0);
}

// Same, but the parent kills the child while it is in the middle of writing.
TEST_F(PrefStoreTest, KillDuringWritesKeepsTheLastAcknowledgedValue) {
    std::mt19937 rng(99);
    for (int round = 0; round < 100; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            PrefStore store(path_);
            for (int n = 0;; ++n) {
                // The step of 100000 keeps rounds apart even if a child writes thousands of values
                // before it dies, so a stale value from an earlier round falls below the lower
                // bound.
                int value = round * 100000 + n;
                store.setInt("counter", value);
                if (write(fds[1], &value, sizeof value) != sizeof value) _exit(1);
            }
        }
        close(fds[1]);
        int wanted = std::uniform_int_distribution<int>(1, 40)(rng);
        int last = -1, got = 0;
        // The count is tested before the read, so the parent stops after the wanted reports and
        // does not wait for one more.
        for (int i = 0; i < wanted && read(fds[0], &got, sizeof got) == sizeof got; ++i) last = got;
        // Reports already in the pipe outlive the child. The loop that follows drains them, since
        // those values were acknowledged too.
        kill(pid, SIGKILL);
        while (read(fds[0], &got, sizeof got) == sizeof got) last = got;
        close(fds[0]);
        // Once the child is reaped it holds neither the file nor a lock on it, so the store can be
        // opened again.
        waitpid(pid, nullptr, 0);
        PrefStore store(path_);
        ASSERT_TRUE(store.setAsidePath().empty()) << "round " << round;
        // The child may have committed one more value than it managed to report.
        int stored = store.getInt("counter", -1);
        // The child stores first and reports second, so the file may be one ahead but never
        // behind. With 200017 as the last report, 200017 and 200018 both pass.
        ASSERT_GE(stored, last) << "round " << round;
        ASSERT_LE(stored, last + 1) << "round " << round;
    }
}

// Builds a file that is a SQLite database whose table pages are overwritten with junk.
std::string corruptDatabase(const std::string& path) {
    {
        PrefStore store(path);
        // 400 values of 100 bytes make at least 40000 bytes, well beyond the stretch overwritten
        // below.
        for (int i = 0; i < 400; ++i) store.setString("key" + std::to_string(i), std::string(100, 'x'));
    }
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The first 4096 bytes stay intact, so the file still starts as a real SQLite database and the
    // damage shows only further in, in bytes 4096 to 16383.
    for (std::size_t i = 4096; i < bytes.size() && i < 4096 * 4; ++i) bytes[i] = static_cast<char>(0xAB);
    return bytes;
}

// Gives a sound SQLite file whose prefs table has a single column, so it must be refused for its
// shape and not for damage.
std::string foreignDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs (only_one_column TEXT); INSERT INTO prefs VALUES ('x');", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(PrefStoreTest, UnusableFilesAreSetAsideNeverOverwritten) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table may not capture anything. The
        // function may build its file at the path, but only the returned bytes count.
        std::string (*make)(const std::string& path);
    } cases[] = {
        {"text", [](const std::string&) { return std::string("this is not a database at all\n"); }},
        {"sqlite header then junk",
         [](const std::string&) { return std::string("SQLite format 3\0", 16) + std::string(8000, '\x5a'); }},
        {"damaged pages", corruptDatabase},
        {"another program's table", foreignDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Two of the makers create a database at path_ themselves, so the previous case's store
        // must be gone before they run.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path(), ec);
        std::string bytes = c.make(path_);
        writeBytes(path_, bytes);
        // Cleared after the file is made, so the counts cover only the opening of the unusable
        // file.
        Log::clearCaptured();

        {
            PrefStore store(path_);
            ASSERT_FALSE(store.setAsidePath().empty());
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(store.setAsidePath().rfind(path_ + ".damaged-", 0), 0u) << store.setAsidePath();
            EXPECT_TRUE(readBytes(store.setAsidePath()) == bytes);  // the old file is kept as it was
            EXPECT_EQ(Log::count(LogLevel::Error), 1);
            EXPECT_EQ(Log::countContaining(store.setAsidePath()), 1);
            EXPECT_TRUE(store.persistent());
            // key1 is one of the keys written by corruptDatabase; the replacement store starts
            // empty and salvages nothing.
            EXPECT_FALSE(store.hasKey("key1"));
            store.setInt("fresh", 7);
        }
        // The replacement is an ordinary store: opening it again sets nothing aside, and the error
        // count stays at one.
        PrefStore again(path_);
        EXPECT_TRUE(again.setAsidePath().empty());
        EXPECT_EQ(again.getInt("fresh"), 7);
        EXPECT_EQ(Log::count(LogLevel::Error), 1);
    }
}

TEST_F(PrefStoreTest, SetAsideNameFollowsThePattern) {
    writeBytes(path_, "garbage");
    PrefStore store(path_);
    std::string suffix = store.setAsidePath().substr(path_.size());
    // ".damaged-YYYYMMDD-HHMMSS"
    ASSERT_EQ(suffix.size(), std::string(".damaged-20261223-101500").size()) << suffix;
    for (std::size_t i : {9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 18u, 19u, 20u, 21u, 22u, 23u})
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(suffix[i]))) << suffix;
    EXPECT_EQ(suffix[17], '-');
}

TEST_F(PrefStoreTest, FolderThatCannotBeWrittenKeepsValuesInMemoryAndSaysSoOnce) {
    // A regular file where the folder should be: nothing can be created below it, even as root.
    writeBytes(dir_ + "/not-a-folder", "x");
    // In the first path the file stands in for the direct parent; in the second a folder would
    // have to be created beneath it.
    std::string paths[] = {dir_ + "/not-a-folder/progress.db", dir_ + "/not-a-folder/deeper/progress.db"};
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        Log::clearCaptured();
        PrefStore store(p);
        EXPECT_FALSE(store.persistent());
        EXPECT_TRUE(store.setAsidePath().empty());
        store.setInt("a", 1);
        store.setString("b", "two");
        store.setInt("a", 3);
        EXPECT_EQ(store.getInt("a"), 3);
        EXPECT_EQ(store.getString("b"), "two");
        EXPECT_EQ(store.getInt("b", -1), -1);
        EXPECT_TRUE(store.hasKey("b"));
        store.deleteKey("b");
        EXPECT_FALSE(store.hasKey("b"));
        // Opening and all the calls since then share one warning; it is not repeated for each set.
        EXPECT_EQ(Log::count(LogLevel::Warning), 1);
        EXPECT_EQ(Log::count(LogLevel::Error), 0);
    }
    if (geteuid() != 0) {  // permissions bind everyone but root
        fs::create_directory(dir_ + "/locked");
        fs::permissions(dir_ + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
        Log::clearCaptured();
        PrefStore store(dir_ + "/locked/progress.db");
        EXPECT_FALSE(store.persistent());
        store.setInt("a", 5);
        EXPECT_EQ(store.getInt("a"), 5);
        EXPECT_EQ(Log::count(LogLevel::Warning), 1);
        // Gives write access back, since entries inside a read-only folder could not be deleted by
        // TearDown.
        fs::permissions(dir_ + "/locked", fs::perms::owner_all);
    }
}

TEST_F(PrefStoreTest, GameStoreFacade) {
    // The open store belongs to the process and not to the fixture, so the test first makes sure
    // that none is left open.
    Prefs::close();
    Log::clearCaptured();
    // Without an open store: memory only, said once.
    Prefs::setInt("k", 1);
    EXPECT_EQ(Prefs::getInt("k"), 1);
    EXPECT_FALSE(Prefs::store()->persistent());
    EXPECT_EQ(Log::count(LogLevel::Warning), 1);

    Prefs::open(path_);
    EXPECT_TRUE(Prefs::store()->persistent());
    // Opening switches to the file's store, and values held only in memory are not carried over.
    EXPECT_FALSE(Prefs::hasKey("k"));
    Prefs::setString("car", "mustang");
    Prefs::setInt("money", 300);
    EXPECT_EQ(Prefs::getString("car"), "mustang");
    EXPECT_EQ(Prefs::getString("missing", "d"), "d");
    Prefs::deleteKey("money");
    EXPECT_EQ(Prefs::getInt("money", -1), -1);
    // Closed before the same file is opened directly, and before TearDown deletes the folder
    // beneath it.
    Prefs::close();

    PrefStore direct(path_);
    EXPECT_EQ(direct.getString("car"), "mustang");
}

TEST_F(PrefStoreTest, DefaultPathPrefersTheEnvironment) {
    const char* old = std::getenv("DRAGRACE_STORE");
    // Copied at once, because changing the environment can invalidate the pointer from getenv.
    // After this, old only tells whether the variable was set.
    std::string saved = old ? old : "";
    unsetenv("DRAGRACE_STORE");
    EXPECT_EQ(Prefs::defaultPath("/home/p/.local/share/dragrace"), "/home/p/.local/share/dragrace/progress.db");
    EXPECT_EQ(Prefs::defaultPath("/home/p/data/"), "/home/p/data/progress.db");
    setenv("DRAGRACE_STORE", "/tmp/elsewhere.db", 1);
    EXPECT_EQ(Prefs::defaultPath("/home/p/data"), "/tmp/elsewhere.db");
    // A variable that was unset must be unset again; setting it to an empty string would leave it
    // present.
    if (old)
        setenv("DRAGRACE_STORE", saved.c_str(), 1);
    else
        unsetenv("DRAGRACE_STORE");
}

}  // namespace
