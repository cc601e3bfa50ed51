/*
 * Starts the programs the tests talk to and cleans up after them. A ServerProcess forks the
 * server, learns its port from the first line of its stdout and hands out HTTP clients for that
 * port; its logs lie in a temporary folder that goes away with the object. A Postgres sets up a
 * throwaway cluster through shell commands and gives out database URLs. Neither constructor
 * reports a failed start by itself, so callers check up() or available() first.
 */
#include "server_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace servertest {

namespace fs = std::filesystem;

// mkdtemp overwrites the six X's in place, so t must be writable and holds the real name
// afterwards. Removing the folder is left to the caller.
std::string tempDir(const std::string& tag) {
    std::string t = (fs::temp_directory_path() / ("dragrace-" + tag + "-XXXXXX")).string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    return t;
}

// Binds to port 0, lets the kernel choose and reads the choice back. Closing the socket gives the
// port up again so that another process can bind it.
int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

namespace {
// A file that cannot be opened reads as empty.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int run(const std::string& command) { return std::system(command.c_str()); }
}  // namespace

ServerProcess::ServerProcess(const std::string& db, const std::vector<std::string>& extra) {
    dir_ = tempDir("server");
    std::vector<std::string> args = {DRAGRACE_SERVER_BINARY, "--db", db, "--port", "0", "--log", dir_ + "/requests.log"};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        const int err = open((dir_ + "/stderr.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        dup2(err, 2);
        close(out[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and buffered output copied
        // from the test process; the parent then sees the pipe close without a port line.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or the read loop would never see the end of
    // the pipe when the child dies before printing.
    close(out[1]);
    // The server prints "port N" once it listens; nothing else comes on its stdout.
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // "port 41237" gives 41237. Any other line leaves port_ at -1, and up() stays false.
    if (line.rfind("port ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
}

ServerProcess::~ServerProcess() {
    kill(SIGTERM);
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::unique_ptr<httplib::Client> ServerProcess::client(int timeoutSeconds) const {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
    c->set_read_timeout(timeoutSeconds, 0);
    c->set_connection_timeout(5, 0);
    c->set_tcp_nodelay(true);
    return c;
}

void ServerProcess::kill(int signal) {
    // Must come first: the system's kill takes -1 as every process it may signal. Since pid_ is
    // reset below, the destructor does nothing after an explicit kill.
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    // A stopped server waits for the requests it serves; SIGKILL after 20 s.
    for (int i = 0; i < 200 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A child reaped in the loop makes this return -1, not 0, so SIGKILL goes only to a server
    // that is still running.
    if (waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

std::string ServerProcess::log() const { return slurp(dir_ + "/requests.log"); }
std::string ServerProcess::errors() const { return slurp(dir_ + "/stderr.log"); }

namespace {
const char* kPgBin = "/usr/lib/postgresql/15/bin";
}

Postgres::Postgres() {
    if (!fs::exists(std::string(kPgBin) + "/initdb") || !fs::exists(std::string(kPgBin) + "/pg_ctl")) {
        why_ = std::string("PostgreSQL's binaries are not in ") + kPgBin + " (Debian's postgresql-15)";
        return;
    }
    dir_ = tempDir("pg");
    port_ = freePort();
    const bool root = geteuid() == 0;
    // initdb and the server refuse to run as root: the package's postgres user runs them.
    const std::string as = root ? "runuser -u postgres -- " : "";
    // mkdtemp made the folder for root alone, and the postgres user has to write in it.
    if (root) run("chown postgres " + dir_);
    const std::string data = dir_ + "/data";
    if (run(as + kPgBin + "/initdb -A trust -U postgres -D " + data + " > " + dir_ + "/initdb.log 2>&1") != 0) {
        why_ = "initdb failed: " + slurp(dir_ + "/initdb.log");
        return;
    }
    const std::string opts = "-k " + dir_ + " -p " + std::to_string(port_) +
                             " -c listen_addresses=127.0.0.1 -c fsync=on -c max_connections=300";
    // With -w pg_ctl returns once the server accepts connections, so url_ is set only for a
    // cluster that is ready.
    if (run(as + kPgBin + "/pg_ctl -D " + data + " -l " + dir_ + "/pg.log -w -o \"" + opts + "\" start > /dev/null 2>&1") != 0) {
        why_ = "pg_ctl start failed: " + slurp(dir_ + "/pg.log");
        return;
    }
    url_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port_);
}

Postgres::~Postgres() {
    if (dir_.empty()) return;
    const std::string as = geteuid() == 0 ? "runuser -u postgres -- " : "";
    // A set url_ means the cluster was started. An immediate stop skips the orderly shutdown, as
    // the data is deleted next.
    if (!url_.empty())
        run(as + kPgBin + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop > /dev/null 2>&1");
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// The name goes unquoted into SQL and a shell command, so it must be a plain lower-case
// identifier; PostgreSQL folds capitals, and the URL would then not match.
std::string Postgres::database(const std::string& name) {
    run("psql -q -h 127.0.0.1 -p " + std::to_string(port_) + " -U postgres -c 'CREATE DATABASE " + name +
        "' > /dev/null 2>&1");
    return url_ + "/" + name;
}

}  // namespace servertest
