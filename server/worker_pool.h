#pragma once
// Re-racing on every core: worker processes (this same program run as `--rerace-worker`),
// one race at a time each, fed through pipes. The race runs on the engine's process-wide
// state, so two races cannot share a process; a tape that crashes or hangs its worker costs
// that one worker (killed and started again), never the server. Jobs wait in a bounded
// queue; a full queue is refused at once so the caller can answer 503.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rerace.h"

class WorkerPool {
public:
    WorkerPool(std::string program, int workers, int queueLimit, std::chrono::milliseconds timeout);
    ~WorkerPool();

    // Empty when the queue is full.
    std::optional<std::future<RaceVerdict>> submit(std::vector<std::uint8_t> tape);
    int queued() const;
    int workers() const { return static_cast<int>(threads_.size()); }

private:
    struct Job {
        std::vector<std::uint8_t> tape;
        std::promise<RaceVerdict> answer;
    };
    struct Child {
        int pid = -1, in = -1, out = -1;  // in: we write the child's stdin; out: we read its stdout
    };
    void serve();
    bool start(Child& c);
    void stop(Child& c);
    RaceVerdict race(Child& c, const std::vector<std::uint8_t>& tape);

    std::string program_;
    std::size_t queueLimit_;
    std::chrono::milliseconds timeout_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The worker's side: reads tapes from stdin, answers verdicts on stdout, until stdin ends.
int runReraceWorker();
