// The game on a desktop: an SDL2 window with the GL ES 3.0 renderer and OpenAL sound, or
// with --headless the scriptable platform, the null renderer and silence (scripted runs).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/openal/openal_backend.h"
#include "engine/core/engine.h"
#include "engine/core/frame_loop.h"
#include "engine/core/game_time.h"
#include "engine/core/log.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/platform/sdl/command_line.h"
#include "engine/platform/sdl/gui_probe.h"
#include "engine/platform/sdl/sdl_files.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/gles3/gles3_renderer.h"
#include "engine/resources/resources.h"
#include "detail_control.h"
#include "game_scripts.h"
#include "online/online_service.h"
#include "progress/view_settings.h"
#include "race/replay_session.h"
#include "texts/gui_tekst.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

// Local time with second resolution, in a form that sorts by age as plain text. It names the store
// that is moved aside and the F12 screenshots.
std::string timestamp() {
    std::time_t t = std::time(nullptr);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", std::localtime(&t));
    return buf;
}

// An installed binary finds its assets in ../share/dragrace/assets; a build-tree binary
// keeps the generated and committed folders it was built with.
void setAssetRoots() {
    std::error_code ec;
    // The overload with an error code does not throw; if the link cannot be read, the roots stay
    // as they were.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return;
    // Two parents up: /opt/bin/dragrace gives /opt, hence /opt/share/dragrace/assets.
    const fs::path installed = exe.parent_path().parent_path() / "share/dragrace/assets";
    if (fs::is_directory(installed, ec)) Resources::setRoots({installed.string()});
}

}  // namespace

