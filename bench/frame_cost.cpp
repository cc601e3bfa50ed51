// The race frame against a reference frame, in one process on one GL ES 3.0 context: the
// CITY race as the game draws it, and a reference scene of one lit 7 668-triangle mesh under
// one full-screen alpha-blended quad. Both are timed present to present (wall clock), in
// alternating rounds so that the machine's load falls on both alike; the ratio is race frames
// per second over reference frames per second (1.0 or more: the race is as cheap).
//
// With --breakdown the race's last frame is then drawn again and again, the world standing
// still, once with every pass and once without each pass (and without the two cars): what a
// pass costs is what leaving it out saves. A stencil count of the fragments each pass writes
// (those that pass the depth test) gives the overdraw, in screens' worth of pixels.
//
//   LP_NUM_THREADS=2 bench_frame_cost [--rounds 5] [--frames 100] [--breakdown] [--pictures DIR] [--msaa N] [--fxaa]
//                                     [--whole-puffs] [--detail HIGH|LOW|AUTO] [--whole-race]
// (--detail: the race drawn at that detail level; AUTO lets the game's chooser pick it during
// the countdown, from a fresh store. --whole-race: a whole race driven the same way every
// time (launch at GO, a shift at 7 800 rpm) from its loading to the result screen, with
// `--frames` reference frames after every 200 race frames (from the second race on, each loaded
// after 60 frames of the result screen, as the game goes from one to the next); the race's
// worst frame after its load and the level AUTO chose are printed too. --scale S: the 3-D
// view at S of the window's
// resolution, stretched over it.)
// (--whole-puffs: the race's particles drawn whole at full resolution, as before their cuts.
// --pictures DIR: the last race frame as race.png, the same frame with every particle drawn
// whole as race-whole-puffs.png, and reference.png; tools/picdiff's picture_diff compares them.)
// (--msaa N: a window of N samples per pixel, in both scenes alike. --fxaa: each round also
// draws the race through the post-process edge filter, the reference always without it; the
// ratio of each race against the same reference is printed.)
// (--scene-changes: the game from its showroom, RACE pressed, each race driven to its result
// and the result screen's next race pressed, `--rounds` races; every scene change timed
// present to present from its request to 2 s into the new scene: support/scene_changes.h.
// --no-warmup: incoming scenes are not made ready during their loading frames, as before.)
// (SDL_VIDEODRIVER=offscreen by default; under Xvfb set SDL_VIDEODRIVER=x11.)
#include <GLES3/gl3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gles3/gl_program.h"
#include "engine/render/gles3/gles3_renderer.h"
#include "engine/render/gles3/scene_view.h"
#include "engine/resources/material.h"
#include "engine/resources/mesh.h"
#include "engine/resources/texture.h"
#include "detail_control.h"
#include "game_scripts.h"
#include <glm/gtc/matrix_transform.hpp>
#include "race/my_player.h"
#include "race/oponent.h"
#include "support/race_driver.h"
#include "support/scene_changes.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;

