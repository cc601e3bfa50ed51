// The scene changes a player makes, timed present to present: each change from the frame its
// load was asked for, through its loading frames and its swap, to 2 s into the new scene.
#include "support/scene_changes.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "detail_control.h"
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gles3/gles3_renderer.h"
#include "race/my_player.h"
#include "support/race_driver.h"
#include "texts/gui_tekst.h"

namespace {

using Clock = std::chrono::steady_clock;

// A change starts with only `from` set. While `to` is empty the swap has not happened, and step()
// uses that to choose between `loading` and `after`.
struct Change {
    std::string from, to;
    std::vector<double> loading, after;  // ms of the frames while loading, and from the swap on
    double afterMs = 0;
    double swapWorkMs = 0;  // the swap frame's own work (the new scene built, its scripts started)
    int swapUploads = 0;    // meshes and pictures given to GL in the swap frame
    double worst() const {
        double w = 0;
        for (double m : loading) w = std::max(w, m);
        for (double m : after) w = std::max(w, m);
        return w;
    }
};

// Cuts the printed list to the first `most` frames; worst() still looks at all of them.
std::string list(const std::vector<double>& ms, std::size_t most) {
    std::string s;
    for (std::size_t i = 0; i < ms.size() && i < most; ++i) {
        char one[24];
        std::snprintf(one, sizeof one, " %.0f", ms[i]);
        s += one;
    }
    return s;
}

// Only queues the event, aimed at the middle of the rectangle, so a frame has to run before the
// game can react to it.
void click(engine::SdlPlatform& platform, const engine::Rect& r, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(platform.window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(r.x + r.width / 2);
    e.button.y = static_cast<int>(r.y + r.height / 2);
    SDL_PushEvent(&e);
}

// The pointer leads into the last repaint's records, so take what you need from it before running
// another frame.
const engine::GuiRecord* button(const std::string& text) {
    for (const engine::GuiRecord& g : engine::Gui::lastRepaint())
        if (g.kind == engine::GuiRecord::Kind::Button && g.text == text) return &g;
    return nullptr;
}

}  // namespace

// Plays showroom, race and result screen, then the next race, `rounds` times over; two rounds give
// two changes into a race and two out. Each frame goes through step(), which drives the car, times
// the frame and files it under the open change. Returns 1 when a button or an awaited scene does
// not come in time, and then prints no table.
int sceneChangeRun(engine::Engine& game, engine::SdlPlatform& platform, engine::Gles3Renderer& renderer,
                   DetailControl& control, int rounds, const std::string& detail, const std::string& pictures) {
    engine::World& world = game.world();
    game.timeFrameWork(true);
    std::vector<Change> changes;
    // Points into `changes`, which may move its elements when it grows, so it is set again right
    // after every push_back.
    Change* open = nullptr;  // the change being timed
    auto last = Clock::now();
    long lastShift = -1000, frame = 0;
    auto step = [&] {
        // Looked up every frame because the player script comes and goes with the scenes; outside
        // a race wantsShiftUp gets null and answers false.
        if (MyPlayer* p = world.findScript<MyPlayer>(); bench::wantsShiftUp(p, frame, lastShift)) p->ShiftUpPressed();
        // The scene, loading state and upload count are taken before the frame runs, so that the
        // comparisons below show what this one frame changed.
        const std::string scene = world.activeSceneName();
        const bool wasLoading = world.loadInProgress();
        const int uploads = renderer.uploads();
        game.runFrame(1.0 / 60.0);
        // The loading frames and the first of the new scene as shown, before the present.
        const bool first = world.activeSceneName() != scene;
        // A picture is taken inside the timed interval, so its cost is part of that frame's
        // figure.
        if (!pictures.empty() && (world.loadInProgress() || first)) {
            char name[96];
            std::snprintf(name, sizeof name, "/%05ld-%s-%s.png", frame, world.activeSceneName().c_str(), first ? "first" : "loading");
            renderer.screenshot(pictures + name);
        }
        platform.present();
        const auto now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        // The clock restarts before control.frame() runs, so that call's time counts towards the
        // next frame.
        last = now;
        control.frame(game, ms);
        ++frame;
        const bool asked = wasLoading || world.loadInProgress() || world.activeSceneName() != scene;
        // A load asked for within the 2 s after a swap ends that change early and opens the next;
        // before the swap, `to` is still empty and the same change goes on.
        if (asked && (!open || (!open->to.empty() && world.loadInProgress()))) {  // a new change begins
            changes.push_back({scene, {}, {}, {}});
            open = &changes.back();
        }
        if (!open) return;
        // Also holds when the load is asked for and swapped within one frame: `loading` then stays
        // empty and the frame becomes the first of `after`.
        if (open->to.empty() && world.activeSceneName() != open->from) {
            open->to = world.activeSceneName();
            open->swapWorkMs = game.lastWorkCpuSeconds() * 1e3;
            // uploads() is a running count, so the difference is this frame's share.
            open->swapUploads = renderer.uploads() - uploads;
        }
        if (open->to.empty()) {
            open->loading.push_back(ms);
        } else {
            open->after.push_back(ms);
            open->afterMs += ms;
            // Measured time, not game time: frames of 50 ms close the change after 40 of them.
            if (open->afterMs >= 2000.0) open = nullptr;
        }
    };
    // Waits up to `frames` frames for a button, then presses and releases it as a mouse does.
    auto press = [&](const std::string& text, int frames) {
        for (int i = 0; i < frames; ++i) {
            // A button still on show while a load runs is left alone. The rectangle is copied
            // because step() repaints, and press and release get a frame each.
            if (const engine::GuiRecord* b = button(text); b && !world.loadInProgress()) {
                const engine::Rect r = b->rect;
                click(platform, r, true);
                step();
                click(platform, r, false);
                step();
                return true;
            }
            step();
        }
        std::fprintf(stderr, "frame_cost: no button '%s' in %s\n", text.c_str(), world.activeSceneName().c_str());
        return false;
    };
    // Asks once more after the last step, so a condition met in the final allowed frame still
    // counts.
    auto waitFor = [&](auto done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) step();
        return done();
    };
    auto inRace = [&] { return world.findScript<MyPlayer>() != nullptr; };

