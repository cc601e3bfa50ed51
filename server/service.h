#pragma once
// The HTTP/JSON routes of the service (docs/online.md lists them) over a store, the re-race
// workers and the name rules; limits, rate limits and the one log line per request.
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "names.h"
#include "rate_limit.h"
#include "store.h"
#include "worker_pool.h"

namespace httplib {
class Server;
}

struct ServiceLimits {
    std::size_t maxTapeBytes = 4096;
    double postsPerSecond = 20.0, postBurst = 60.0;       // per address, every POST
    double runsPerSecond = 0.5, runBurst = 30.0;          // per player, submitted runs
    int retryAfterBusy = 1;                               // seconds, with a 503
    bool trustForwardedFor = false;                       // behind a proxy: X-Forwarded-For names the address
};

class Service {
public:
    Service(Store& store, WorkerPool& workers, const NameRules& names, ServiceLimits limits, std::FILE* log);
    void install(httplib::Server& server);

private:
    Store& store_;
    WorkerPool& workers_;
    const NameRules& names_;
    ServiceLimits limits_;
    RateLimit posts_, runs_;
    std::FILE* log_;
    // Boards as answered, by query, with the board version they were read at: read far more
    // often than runs come in, they are served again until any server stores a run.
    struct CachedBoard {
        std::int64_t version;
        std::string body;
    };
    std::mutex boardsMutex_;
    std::map<std::string, CachedBoard> boards_;
    // The board version as last read, and when that read began: asked of the database again
    // once it is a millisecond old, or at once after this server stored a run.
    std::int64_t boardVersion();
    std::int64_t version_ = -1;
    std::chrono::steady_clock::time_point versionAt_{};
};