// The reference scene, drawn by the game's renderer on the same context: a sphere of 7 668
// triangles (55 rings of 71 segments) covering about a fifth of the screen, lit by the lit
// shader in the race's sun and fog, over the renderer's sky, and one full-screen picture at
// half opacity over all, through the GUI drawer. It shares the renderer's sky, lit and GUI
// shaders with the race: what makes those cheaper makes the reference cheaper too.
class Reference {
public:
    explicit Reference(const engine::World& world) {
        constexpr int rings = 55, segments = 71;
        auto mesh = std::make_shared<engine::Mesh>();
        for (int r = 0; r <= rings; ++r) {
            const float phi = 3.14159265f * static_cast<float>(r) / rings;
            for (int s = 0; s <= segments; ++s) {
                const float th = 2.0f * 3.14159265f * static_cast<float>(s) / segments;
                mesh->vertices.emplace_back(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
                mesh->uv.emplace_back(static_cast<float>(s) / segments, static_cast<float>(r) / rings);
            }
        }
        std::vector<std::uint32_t> idx;
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const std::uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
                if (r != 0) idx.insert(idx.end(), {a, a + 1, b});
                if (r != rings - 1) idx.insert(idx.end(), {a + 1, b + 1, b});
            }
        mesh->setTriangles(idx);
        mesh->recalculateNormals();
        auto material = std::make_shared<engine::Material>();
        material->color = {0.8f, 0.2f, 0.15f, 1.0f};
        material->glossiness = 0.5f;
        view_.settings = world.settings();
        view_.sun = engine::gles3::SunLight{};
        view_.cameras.push_back({});
        engine::gles3::DrawItem item;
        item.mesh = mesh;
        item.material = material;
        item.model = glm::translate(engine::Mat4(1.0f), engine::Vec3(0, 0, 2.2f)) * glm::scale(engine::Mat4(1.0f), engine::Vec3(0.55f));
        view_.items.push_back(item);
        auto picture = std::make_shared<engine::Texture>();
        picture->width = picture->height = 64;
        picture->pixels.assign(64 * 64 * 4, 0);
        for (std::size_t i = 0; i < picture->pixels.size(); i += 4) {
            picture->pixels[i] = 30, picture->pixels[i + 1] = 80, picture->pixels[i + 2] = 150, picture->pixels[i + 3] = 128;
        }
        engine::GuiRecord quad{};
        quad.kind = engine::GuiRecord::Kind::Texture;
        quad.rect = quad.localRect = {0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        quad.texture = picture;
        gui_.push_back(quad);
        triangles = static_cast<int>(idx.size() / 3);
    }
    void draw(engine::Gles3Renderer& r) {
        view_.items[0].model = glm::rotate(view_.items[0].model, 0.01f, engine::Vec3(0, 1, 0));
        r.renderView(view_, gui_, std::string(), kWidth, kHeight);
    }
    int triangles = 0;

private:
    engine::gles3::SceneView view_;
    std::vector<engine::GuiRecord> gui_;
};

// Reads the stencil buffer's counts by drawing, for each level k, a full-screen triangle
// where the count is k or more, each adding 1/255 to red: red is then min(count, 64).
class StencilCounter {
public:
    StencilCounter() {
        program_.build("stencil count", R"(#version 300 es
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)",
                        R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0 / 255.0, 0.0, 0.0, 0.0); }
)");
        glGenVertexArrays(1, &vao_);
    }
    static void clear() {
        glStencilMask(0xff);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    static void counting(bool on) { glStencilOp(GL_KEEP, GL_KEEP, on ? GL_INCR : GL_KEEP); }
    // Fragments counted, in screens' worth of pixels.
    double read() {
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        program_.use();
        glBindVertexArray(vao_);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        for (int k = 1; k <= 64; ++k) {
            glStencilFunc(GL_LEQUAL, k, 0xff);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        std::vector<unsigned char> px(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        double sum = 0;
        for (std::size_t i = 0; i < px.size(); i += 4) sum += px[i];
        return sum / (static_cast<double>(kWidth) * kHeight);
    }

private:
    engine::gles3::GlProgram program_;
    GLuint vao_ = 0;
};

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

struct Figures {
    std::vector<double> ms;
    double median() const { return at(0.5); }
    double at(double q) const {
        if (ms.empty()) return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, static_cast<std::size_t>(q * static_cast<double>(s.size())))];
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
    double fps() const {
        double total = 0;
        for (double m : ms) total += m;
        return total > 0 ? 1000.0 * static_cast<double>(ms.size()) / total : 0;
    }
};

void print(const char* name, const Figures& f) {
    std::printf("  %-10s frames %4zu  fps %6.1f  median %6.2f ms  p99 %6.2f ms  worst %6.2f ms\n", name, f.ms.size(),
                f.fps(), f.median(), f.at(0.99), f.worst());
}

const char* stepName(int step) {
    return step == 0 ? "HIGH" : step == 1 ? "LOW" : step == 2 ? "LOW, scaled view" : "?";
}

// A whole race from its loading to the result screen, driven the same way every time, with
// `refFrames` reference frames after every 200 race frames; `rounds` races. Each race is
// reported on its own as well as all together: the first starts AUTO from a fresh store, the
// later ones from the step it remembered.
int wholeRaceRun(engine::Engine& game, engine::SdlPlatform& platform, engine::Gles3Renderer& renderer,
                 DetailControl& control, int rounds, int refFrames, const std::string& detail) {
    struct Race {
        Figures race, ref, firstSeconds;
        double worstAfterLoad = 0;
        int stepAtStart = -1, stepAtGo = -1;
        std::string firstFrames;
    };
    std::vector<Race> races;
    bool changedInRun = false;
    auto last = Clock::now();
    auto presented = [&](Figures& f) {
        platform.present();
        const auto now = Clock::now();
        f.ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        return f.ms.back();
    };
    std::unique_ptr<Reference> reference;
    for (int round = 0; round < rounds; ++round) {
        engine::World& world = game.world();
        for (int i = 0; round > 0 && i < 60; ++i) {  // the result screen a moment, as a player sees it
            game.runFrame(1.0 / 60.0);
            platform.present();
        }
        const auto asked = Clock::now();
        if (!world.loadScene("CITY")) {
            std::fprintf(stderr, "frame_cost: CITY did not load\n");
            return 1;
        }
        // Asked for between frames, the load is made ready before its first frame: shown apart.
        const double loadMs = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
        if (!reference) reference = std::make_unique<Reference>(world);
        Race& r = races.emplace_back();
        r.stepAtStart = control.step();
        last = Clock::now();
        long frame = 0, lastShift = -1000;
        double sceneMs = 0;
        bool inRace = false;  // the change to the race happens at the start of the next frame
        while (frame < 6000) {
            MyPlayer* p = world.findScript<MyPlayer>();
            if (bench::wantsShiftUp(p, frame, lastShift)) p->ShiftUpPressed();
            if (p && p->racestarted && r.stepAtGo < 0) r.stepAtGo = control.step();
            if (r.stepAtGo >= 0 && control.step() != r.stepAtGo) changedInRun = true;
            game.runFrame(1.0 / 60.0);
            if (world.activeSceneName() == "CITY") inRace = true;
            else if (inRace) break;
            const double ms = presented(r.race);
            control.frame(game, ms);
            r.worstAfterLoad = std::max(r.worstAfterLoad, ms);
            if (sceneMs < 2000.0) r.firstSeconds.ms.push_back(ms);
            if (frame < 6) {
                char one[24];
                std::snprintf(one, sizeof one, " %.0f", ms);
                r.firstFrames += one;
            }
            sceneMs += ms;
            if (++frame % 200 == 0) {
                for (int i = 0; i < refFrames; ++i) {
                    reference->draw(renderer);
                    presented(r.ref);
                }
                last = Clock::now();
            }
        }
        std::printf("  race %d: load %.0f ms, first frames (ms):%s\n", round + 1, loadMs, r.firstFrames.c_str());
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::string chose;
    if (detail == "AUTO" && !races.empty()) chose = std::string(" (chose ") + stepName(races.back().stepAtGo) + " by GO)";
    std::printf("frame cost of whole races, %dx%d, LP_NUM_THREADS=%s, %d races, %d reference frames every 200 race "
                "frames, detail %s%s%s\n",
                kWidth, kHeight, threads ? threads : "default", rounds, refFrames, detail.c_str(), chose.c_str(),
                changedInRun ? ", CHANGED DURING A RUN" : "");
    Race all;
    for (std::size_t i = 0; i < races.size(); ++i) {
        const Race& r = races[i];
        std::printf(" race %zu", i + 1);
        if (detail == "AUTO") std::printf(" (AUTO from %s, %s by GO)", stepName(r.stepAtStart), stepName(r.stepAtGo));
        std::printf(": ratio %.3f\n", r.ref.fps() > 0 ? r.race.fps() / r.ref.fps() : 0.0);
        print("race", r.race);
        print("reference", r.ref);
        print("first 2 s", r.firstSeconds);
        std::printf("  worst frame after its load: %.2f ms\n", r.worstAfterLoad);
        for (auto [to, from] : {std::pair{&all.race, &r.race}, {&all.ref, &r.ref}, {&all.firstSeconds, &r.firstSeconds}})
            to->ms.insert(to->ms.end(), from->ms.begin(), from->ms.end());
        all.worstAfterLoad = std::max(all.worstAfterLoad, r.worstAfterLoad);
    }
    std::printf(" all races:\n");
    print("race", all.race);
    print("reference", all.ref);
    print("first 2 s", all.firstSeconds);
    std::printf("  ratio race/reference (frames per second): %.3f\n", all.race.fps() / all.ref.fps());
    std::printf("  worst frame of the race scene after its load: %.2f ms\n", all.worstAfterLoad);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, frames = 100, msaa = 0;
    bool breakdown = false, fxaa = false, wholePuffs = false, wholeRace = false, sceneChanges = false, warmup = true;
    std::string pictures, detail = "HIGH";
    float scale = 1.0f;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
        else if (a == "--pictures" && i + 1 < argc) pictures = argv[++i];
        else if (a == "--breakdown") breakdown = true;
        else if (a == "--msaa" && i + 1 < argc) msaa = std::atoi(argv[++i]);
        else if (a == "--fxaa") fxaa = true;
        else if (a == "--whole-puffs") wholePuffs = true;
        else if (a == "--whole-race") wholeRace = true;
        else if (a == "--scene-changes") sceneChanges = true;
        else if (a == "--no-warmup") warmup = false;
        else if (a == "--detail" && i + 1 < argc) detail = argv[++i];
        else if (a == "--scale" && i + 1 < argc) scale = static_cast<float>(std::atof(argv[++i]));
    }
    if (detail != "HIGH" && detail != "LOW" && detail != "AUTO") {
        std::fprintf(stderr, "frame_cost: --detail HIGH, LOW or AUTO\n");
        return 2;
    }
    registerGameScripts();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::SdlOptions o;
    o.pacing = false;
    o.dataFolder = "/tmp";
    o.multisamples = msaa;
    std::string error;
    auto p = engine::SdlPlatform::create(o, error);
    if (!p) {
        std::fprintf(stderr, "frame_cost: %s\n", error.c_str());
        return 1;
    }
    engine::SdlPlatform* platform = p.get();
    auto r = std::make_unique<engine::Gles3Renderer>();
    engine::Gles3Renderer* renderer = r.get();
    renderer->setParticleShortcuts(!wholePuffs);
    renderer->setScenePreparation(warmup);
    engine::EngineConfig config;
    config.storePath = "/tmp/dragrace-frame-cost-" + std::to_string(::getpid()) + ".db";
    // The whole race loads each of its races itself, the first one too.
    config.firstScene = sceneChanges ? "SHOWROOM" : wholeRace ? "" : "CITY";
    config.seed = 3;
    engine::Engine game(std::move(p), std::move(r), engine::makeNullAudioBackend(), config);
    // The detail level: fixed, or chosen by the game's own control (fed the race frames' times).
    DetailSetting::Set(detail == "AUTO" ? DetailSetting::AUTO : detail == "LOW" ? DetailSetting::LOW : DetailSetting::HIGH);
    DetailControl control(*renderer);
    control.frame(game, 0.0);
    if (scale < 1.0f) renderer->setViewScale(scale);
    if (sceneChanges) return sceneChangeRun(game, *platform, *renderer, control, rounds, detail, pictures);
    if (wholeRace) return wholeRaceRun(game, *platform, *renderer, control, rounds, frames, detail);

    // Past the loading and the start of the scene's scripts, as the game's frames 1-100.
    for (int i = 0; i < 100; ++i) {
        game.runFrame(1.0 / 60.0);
        platform->present();
    }
    Reference reference(game.world());
    Figures race, filtered, ref;
    engine::RenderStats raceStats;
    auto last = Clock::now();
    auto presented = [&](Figures& f) {
        platform->present();
        const auto now = Clock::now();
        f.ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    };
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < frames; ++i) {
            game.runFrame(1.0 / 60.0);
            raceStats = renderer->stats();
            presented(race);
            control.frame(game, race.ms.back());
        }
        if (fxaa) {
            renderer->setEdgeFilter(true);
            for (int i = 0; i < frames; ++i) {
                game.runFrame(1.0 / 60.0);
                presented(filtered);
            }
            renderer->setEdgeFilter(false);
        }
        for (int i = 0; i < frames; ++i) {
            reference.draw(*renderer);
            presented(ref);
        }
    }
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("frame cost, %dx%d, LP_NUM_THREADS=%s, %d rounds of %d frames each, smooth edges: %s%s, detail %s%s\n",
                kWidth, kHeight, threads ? threads : "default", rounds, frames,
                fxaa ? "none, then the edge filter" : msaa > 0 ? (std::to_string(msaa) + "x MSAA").c_str() : "none",
                wholePuffs ? ", particles drawn whole" : "", detail.c_str(),
                detail == "AUTO" ? (control.step() == 0 ? " (chose HIGH)" : control.step() == 1 ? " (chose LOW)" : " (chose LOW, scaled view)") : "");
    print("race", race);
    if (fxaa) print("filtered", filtered);
    print("reference", ref);
    std::printf("  ratio race/reference (frames per second): %.3f\n", race.fps() / ref.fps());
    if (fxaa) std::printf("  ratio race through the edge filter/reference: %.3f\n", filtered.fps() / ref.fps());
    std::printf("  race: %d draw calls, %d triangles in its last frame; reference: %d triangles\n",
                raceStats.drawCalls, raceStats.triangles, reference.triangles);
    if (!pictures.empty()) {
        game.runFrame(1.0 / 60.0);
        renderer->screenshot(pictures + "/race.png");
        platform->present();
        renderer->setParticleShortcuts(false);  // the same frame, the world standing still
        renderer->renderFrame(game.world(), engine::Gui::lastRepaint(), kWidth, kHeight);
        renderer->screenshot(pictures + "/race-whole-puffs.png");
        platform->present();
        renderer->setParticleShortcuts(!wholePuffs);
        // The same frame at the other detail level, for the two side by side.
        const engine::DetailLevel level = renderer->detail();
        renderer->setDetail(level == engine::DetailLevel::High ? engine::DetailLevel::Low : engine::DetailLevel::High);
        renderer->renderFrame(game.world(), engine::Gui::lastRepaint(), kWidth, kHeight);
        renderer->screenshot(pictures + (level == engine::DetailLevel::High ? "/race-low.png" : "/race-high.png"));
        std::printf("  the same frame at the other level: %d draw calls, %d triangles\n", renderer->stats().drawCalls,
                    renderer->stats().triangles);
        platform->present();
        renderer->setDetail(level);
        if (fxaa) {
            renderer->setEdgeFilter(true);
            game.runFrame(1.0 / 60.0);
            renderer->screenshot(pictures + "/race-filtered.png");
            platform->present();
            renderer->setEdgeFilter(false);
        }
        reference.draw(*renderer);
        renderer->screenshot(pictures + "/reference.png");  // reads whatever was drawn last
        platform->present();
    }
    if (!breakdown) return 0;

    // The world stands still from here: the same frame drawn with passes left out.
    using engine::gles3::Pass;
    const std::vector<engine::GuiRecord> gui = engine::Gui::lastRepaint();
    engine::World& world = game.world();
    auto* player = world.findScript<MyPlayer>();
    std::vector<engine::GameObject*> cars;
    if (player && player->autoCR && player->autoCR->Car) cars.push_back(player->autoCR->Car);
    if (const WholeCar* rival = player ? player->oponentCar() : nullptr; rival && rival->Car) cars.push_back(rival->Car);
    // Each variant is drawn in turn, a few frames at a time over many rounds, so that the
    // machine's load falls on all alike; the median frame of each.
    struct Variant {
        unsigned mask;
        bool cars;
        Figures f;
        double mainCpuMs = 0;
        engine::RenderStats stats;  // of its last frame
    };
    std::vector<Variant> variants;
    auto variant = [&](unsigned mask, bool withCars) {
        variants.push_back({mask, withCars, {}});
        return variants.size() - 1;
    };
    auto measure = [&](int rounds, int perRound) {
        for (int round = 0; round < rounds; ++round)
            for (Variant& v : variants) {
                for (auto* c : cars) c->setActive(v.cars);
                renderer->setPassControl({v.mask, {}});
                for (int i = 0; i < perRound + 2; ++i) {
                    const double cpu0 = threadCpuMs();
                    renderer->renderFrame(world, gui, kWidth, kHeight);
                    const double cpu = threadCpuMs() - cpu0;
                    v.stats = renderer->stats();
                    Figures scratch;
                    presented(i < 2 ? scratch : v.f);  // the first two settle the change
                    if (i >= 2) v.mainCpuMs += cpu;
                }
            }
        for (auto* c : cars) c->setActive(true);
        renderer->setPassControl({});
    };
    // Fragments written by one pass, the others drawn as ever (their depth hides its pixels).
    StencilCounter counter;
    auto fragments = [&](unsigned counted, bool withCars) {
        for (auto* c : cars) c->setActive(withCars);
        renderer->setPassControl({engine::gles3::kAllPasses, [&](Pass pass) {
                                      StencilCounter::counting((static_cast<unsigned>(pass) & counted) != 0);
                                  }});
        StencilCounter::clear();
        renderer->renderFrame(world, gui, kWidth, kHeight);
        const double screens = counter.read();
        renderer->setPassControl({});
        for (auto* c : cars) c->setActive(true);
        platform->present();
        return screens;
    };
    struct Row {
        const char* name;
        unsigned without;
        bool cars;
    };
    const Row rows[] = {
        {"sky", static_cast<unsigned>(Pass::Sky), true},
        {"scenery (opaque, no cars)", 0, false},
        {"cars (both, with their smoke)", 0, false},
        {"tyre marks", static_cast<unsigned>(Pass::Marks), true},
        {"blended (glass, decals, gloss)", static_cast<unsigned>(Pass::Blended), true},
        {"particles", static_cast<unsigned>(Pass::Particles), true},
        {"mirror view", static_cast<unsigned>(Pass::Mirror), true},
        {"HUD", static_cast<unsigned>(Pass::Hud), true},
    };
    const unsigned all = engine::gles3::kAllPasses;
    const std::size_t full = variant(all, true), noCars = variant(all, false), bare = variant(0, true);
    const std::size_t noOpaqueNoCars = variant(all & ~static_cast<unsigned>(Pass::Opaque), false);
    std::vector<std::size_t> without;
    for (const Row& row : rows) without.push_back(row.without ? variant(all & ~row.without, true) : 0);
    measure(8, 6);
    auto ms = [&](std::size_t i) { return variants[i].f.median(); };
    auto cpu = [&](std::size_t i) { return variants[i].mainCpuMs / static_cast<double>(variants[i].f.ms.size()); };
    std::printf("breakdown of the still race frame (median frames of 48 each, 8 interleaved rounds): every pass "
                "%.2f ms (the drawing thread's CPU %.2f ms; %d triangles, %d draw calls), nothing drawn %.2f ms\n",
                ms(full), cpu(full), variants[full].stats.triangles, variants[full].stats.drawCalls, ms(bare));
    std::printf("  %-32s %9s %9s %11s %10s %6s\n", "pass", "saves ms", "cpu ms", "fragments", "triangles", "calls");
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        const Row& row = rows[k];
        double saves = 0, cpuSaves = 0, frags = 0;
        std::size_t with = full, less = 0;
        const unsigned opaque = static_cast<unsigned>(Pass::Opaque);
        if (k == 1) {  // scenery: the opaque meshes with the cars hidden
            with = noCars, less = noOpaqueNoCars;
            saves = ms(noCars) - ms(noOpaqueNoCars);
            cpuSaves = cpu(noCars) - cpu(noOpaqueNoCars);
            frags = fragments(opaque, false);
        } else if (!row.cars) {  // the cars: fragments net of the scenery they hide
            less = noCars;
            saves = ms(full) - ms(noCars);
            cpuSaves = cpu(full) - cpu(noCars);
            frags = fragments(opaque, true) - fragments(opaque, false);
        } else {
            less = without[k];
            saves = ms(full) - ms(without[k]);
            cpuSaves = cpu(full) - cpu(without[k]);
            frags = fragments(row.without, true);
        }
        std::printf("  %-32s %9.2f %9.2f %11.3f %10d %6d\n", row.name, saves, cpuSaves, frags,
                    variants[with].stats.triangles - variants[less].stats.triangles,
                    variants[with].stats.drawCalls - variants[less].stats.drawCalls);
    }
    std::printf("  %-32s %9s %9s %11.3f\n", "all passes (overdraw)", "", "", fragments(all, true));
    return 0;
}
