// The frame loop's figures: a frame lasts from one present to the next, so a present that
// takes long (where a software rasteriser does its drawing) shows in the frame time; the
// game's own CPU time is shown apart and leaves out the renderer's work.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/core/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"

using namespace engine;

namespace {

// Spins the calling thread for `ms` of its CPU time.
void burnCpu(double ms) {
    const double until = threadCpuSeconds() + ms / 1000.0;
    while (threadCpuSeconds() < until) {
    }
}

// A screen whose present takes a known time, as a swap does while the frame is drawn, and
// whose input costs a known CPU time: the game's own work of the frame.
class SlowPresent : public HeadlessPlatform {
public:
    SlowPresent(double presentMs, double inputMs) : presentMs_(presentMs), inputMs_(inputMs) {}
    void present() override { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(presentMs_)); }
    void pollEvents(std::vector<GuiEvent>& events) override {
        HeadlessPlatform::pollEvents(events);
        burnCpu(inputMs_);
    }

private:
    double presentMs_, inputMs_;
};

// A renderer that spends a known CPU time on the calling thread.
class BusyRenderer : public Renderer {
public:
    explicit BusyRenderer(double ms) : ms_(ms) {}
    void renderFrame(const World&, const std::vector<GuiRecord>&, int, int) override { burnCpu(ms_); }

private:
    double ms_;
};

struct Case {
    const char* name;
    double presentMs, renderMs, inputMs;
};

TEST(FrameReport, FrameTimeRunsPresentToPresentAndGameCpuLeavesOutTheDrawing) {
    const Case cases[] = {
        {"slow present", 30.0, 0.0, 0.0},
        {"slow renderer", 0.0, 30.0, 0.0},
        {"both", 20.0, 20.0, 0.0},
        {"slow input", 0.0, 0.0, 10.0},
    };
    const std::string store = (std::filesystem::temp_directory_path() / "dragrace-frame-report.db").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineConfig config;
        config.storePath = store;
        Engine e(std::make_unique<SlowPresent>(c.presentMs, c.inputMs), std::make_unique<BusyRenderer>(c.renderMs),
                 makeNullAudioBackend(), config);
        FrameReport report;
        runFrameLoop(e, {.maxFrames = 8, .fixedStep = true}, &report);
        ASSERT_EQ(report.scenes().size(), 1u);
        const FrameReport::Scene& s = report.scenes().begin()->second;
        ASSERT_EQ(s.frameMs.size(), 8u);
        const double expected = c.presentMs + c.renderMs + c.inputMs;
        EXPECT_GE(s.quantileMs(0.5), expected * 0.97);
        EXPECT_GE(s.quantileMs(1.0), s.quantileMs(0.99));
        EXPECT_LE(s.fps(), 1000.0 / (expected * 0.97));
        // The game's own work is its input here: neither the drawing nor the present.
        EXPECT_GE(1000.0 * s.workCpuSeconds / 8.0, c.inputMs * 0.97);
        EXPECT_LT(1000.0 * s.workCpuSeconds / 8.0, c.inputMs + 5.0);
    }
    std::filesystem::remove(store);
}

TEST(FrameReport, QuantilesOfTheFrameTimes) {
    FrameReport::Scene s;
    for (int i = 1; i <= 100; ++i) s.frameMs.push_back(static_cast<float>(i));
    EXPECT_FLOAT_EQ(s.quantileMs(0.5), 51.0f);
    EXPECT_FLOAT_EQ(s.quantileMs(0.99), 100.0f);
    EXPECT_FLOAT_EQ(s.quantileMs(1.0), 100.0f);
    EXPECT_FLOAT_EQ(s.quantileMs(0.0), 1.0f);
    EXPECT_NEAR(s.fps(), 1000.0 * 100 / 5050.0, 1e-9);
}

}  // namespace
