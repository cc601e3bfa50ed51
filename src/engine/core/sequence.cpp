#include "engine/core/sequence.h"

#include "engine/core/game_time.h"

namespace engine {

void WaitForSeconds::await_suspend(std::coroutine_handle<Sequence::promise_type> h) const noexcept {
    h.promise().resumeAt = Time::timeExact() + static_cast<double>(seconds);
    h.promise().notBeforeFrame = Time::frameCount() + 1;
}

void Sequence::begin() {
    if (handle_ && !handle_.done()) handle_.resume();
}

void Sequence::resumeIfDue(double now, long frame) {
    if (!handle_ || handle_.done()) return;
    auto& p = handle_.promise();
    // A small tolerance absorbs float drift of the accumulated frame times.
    if (frame >= p.notBeforeFrame && now + 1e-6 >= p.resumeAt) handle_.resume();
}

}  // namespace engine