    for (int i = 0; i < 120; ++i) step();  // the showroom as a player sees it first
    if (!press(GUITekst::race(), 600) || !waitFor(inRace, 600)) return 1;
    for (int round = 0; round < rounds; ++round) {
        // 6000 frames are 100 s of game time; step() does the shifting meanwhile. Waiting for the
        // load to end as well means the result screen is up before its frames are counted.
        if (!waitFor([&] { return !inRace() && !world.loadInProgress(); }, 6000)) {
            std::fprintf(stderr, "frame_cost: the race did not end\n");
            return 1;
        }
        for (int i = 0; i < 60; ++i) step();  // the result screen a moment
        if (round + 1 == rounds) break;
        if (!press(GUITekst::nextrace(), 600) || !waitFor(inRace, 600)) return 1;
    }
    while (open) step();

    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("scene changes, %dx%d, LP_NUM_THREADS=%s, detail %s, incoming scenes %s (frames in ms, present to present)\n",
                platform.screenWidth(), platform.screenHeight(), threads ? threads : "default", detail.c_str(),
                renderer.preparesScenes() ? "made ready while loading" : "not made ready (--no-warmup)");
    double worstToRace = 0;
    for (const Change& c : changes) {
        std::printf("  %-9s -> %-9s loading:%s | first frames:%s | worst %.1f ms | swap frame: work %.0f ms, %d uploads\n",
                    c.from.c_str(), c.to.c_str(), list(c.loading, 8).c_str(), list(c.after, 6).c_str(), c.worst(),
                    c.swapWorkMs, c.swapUploads);
        // Every change that does not lead to the result screen counts as one into a race.
        if (c.to != "TROPHEY") worstToRace = std::max(worstToRace, c.worst());
    }
    std::printf("  worst frame of a change into a race: %.1f ms\n", worstToRace);
    return 0;
}
