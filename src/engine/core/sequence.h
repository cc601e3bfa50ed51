#pragma once
// Timed sequences: C++20 coroutines resumed by the engine between frames.
//
//   engine::Sequence Stoplight() {
//       co_await engine::wait(1.5f);   // seconds of game time
//       ...
//   }
//   startSequence("Stoplight", Stoplight());   // on a Script
//
// A started sequence runs at once up to its first wait. `wait(t)` resumes at the first
// sequence point (once per frame, after update) whose game time is at least t seconds past
// the wait; `wait(0)` therefore resumes on a later frame. Sequences belong to their script
// and end with it; `stopSequence(name)` stops every running sequence of that name.
#include <coroutine>
#include <exception>
#include <string>
#include <utility>

namespace engine {

class Sequence {
public:
    struct promise_type {
        double resumeAt = 0.0;  // game time at which the pending wait is over
        long notBeforeFrame = 0;  // a wait never resumes in the frame it was made
        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    // Resumes the sequence if its wait is over at this game time and frame.
    void resumeIfDue(double now, long frame);
    // Runs the sequence up to its first wait.
    void begin();

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitForSeconds wait(float seconds) { return WaitForSeconds{seconds}; }

}  // namespace engine
