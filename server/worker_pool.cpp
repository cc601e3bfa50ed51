/*
 * Submitting queues a tape with a promise and hands back its future; worker threads take jobs in
 * order under one mutex and race them outside it, so submitting never waits for a race.
 */
#include "worker_pool.h"

WorkerPool::WorkerPool(int workers, int queueLimit) : queueLimit_(static_cast<std::size_t>(queueLimit)) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { serve(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
    // The workers are joined by now; jobs they left behind still get a verdict, because destroying
    // an unset promise would make the caller's future throw.
    for (Job& j : queue_) {
        RaceVerdict v;
        v.reason = "rerace_failed";
        v.error = "the server is stopping";
        j.answer.set_value(v);
    }
}

std::optional<std::future<RaceVerdict>> WorkerPool::submit(std::vector<std::uint8_t> tape) {
    std::lock_guard lock(m_);
    if (queue_.size() >= queueLimit_ || stopping_) return std::nullopt;
    queue_.push_back(Job{std::move(tape), {}});
    auto f = queue_.back().answer.get_future();
    cv_.notify_one();
    return f;
}

int WorkerPool::queued() const {
    std::lock_guard lock(m_);
    return static_cast<int>(queue_.size());
}

void WorkerPool::serve() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_);
            cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Stopping wins over waiting jobs: they stay in the queue for the destructor to
            // answer.
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            job.answer.set_value(reraceTape(job.tape));
        } catch (const std::exception& e) {
            RaceVerdict v;
            v.reason = "rerace_failed";
            v.error = std::string("the tape could not be raced: ") + e.what();
            job.answer.set_value(v);
        }
    }
}
