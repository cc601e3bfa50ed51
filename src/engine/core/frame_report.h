#pragma once
// Frame-time figures of a run (`--report`): each frame's wall time from one present to the
// next, so that it holds whatever the renderer's work costs when the frame is handed over,
// and apart from it the CPU time of the game's own frame work (input, scripts, physics, GUI
// passes, sound; not the drawing and not the present). Kept per scene.
#include <map>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

// CPU time of the calling thread, in seconds.
double threadCpuSeconds();

class FrameReport {
public:
    struct Scene {
        std::vector<float> frameMs;  // present to present
        double workCpuSeconds = 0.0;
        long drawCalls = 0, triangles = 0;
        double fps() const;
        // The frame time below which a share `q` (0..1) of the frames lie.
        double quantileMs(double q) const;
    };

    FrameReport();
    // Call right after each present; the frame ran since the previous call (or the report's
    // making, for the first).
    void presented(const std::string& scene, double workCpuSeconds, const RenderStats& stats);
    const std::map<std::string, Scene>& scenes() const { return scenes_; }
    // One line per scene: frames, frames per second, median, p99 and worst frame, the game's
    // own CPU time per frame, draw calls and triangles per frame.
    std::string text() const;

private:
    std::map<std::string, Scene> scenes_;
    double last_;
};

}  // namespace engine