// Builds the parts in the order they depend on each other: command line, log, assets, scripts,
// platform, store path, renderer, audio, then the engine that takes them over. After that it
// installs the per-frame hooks and stays in the frame loop until the game ends. The exit code is 2
// for a bad command line, 1 when the window cannot be made, and otherwise 0.
int main(int argc, char** argv) {
    const auto started = Clock::now();
    CommandLine cl;
    std::string error;
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cl, error)) {
        std::fprintf(stderr, "dragrace: %s\n%s", error.c_str(), usageText().c_str());
        return 2;
    }
    if (cl.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    // Opened ahead of the next line so that the command line's own warnings reach the file.
    if (!cl.logFile.empty()) Log::openFile(cl.logFile);
    for (const auto& w : cl.warnings) Log::warning(w);
    setAssetRoots();
    useSdlFiles();  // as on a phone, where the assets are inside the APK
    // Scene files find scripts by registered name, so this has to come before the engine loads its
    // first scene.
    registerGameScripts();

    std::unique_ptr<Platform> platform;
    // Borrowed pointer to the platform, which the engine ends up owning. It stays null in a
    // headless run, and the code below uses that to tell the two kinds of run apart.
    SdlPlatform* sdl = nullptr;
    if (cl.headless) {
        auto h = std::make_unique<HeadlessPlatform>(cl.width, cl.height);
        h->setLanguage(cl.language.empty() ? SdlPlatform::preferredLanguage() : cl.language);
        h->setUserDataFolder(SdlPlatform::chooseDataFolder());
        platform = std::move(h);
    } else {
        SdlOptions o;
        // SMOOTH EDGES asks for a multisampled window, so it is read from the store before the
        // window opens (a store not made yet means the switch is at its default).
        {
            // No platform exists yet to ask for its data folder, so the path is worked out from
            // the static function.
            const std::string early = cl.store.empty() ? Prefs::defaultPath(SdlPlatform::chooseDataFolder()) : cl.store;
            // Only a stored 1 asks for the four samples; any other value leaves the option at its
            // default.
            if (PrefStore::peekInt(early, ViewSettings::kSmoothEdgesKey, ViewSettings::kSmoothEdgesDefault) == 1)
                o.multisamples = 4;
        }
        o.width = cl.width;
        o.height = cl.height;
        o.language = cl.language;
        o.pacing = !cl.noPacing;
        o.title = GUITekst::brindoracing();
        auto s = SdlPlatform::create(o, error);
        if (!s) {
            std::fprintf(stderr, "dragrace: %s\n", error.c_str());
            return 1;
        }
        sdl = s.get();
        platform = std::move(s);
    }
    // Taken as a copy while `platform` still holds the object; it is moved into the engine further
    // down, and the F12 screenshots need the folder later.
    const std::string dataFolder = platform->userDataFolder();
    if (cl.logFile.empty() && !dataFolder.empty()) Log::openFile((fs::path(dataFolder) / "dragrace.log").string());

    std::string storePath = cl.store.empty() ? Prefs::defaultPath(dataFolder) : cl.store;
    // Reached only when the platform, the command line and the environment all give no place for
    // the store.
    if (dataFolder.empty() && cl.store.empty() && !std::getenv("DRAGRACE_STORE"))
        storePath = "/nonexistent/dragrace/progress.db";  // the store keeps values in memory only
    // Has to happen before the engine is given the path, so that it starts without the old
    // progress. The old store is moved under a time-stamped name, not deleted.
    if (cl.resetProgress) {
        const std::string moved = moveStoreAside(storePath, timestamp());
        if (!moved.empty()) Log::info("Progress: the old store was moved to " + moved);
        else Log::info("Progress: no store to reset at " + storePath);
    }

    std::unique_ptr<Renderer> renderer;
    // Borrowed like `sdl`: moving the unique_ptr hands over ownership but leaves the object where
    // it is, so the pointer stays good while the engine lives.
    Gles3Renderer* gles = nullptr;
    if (sdl) {
        auto r = std::make_unique<Gles3Renderer>();
        gles = r.get();
        renderer = std::move(r);
    } else {
        renderer = std::make_unique<NullRenderer>();
    }
    std::unique_ptr<AudioBackend> audio = sdl ? makeOpenAlAudioBackend() : makeNullAudioBackend();

    EngineConfig config;
    config.storePath = storePath;
    config.firstScene = cl.scene;
    config.seed = cl.seed;
    // The three owning pointers are empty from here on; platform and renderer are reached through
    // the engine or the borrowed pointers.
    Engine engine(std::move(platform), std::move(renderer), std::move(audio), config);
    // The constructor has already tried the first scene. A wrong name is logged as an error, and
    // the run continues.
    if (engine.world().activeSceneName() != cl.scene) Log::error("Start: the scene " + cl.scene + " did not load");
    // With an online service the desktop's leaderboard display is the service's board.
    online::Service::start(online::Service::chooseServer(cl.online, std::getenv("DRAGRACE_ONLINE")));
    if (online::Service::enabled()) Application::setLeaderboardScene("ONLINE_BOARD");
    // A saved race plays once the first scene is up; a refused file is one line and the game
    // goes on from that scene.
    if (!cl.replayFile.empty() || cl.scene != "STARTUP") GUITekst::SetLanguage();  // the start-up screen is skipped
    if (!cl.replayFile.empty() && ReplaySession::playFile(cl.replayFile, "SHOWROOM"))
        Log::info("Replay: playing " + cl.replayFile);

    bool screenshots = true;
    if (!cl.screenshotDir.empty()) {
        // A folder that cannot be used turns off the automatic pictures and F12 alike, but does
        // not stop the game.
        if (const std::string why = prepareScreenshotDir(cl.screenshotDir); !why.empty()) {
            std::fprintf(stderr, "dragrace: %s\n", why.c_str());
            Log::warning(why);
            screenshots = false;
        }
    }
    std::unique_ptr<GuiProbe> probe = cl.probeFile.empty() ? nullptr : std::make_unique<GuiProbe>(cl.probeFile);
    std::string shownScene;
    int sceneFrames = 0, screenshotCount = 0, f12Count = 0;
    // Negative means not measured yet; the report leaves the line out if the showroom never came
    // up.
    double coldStart = -1;
    FrameReport report;
    std::unique_ptr<DetailControl> detail = gles ? std::make_unique<DetailControl>(engine.renderer()) : nullptr;

    // Runs after each frame and captures this function's locals by reference, so they must stay
    // alive for as long as the loop runs.
    engine.afterFrame = [&](Engine& e) {
        World& world = e.world();
        const std::string& scene = world.activeSceneName();
        // The scene change is noticed by name, and the count becomes 1 in that same frame. Loading
        // a scene again under the same name does not restart it.
        if (scene != shownScene) {
            shownScene = scene;
            sceneFrames = 0;
        }
        ++sceneFrames;
        if (sdl) sdl->setTitle(GUITekst::brindoracing());
        if (detail) detail->afterFrame(e);
        // The first complete frame of a scene: its scripts have run and drawn one repaint pass.
        if (sceneFrames == 2) {
            if (!cl.screenshotDir.empty() && screenshots && gles) {
                char name[128];
                // The running number keeps the pictures in the order of the visits, and apart when
                // a scene comes up twice: 01_STARTUP.png, then 02_SHOWROOM.png.
                std::snprintf(name, sizeof name, "%02d_%s.png", ++screenshotCount, scene.c_str());
                const std::string path = (fs::path(cl.screenshotDir) / name).string();
                if (e.renderer().screenshot(path)) Log::info("Screenshot: " + path);
            }
            // Only the first visit counts; later returns to the showroom find the value already
            // set.
            if (scene == "SHOWROOM" && coldStart < 0)
                coldStart = std::chrono::duration<double>(Clock::now() - started).count();
        }
        if (gles && screenshots && e.platform().keyWentDown(Key::F12)) {
            const std::string dir = cl.screenshotDir.empty() ? dataFolder : cl.screenshotDir;
            char name[64];
            // The counter keeps two pictures taken within the same second from sharing a name.
            std::snprintf(name, sizeof name, "screenshot-%s-%03d.png", timestamp().c_str(), ++f12Count);
            const std::string path = (fs::path(dir) / name).string();
            if (e.renderer().screenshot(path)) Log::info("Screenshot: " + path);
        }
        if (probe) probe->update(e.frames(), scene, world.loadInProgress(), Gui::lastRepaint());
        online::Service::pump();
    };

    FrameLoopOptions loop;
    loop.maxFrames = cl.frames;
    loop.fixedStep = cl.headless;
    loop.beforeFrame = [&] {
        // Checked before the frame, so the renderer hears of a lost context before it draws again.
        if (sdl && sdl->takeContextLoss() && gles) gles->contextLost();
    };
    runFrameLoop(engine, loop, cl.report ? &report : nullptr);
    // Stopped only after the loop has returned, when no further pump() can come from the hook.
    online::Service::stop();

    if (cl.report) {
        std::printf("dragrace report (%dx%d)\n", engine.platform().screenWidth(), engine.platform().screenHeight());
        std::fputs(report.text().c_str(), stdout);
        if (coldStart >= 0) std::printf("  cold start to first SHOWROOM frame: %.0f ms\n", coldStart * 1000.0);
        if (gles) std::printf("  uploads of meshes and textures: %d\n", gles->uploads());
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        // Linux gives ru_maxrss in kilobytes, so 204800 prints as 200.0 MB.
        std::printf("  peak memory: %.1f MB\n", ru.ru_maxrss / 1024.0);
    }
    // Errors are only counted in the log; they do not change the exit code.
    const int errors = Log::count(LogLevel::Error);
    if (errors > 0) Log::info("Exit: " + std::to_string(errors) + " error line(s) in this run");
    return 0;
}
