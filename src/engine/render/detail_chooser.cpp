/*
 * Picks a render detail step from measured frame times, where a higher step is meant to be
 * cheaper. Each frame time enters a sliding window; while open and settled, a slow 95th percentile
 * moves the step up, and a long enough spell well under budget moves it back. A change clears the
 * window, so the next decision rests on the new step's frames alone. AutoDetail feeds the chooser
 * and applies its step to the renderer, or pins a fixed level with no chooser.
 */
#include "engine/render/detail_chooser.h"

#include <algorithm>

namespace engine {

// At least one step exists, and start is clamped into range: start 5 of 3 steps becomes 2.
DetailChooser::DetailChooser(int steps, int start, Options options)
    : steps_(std::max(1, steps)),
      step_(std::clamp(start, 0, std::max(1, steps) - 1)),
      o_(options),
      barred_(static_cast<std::size_t>(steps_), false),
      upWaitS_(static_cast<std::size_t>(steps_), options.upAfterS) {}

void DetailChooser::restart() {
    window_.clear();
    head_ = 0;
    windowMs_ = 0;
    underMs_ = 0;
}

double DetailChooser::p95() const {
    if (head_ >= window_.size()) return 0;
    std::vector<double> s(window_.begin() + static_cast<std::ptrdiff_t>(head_), window_.end());
    const std::size_t k = std::min(s.size() - 1, static_cast<std::size_t>(0.95 * static_cast<double>(s.size())));
    // With 50 frames k is 47, so two frames at most can be slower than the result.
    std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(k), s.end());
    return s[k];
}

double DetailChooser::recentMedian(double ms) const {
    std::vector<double> s;
    double sum = 0;
    // Walks back from the newest frame until ms of frame time is covered, or the window runs out.
    for (std::size_t i = window_.size(); i > head_ && sum < ms; --i) {
        s.push_back(window_[i - 1]);
        sum += window_[i - 1];
    }
    if (s.empty()) return 0;
    std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2), s.end());
    return s[s.size() / 2];
}

void DetailChooser::change(int to) {
    step_ = to;
    restart();
}

int DetailChooser::frame(double ms, bool open) {
    if (open && !wasOpen_) {  // what was timed while closed (a race, a load) is not asked
        restart();
        std::fill(barred_.begin(), barred_.end(), false);
        medianBefore_ = 0;  // a step down not judged before the close is not judged on another scene
    }
    wasOpen_ = open;
    // Old frames go only while the rest still spans more than windowS, so a full window never
    // falls short of it.
    window_.push_back(ms);
    windowMs_ += ms;
    while (windowMs_ - window_[head_] > o_.windowS * 1000.0) windowMs_ -= window_[head_++];
    if (head_ > 1024) {  // keep the buffer small
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    if (!open || windowMs_ < o_.settleS * 1000.0) return step_;

    const double p = p95();
    const std::size_t at = static_cast<std::size_t>(step_);
    // A step down that did not pay is taken back and barred.
    if (medianBefore_ > 0) {
        // The window was cleared by the step down, so this median holds only frames of the new
        // step.
        const bool paid = recentMedian(o_.settleS * 1000.0) <= medianBefore_ * (1.0 - o_.gainNeeded);
        medianBefore_ = 0;
        if (!paid) {
            barred_[at] = true;
            change(step_ - 1);
            underMs_ = 0;
            return step_;
        }
    }
    if (p > o_.budgetMs * o_.missFactor) {
        underMs_ = 0;
        int next = step_ + 1;
        while (next < steps_ && barred_[static_cast<std::size_t>(next)]) ++next;
        if (next < steps_) {
            // Must be read before change(), which empties the window.
            medianBefore_ = next >= o_.judgedFrom ? recentMedian(o_.settleS * 1000.0) : 0;
            change(next);
        }
        return step_;
    }
    if (p < o_.budgetMs * o_.wellUnder && step_ > 0) {
        underMs_ += ms;
        if (underMs_ >= upWaitS_[at] * 1000.0) {
            int up = step_ - 1;
            while (up > 0 && barred_[static_cast<std::size_t>(up)]) --up;
            // Belongs to the step being left and outlives a reopening: 5 s becomes 10, then 20.
            upWaitS_[at] *= 2.0;  // should the level above miss again, the next try waits longer
            change(up);
        }
    } else {
        // The spell must be unbroken: one frame with p95 above the threshold starts it again.
        underMs_ = 0;
    }
    return step_;
}

void AutoDetail::setFixed(DetailLevel level) {
    // Without a chooser, frame() returns false and leaves the renderer alone.
    chooser_.reset();
    step_ = level == DetailLevel::High ? 0 : 1;
    renderer_.setDetail(level);
    renderer_.setViewScale(1.0f);
}

void AutoDetail::setAuto(int startStep, DetailChooser::Options options) {
    options.judgedFrom = kScaledStep;  // only the scaled view can cost more than it saves
    chooser_ = std::make_unique<DetailChooser>(kSteps, startStep, options);
    step_ = chooser_->step();
    renderer_.setDetail(levelOf(step_));
    renderer_.setViewScale(scaleOf(step_));
}

bool AutoDetail::frame(double ms, bool open) {
    if (!chooser_) return false;
    const int was = step_;
    step_ = chooser_->frame(ms, open);
    if (step_ == was) return false;
    renderer_.setDetail(levelOf(step_));
    renderer_.setViewScale(scaleOf(step_));
    return true;
}

}  // namespace engine
