// dragrace-server: players, runs raced again by the game's own code, and the boards.
//   dragrace-server --db sqlite:PATH|postgresql://... [--port N] [--bind ADDR] [--workers N] ...
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "service.h"
#include "tokens.h"

namespace {

// Shown on stdout for --help, and on stderr under the message when an option is unknown or its
// value is missing or bad.
const char* kUsage =
    "usage: dragrace-server --db sqlite:PATH|postgresql://URL [options]\n"
    "  --port N            port to listen on (default 8080; 0 picks a free one, printed)\n"
    "  --bind ADDR         address to listen on (default 127.0.0.1)\n"
    "  --workers N         re-race worker threads (default: one per core)\n"
    "  --queue N           tapes waiting for a worker before 503 (default: 16 per worker)\n"
    "  --http-threads N    connections served at once (default 1024)\n"
    "  --connections N     database connections kept (default 32)\n"
    "  --rate-posts R/B    POSTs per second and burst per address (default 20/60; 0 = none)\n"
    "  --rate-runs R/B     runs per second and burst per player (default 0.5/30; 0 = none)\n"
    "  --trust-forwarded-for  take the client's address from X-Forwarded-For (behind a proxy)\n"
    "  --tls-cert FILE --tls-key FILE   serve HTTPS\n"
    "  --log FILE          the request log (default stdout)\n";

// The server that onSignal stops. It is set before the handlers are installed and cleared once
// listening ends, before the server is destroyed.
httplib::Server* gServer = nullptr;

// Stopping the server makes listen_after_bind return in main, so the program leaves through its
// ordinary destructors.
void onSignal(int) {
    if (gServer) gServer->stop();
}

// Reads "R/B" as rate and burst; without a slash the one number serves as both. So "20/60" gives
// 20 and 60, and "5" gives 5 and 5. std::stod throws on text that is no number, which becomes
// false here.
bool rate(const std::string& s, double& r, double& b) {
    const auto slash = s.find('/');
    try {
        r = std::stod(s.substr(0, slash));
        b = slash == std::string::npos ? r : std::stod(s.substr(slash + 1));
        return true;
    } catch (...) {
        return false;
    }
}

// The library listens with a backlog of 5, far too short for a thousand clients connecting
// at once (their SYNs would wait a second to be sent again): widen it on the bound socket.
void widenBacklog(int port) {
    // Tries descriptor numbers from 3, past the standard streams. SO_ACCEPTCONN is set only on
    // listening sockets, so closed numbers, plain files and open connections drop out here.
    for (int fd = 3; fd < 4096; ++fd) {
        int listening = 0;
        socklen_t len = sizeof listening;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening) continue;
        sockaddr_storage a{};
        socklen_t alen = sizeof a;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &alen) != 0) continue;
        // The port sits in a different structure for each address family and is stored in network
        // byte order.
        const int p = a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                              : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
        // Calling listen again on a listening socket only changes its backlog; the kernel may cap
        // the number at its own limit.
        if (p == port) ::listen(fd, 4096);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string db, bind = "127.0.0.1", cert, key, logFile;
    // A queue of -1 means not given: its default depends on the worker count, known only after all
    // options are read.
    int port = 8080, workers = static_cast<int>(std::thread::hardware_concurrency()), queue = -1, threads = 1024,
        connections = 32;
    ServiceLimits limits;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read the
        // value as an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        // A failed std::stoi and the throw 0 after a bad rate both end in the one catch below,
        // where `a` still names the option.
        try {
            if (a == "--db") db = value();
            else if (a == "--port") port = std::stoi(value());
            else if (a == "--bind") bind = value();
            else if (a == "--workers") workers = std::stoi(value());
            else if (a == "--queue") queue = std::stoi(value());
            else if (a == "--http-threads") threads = std::stoi(value());
            else if (a == "--connections") connections = std::stoi(value());
            else if (a == "--rate-posts") { if (!rate(value(), limits.postsPerSecond, limits.postBurst)) throw 0; }
            else if (a == "--rate-runs") { if (!rate(value(), limits.runsPerSecond, limits.runBurst)) throw 0; }
            else if (a == "--trust-forwarded-for") limits.trustForwardedFor = true;
            else if (a == "--tls-cert") cert = value();
            else if (a == "--tls-key") key = value();
            else if (a == "--log") logFile = value();
            else if (a == "--help" || a == "-h") {
                std::fputs(kUsage, stdout);
                return 0;
            } else {
                std::fprintf(stderr, "unknown option %s\n%s", a.c_str(), kUsage);
                return 2;
            }
        } catch (...) {
            std::fprintf(stderr, "bad value for %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // The certificate and key must be given together or not at all. Usage errors exit with 2,
    // failures to start with 1.
    if (db.empty() || workers < 1 || threads < 1 || connections < 1 || (cert.empty() != key.empty())) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // With 8 workers this gives 128 waiting tapes. A negative --queue also ends up here.
    if (queue < 0) queue = 16 * workers;

    std::FILE* log = stdout;
    if (!logFile.empty() && !(log = std::fopen(logFile.c_str(), "a"))) {
        std::fprintf(stderr, "cannot open the log %s\n", logFile.c_str());
        return 1;
    }
    try {
        // The store, pool and names are built before the service whose routes use them, and as
        // locals of this block they are destroyed after it.
        initSecrets();
        const NameRules names(defaultNameFonts());
        auto store = openStore(db, connections);
        std::fprintf(stderr, "store: %s, schema version %d\n", store->kind(), store->schemaVersion());
        WorkerPool pool(workers, queue);

        std::unique_ptr<httplib::Server> server;
        if (!cert.empty()) server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
        else server = std::make_unique<httplib::Server>();
        if (!server->is_valid()) {
            std::fprintf(stderr, "the TLS certificate or key cannot be used\n");
            return 1;
        }
        // The library calls this when listening starts and owns the pool it returns. A kept-alive
        // connection holds its thread until it closes, so the thread count bounds the connections
        // served at once.
        server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
        server->set_payload_max_length(limits.maxTapeBytes);
        server->set_read_timeout(5, 0);
        server->set_write_timeout(5, 0);
        server->set_keep_alive_timeout(5);
        server->set_keep_alive_max_count(1000);
        server->set_tcp_nodelay(true);
        Service service(*store, pool, names, limits, log);
        service.install(*server);

        // Both ways of binding end in one value: the real port, or a number not above 0 on
        // failure.
        if (port == 0) port = server->bind_to_any_port(bind);
        else if (!server->bind_to_port(bind, port)) port = -1;
        if (port <= 0) {
            std::fprintf(stderr, "cannot listen on %s\n", bind.c_str());
            return 1;
        }
        // Needs the port actually bound, so it comes after binding, when the library's socket
        // already listens.
        widenBacklog(port);
        // Set before the handlers below, so a signal finds a server to stop. SIGPIPE is ignored so
        // that writing to a connection the client has closed returns an error instead of ending
        // the process.
        gServer = server.get();
        ::signal(SIGTERM, onSignal);
        ::signal(SIGINT, onSignal);
        ::signal(SIGPIPE, SIG_IGN);
        std::fprintf(stderr, "listening on %s:%d (%d re-race workers)\n", bind.c_str(), port, workers);
        // Flushed before listening blocks, so a program that starts the server with --port 0 can
        // read the port through a pipe, where stdout is buffered.
        std::printf("port %d\n", port);
        std::fflush(stdout);
        server->listen_after_bind();
        gServer = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dragrace-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
