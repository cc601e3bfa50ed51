#pragma once
// The automatic detail level: frames timed present to present, a rolling 95th percentile
// over about 2 s against the frame budget. It may change the level only while the game lets
// it (the showroom, a race's countdown), never during a run: down at once when the frames
// miss the budget for a sustained stretch, up only after 3 s well under it (a level that
// failed again after a step up waits twice as long the next time). Steps are ordered from
// the fullest look (0) to the cheapest; a step down that does not make the frames faster
// (their median over its first half second against the half second before it) is taken back
// and not tried again until the chooser is next opened afresh (a resolution scale that costs
// more than the pixels it saves; a noisy moment must not bar it for the whole session).
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class DetailChooser {
public:
    struct Options {
        double budgetMs = 1000.0 / 60.0;
        double missFactor = 1.0;   // p95 over budget x this: the frames miss
        double wellUnder = 0.6;    // p95 under budget x this: room to spare
        double windowS = 2.0;      // the rolling window
        double settleS = 0.5;      // frames needed in the window before it is trusted
        double upAfterS = 3.0;     // time well under budget before a step up
        double gainNeeded = 0.05;  // a step down must cut the median frame by this share to stay
        int judgedFrom = 1;        // steps from this one on are judged so (earlier ones always pay)
    };
    DetailChooser(int steps, int start, Options options);
    DetailChooser(int steps, int start) : DetailChooser(steps, start, Options{}) {}

    // One presented frame that took `ms`; `open`: the level may change now. Returns the
    // step the following frames are drawn at.
    int frame(double ms, bool open);
    int step() const { return step_; }
    // The window's 95th percentile, ms (0 while it is empty).
    double p95() const;
    // Forgets the frames timed so far (a scene change: its loading is not the level's cost).
    void restart();

private:
    void change(int to);
    // The median of the frames of the last `ms` of the window.
    double recentMedian(double ms) const;
    int steps_, step_;
    Options o_;
    std::vector<double> window_;  // frame times, oldest first
    std::size_t head_ = 0;        // window_[head_..] are in the window
    double windowMs_ = 0;
    double underMs_ = 0;          // time the window has been well under budget
    bool wasOpen_ = false;
    // A step down is judged on its first settleS of frames against the settleS just before it,
    // so that a scene growing heavier meanwhile (the countdown's smoke) does not count against it.
    double medianBefore_ = 0;        // of the frames just before the step down being judged
    std::vector<bool> barred_;       // steps that did not pay
    std::vector<double> upWaitS_;    // per step: how long to wait before stepping up from it
};

// The detail setting applied to a renderer: fixed HIGH or LOW, or AUTO, whose chooser walks
// the steps High (0), Low (1) and Low with the 3-D view at 0.6 of the window's resolution (2;
// kept only where it makes the frames faster; LOW itself always stays), starting from the step
// it last chose.
class AutoDetail {
public:
    static constexpr int kSteps = 3;
    static constexpr int kScaledStep = 2;
    static constexpr float kScaledView = 0.6f;
    static DetailLevel levelOf(int step) { return step <= 0 ? DetailLevel::High : DetailLevel::Low; }
    static float scaleOf(int step) { return step >= kScaledStep ? kScaledView : 1.0f; }

    explicit AutoDetail(Renderer& renderer) : renderer_(renderer) {}
    void setFixed(DetailLevel level);
    void setAuto(int startStep, DetailChooser::Options options = {});
    bool automatic() const { return chooser_ != nullptr; }
    // One presented frame of `ms`; `open`: AUTO may change the level now. True when AUTO
    // changed its step (the game stores it).
    bool frame(double ms, bool open);
    int step() const { return step_; }
    // A scene change: the frames of its loading do not count.
    void restart() {
        if (chooser_) chooser_->restart();
    }

private:
    Renderer& renderer_;
    std::unique_ptr<DetailChooser> chooser_;
    int step_ = 0;
};

}  // namespace engine
