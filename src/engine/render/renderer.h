#pragma once
// Draws a frame: the 3-D world through its cameras, then the repaint pass's GUI record.
#include <string>
#include <vector>

#include "engine/gui/gui.h"

namespace engine {

class World;

// How much of the 3-D view's look is drawn. High is the full look; Low leaves out what costs
// most and shows least (the mirror view drawn every third frame, half the smoke puffs with
// their alpha raised, the far scenery coarser sooner).
enum class DetailLevel { High, Low };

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
    virtual void setDetail(DetailLevel /*level*/) {}
    // The 3-D view drawn at this fraction of the window's resolution and stretched over it
    // (the GUI at full size on top); 1 draws it at full resolution.
    virtual void setViewScale(float /*scale*/) {}
    // Whether it makes a scene on its way in ready before the scene's first frame.
    virtual bool preparesScenes() const { return false; }
    // Called before renderFrame in each frame while an asynchronous load waits, with the
    // scene as its file makes it (World::pendingPreview; `fresh`: made in this frame, so that
    // frame does no more). True once it is ready: the swap waits for that a while.
    virtual bool prepareScene(const World& /*preview*/, bool /*fresh*/) { return true; }
    // Writes the last frame to a PNG; false when the renderer keeps no pixels.
    virtual bool screenshot(const std::string& /*path*/) { return false; }
    // False for a renderer that never reads a picture's pixels: pictures then load as their
    // sizes alone (Resources::setPixelsAtLoad).
    virtual bool drawsPictures() const { return true; }
};

// Counts what it would draw; used headless. The count is made when stats() is first asked
// for after a frame (from the world as it then stands), so a frame nobody counts costs nothing.
class NullRenderer : public Renderer {
public:
    void renderFrame(const World& world, const std::vector<GuiRecord>& gui, int width, int height) override;
    RenderStats stats() const override;
    bool drawsPictures() const override { return false; }

private:
    const World* world_ = nullptr;
    mutable RenderStats stats_;
    mutable bool counted_ = true;
};

}  // namespace engine
