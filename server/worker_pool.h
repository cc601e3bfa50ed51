#pragma once
// Re-racing on every core: a pool of threads, one race at a time each (the race's one call
// touches no shared state, so races run side by side in one process). Jobs wait in a
// bounded queue; a full queue is refused at once so the caller can answer 503.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "rerace.h"

class WorkerPool {
public:
    WorkerPool(int workers, int queueLimit);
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
    void serve();

    std::size_t queueLimit_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
