#pragma once
// Makes a scene on its way in ready while the old one is still shown. A software rasteriser
// (llvmpipe) compiles code for each shader and state combination the first time a draw meets
// it, and a scene's first frame would pay for every one at once. Here each of the new
// scene's meshes is drawn once, through the scene drawer itself, with cameras that see all of
// it, into a corner of the window's back buffer (which the next frame clears before anything
// is shown) and, where the low detail level's kept mirror or the scaled view is on, into a
// small offscreen target of that one's formats; the kept view's copy is made once from there.
// The pictures its scripts' GUI will draw are drawn into the same corner. Its meshes and
// pictures are uploaded on the way. The work is spread over frames by a time budget.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/gles3/offscreen_target.h"
#include "engine/render/gles3/scene_view.h"
#include "engine/render/renderer.h"

namespace engine::gles3 {

class SceneDrawer;
class GuiDrawer;

class ProgramWarmup {
public:
    static constexpr int kWidth = 32, kHeight = 18;  // the drawn corner, in pixels

    // Starts over with `preview` (a world not shown yet), for the detail level and view scale
    // in force.
    void begin(const World& preview, DetailLevel detail, float viewScale);
    // Draws the next part of it, for about `budgetMs` of this thread's time; true once every
    // part has been drawn.
    bool step(SceneDrawer& drawer, GuiDrawer& gui, const std::string& fontFile, double budgetMs);
    bool done() const { return pass_ >= passCount_; }
    void forget();  // context lost
    // Draw items of the last preview begun (tests).
    std::size_t items() const { return whole_.items.size(); }

private:
    static constexpr std::size_t kPart = 24;  // draw items in one call of the drawer
    enum class Into { Window, KeptFormat, ScaledFormat, Gui };
    SceneCollector collector_;
    SceneView whole_, part_;
    std::vector<GuiRecord> pictures_;  // the scripts' GUI pictures, each over the whole corner
    std::size_t next_ = 0;
    int pass_ = 0;  // index into passes_
    Into passes_[4] = {};
    int passCount_ = 0;
    OffscreenTarget kept_, scaled_;  // of the kept view's and the scaled view's formats
};

}  // namespace engine::gles3
