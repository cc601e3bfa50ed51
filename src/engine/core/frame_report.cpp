/*
 * Collects per-scene frame figures and turns them into a text summary. Each call to presented
 * measures the wall time since the previous call, or since construction, and files it under the
 * scene name it is given. Sums are kept for CPU time and drawing counts, while every frame time is
 * stored, because the quantiles need the whole distribution.
 */
#include "engine/core/frame_report.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace engine {

namespace {
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Frames over total time, not a mean of per-frame rates: frames of 10 ms and 30 ms give 2000 / 40
// = 50.
double FrameReport::Scene::fps() const {
    double total = 0.0;
    for (float ms : frameMs) total += ms;
    return total > 0.0 ? 1000.0 * static_cast<double>(frameMs.size()) / total : 0.0;
}

double FrameReport::Scene::quantileMs(double q) const {
    if (frameMs.empty()) return 0.0;
    std::vector<float> sorted = frameMs;
    // The clamp to the last index covers q = 1: with 4 frames, 0.5 picks index 2 and 1.0 would
    // pick 4, so it becomes 3, the worst frame.
    const auto k = std::min(sorted.size() - 1, static_cast<std::size_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size())));
    // Only element k has to land in its sorted place, which is cheaper than a full sort.
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(k), sorted.end());
    return sorted[k];
}

FrameReport::FrameReport() : last_(wallSeconds()) {}

void FrameReport::presented(const std::string& scene, double workCpuSeconds, const RenderStats& stats) {
    const double now = wallSeconds();
    Scene& s = scenes_[scene];
    s.frameMs.push_back(static_cast<float>(1000.0 * (now - last_)));
    s.workCpuSeconds += workCpuSeconds;
    s.drawCalls += stats.drawCalls;
    s.triangles += stats.triangles;
    last_ = now;
}

std::string FrameReport::text() const {
    std::string out;
    char line[320];
    for (const auto& [name, s] : scenes_) {
        if (s.frameMs.empty()) continue;
        const double n = static_cast<double>(s.frameMs.size());
        std::snprintf(line, sizeof line,
                      "  %-10s frames %6zu  fps %7.1f  frame ms median %6.2f p99 %6.2f worst %7.2f  "
                      "game cpu ms/frame %6.2f  draw calls/frame %6.1f  triangles/frame %8.0f\n",
                      name.c_str(), s.frameMs.size(), s.fps(), s.quantileMs(0.5), s.quantileMs(0.99),
                      s.quantileMs(1.0), 1000.0 * s.workCpuSeconds / n, static_cast<double>(s.drawCalls) / n,
                      static_cast<double>(s.triangles) / n);
        out += line;
    }
    return out;
}

}  // namespace engine
