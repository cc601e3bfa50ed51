#include "worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

extern char** environ;

namespace {

// A frame on the pipes: a 4-byte little-endian length, then the bytes.
constexpr std::uint32_t kMaxFrame = 1 << 20;

bool writeAll(int fd, const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads exactly n bytes; with a deadline, gives up when it passes.
bool readAll(int fd, void* data, std::size_t n, std::optional<std::chrono::steady_clock::time_point> deadline) {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
        if (deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd pfd{fd, POLLIN, 0};
            const int r = ::poll(&pfd, 1, static_cast<int>(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        const ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool writeFrame(int fd, const void* data, std::uint32_t n) {
    const unsigned char len[4] = {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                                  static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
    return writeAll(fd, len, 4) && writeAll(fd, data, n);
}

bool readFrame(int fd, std::string& out, std::optional<std::chrono::steady_clock::time_point> deadline) {
    unsigned char len[4];
    if (!readAll(fd, len, 4, deadline)) return false;
    const std::uint32_t n = len[0] | (len[1] << 8) | (len[2] << 16) | (static_cast<std::uint32_t>(len[3]) << 24);
    if (n > kMaxFrame) return false;
    out.resize(n);
    return readAll(fd, out.data(), n, deadline);
}

RaceVerdict failed(const std::string& why) {
    RaceVerdict v;
    v.reason = "rerace_failed";
    v.error = why;
    return v;
}

}  // namespace

WorkerPool::WorkerPool(std::string program, int workers, int queueLimit, std::chrono::milliseconds timeout)
    : program_(std::move(program)), queueLimit_(static_cast<std::size_t>(queueLimit)), timeout_(timeout) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { serve(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
    for (Job& j : queue_) j.answer.set_value(failed("the server is stopping"));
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
    Child child;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_);
            cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job.answer.set_value(race(child, job.tape));
    }
    stop(child);
}

RaceVerdict WorkerPool::race(Child& c, const std::vector<std::uint8_t>& tape) {
    if (c.pid < 0 && !start(c)) return failed("no worker could be started");
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    if (!writeFrame(c.in, tape.data(), static_cast<std::uint32_t>(tape.size())) || !readFrame(c.out, reply, deadline)) {
        // Crashed or hung on this tape: the worker goes, a fresh one takes the next job.
        std::fprintf(stderr, "rerace: a worker failed on a tape (%zu bytes); starting another\n", tape.size());
        stop(c);
        return failed("the tape could not be raced");
    }
    return verdictFromJson(reply);
}

bool WorkerPool::start(Child& c) {
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
    std::string flag = "--rerace-worker";
    char* argv[] = {program_.data(), flag.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program_.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (rc != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return false;
    }
    c = {pid, toChild[1], fromChild[0]};
    return true;
}

void WorkerPool::stop(Child& c) {
    if (c.pid < 0) return;
    ::close(c.in);
    ::close(c.out);
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, nullptr, 0);
    c = {};
}

int runReraceWorker() {
    // Only verdicts go out on the pipe; anything the engine prints goes to stderr.
    const int out = ::dup(1);
    ::dup2(2, 1);
    ::signal(SIGPIPE, SIG_IGN);
    std::string tape;
    while (readFrame(0, tape, std::nullopt)) {
        const RaceVerdict v = reraceTape({reinterpret_cast<const std::uint8_t*>(tape.data()), tape.size()});
        const std::string reply = verdictJson(v);
        if (!writeFrame(out, reply.data(), static_cast<std::uint32_t>(reply.size()))) break;
    }
    return 0;
}
