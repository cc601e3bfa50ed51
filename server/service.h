#pragma once
// The HTTP/JSON routes of the service (docs/online.md lists them) over a store, the re-race
// workers and the name rules; limits, rate limits and the one log line per request.
#include <cstdio>
#include <memory>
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
};
