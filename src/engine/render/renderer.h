#pragma once
// Draws a frame: the 3-D world through its cameras, then the repaint pass's GUI record.
#include <string>
#include <vector>

#include "engine/gui/gui.h"

namespace engine {

class World;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int objectsDrawn = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void renderFrame(const World& world, const std::vector<GuiRecord>& gui, int width, int height) = 0;
    virtual RenderStats stats() const { return {}; }
    // Writes the last frame to a PNG; false when the renderer keeps no pixels.
    virtual bool screenshot(const std::string& /*path*/) { return false; }
};

// Counts what it would draw; used headless.
class NullRenderer : public Renderer {
public:
    void renderFrame(const World& world, const std::vector<GuiRecord>& gui, int width, int height) override;
    RenderStats stats() const override { return stats_; }

private:
    RenderStats stats_;
};

}  // namespace engine
