#include "engine/platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/stat.h>
#if DRAGRACE_HAVE_X11
#include <X11/Xlib.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/platform/sdl/leak_check_libraries.h"
#include "engine/platform/sdl/start_checks.h"

namespace engine {

namespace {

// The window's size in pixels as the display server has it. Without a window manager (Xvfb,
// a kiosk) SDL takes a fullscreen window for the screen's size while the X window keeps the
// size it had; the layout must follow the window it is really drawn in. Windowed, SDL's
// figures are the real ones.
void windowSize(SDL_Window* window, int& w, int& h, bool drawable) {
    if (drawable)
        SDL_GL_GetDrawableSize(window, &w, &h);
    else
        SDL_GetWindowSize(window, &w, &h);
#if DRAGRACE_HAVE_X11
    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) return;  // FULLSCREEN_DESKTOP included
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XWindowAttributes a;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.width > 0 && a.height > 0) {
        w = a.width;  // X11 draws one pixel per window unit
        h = a.height;
    }
#endif
}

}  // namespace

namespace {
// Null and empty paths count as no directory, so the result of getenv can be passed straight in.
// stat follows symbolic links, so a link to a directory is accepted.
bool isDirectory(const char* path) {
    struct stat st {};
    return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Matches by keycode, which follows the keyboard layout, not the key's place. `out` is written
// only when the result is true.
bool mapKey(SDL_Keycode code, Uint16 mod, Key& out) {
    switch (code) {
        case SDLK_LEFT: out = Key::Left; return true;
        case SDLK_RIGHT: out = Key::Right; return true;
        // Shift is read from the event's own modifiers, so Shift+Tab arrives as a key of its own
        // and callers need not track Shift.
        case SDLK_TAB: out = (mod & KMOD_SHIFT) ? Key::BackTab : Key::Tab; return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: out = Key::Enter; return true;
        case SDLK_SPACE: out = Key::Space; return true;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: out = Key::Back; return true;
        case SDLK_UP: out = Key::Up; return true;
        case SDLK_DOWN: out = Key::Down; return true;
        case SDLK_w: out = Key::W; return true;
        case SDLK_s: out = Key::S; return true;
        case SDLK_F11: out = Key::F11; return true;
        case SDLK_F12: out = Key::F12; return true;
        case SDLK_F5: out = Key::F5; return true;
        default: return false;
    }
}
}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::create(const SdlOptions& options, std::string& error) {
    // Mouse and fingers are told apart by the platform itself.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#ifndef __ANDROID__
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    if (!set("SDL_VIDEODRIVER") && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        error = "no display available (set DISPLAY, run under xvfb-run, or set SDL_VIDEODRIVER=offscreen)";
        return nullptr;
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = std::string("no display available (") + SDL_GetError() +
                "); run it on a desktop, under xvfb-run, or with SDL_VIDEODRIVER=offscreen";
        return nullptr;
    }
    // With no display SDL quietly takes a driver that shows nothing; only an explicit
    // SDL_VIDEODRIVER may choose one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string d = driver ? driver : "";
    if ((d == "offscreen" || d == "dummy" || d == "evdev") && !(asked && *asked)) {
        error = "no display available (set DISPLAY, run under xvfb-run, or set SDL_VIDEODRIVER=offscreen)";
        SDL_Quit();
        return nullptr;
    }
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, options.multisamples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::max(0, options.multisamples));
    int w = std::max(options.width, 64), h = std::max(options.height, 64);
    {
        // A window larger than the display only costs memory (16384x16384: over 2 GB).
        SDL_DisplayMode mode{};
        const bool shown = d != "offscreen" && d != "dummy" && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0;
        const int maxW = shown ? mode.w : kMaxWindowSide, maxH = shown ? mode.h : kMaxWindowSide;
        const std::string asked = std::to_string(w) + "x" + std::to_string(h);
        fitWindow(w, h, maxW, maxH);
        if (asked != std::to_string(w) + "x" + std::to_string(h))
            Log::warning("Window: " + asked + " is larger than " + (shown ? "the display" : "a window may be") + " (" +
                         std::to_string(maxW) + "x" + std::to_string(maxH) + "); opening " + std::to_string(w) + "x" +
                         std::to_string(h));
    }
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    p->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!p->window_ && options.multisamples > 0) {
        // No multisampled window here: smooth edges are a nicety, the game still runs.
        Log::warning(std::string("Smooth edges: no multisampled window (") + SDL_GetError() + "), drawn without");
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        p->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    }
    if (!p->window_) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_Quit();
        return nullptr;
    }
    p->context_ = SDL_GL_CreateContext(p->window_);
    if (!p->context_) {
        // Some GLX drivers refuse ES profiles; EGL usually has them.
        SDL_DestroyWindow(p->window_);
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        p->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        p->context_ = p->window_ ? SDL_GL_CreateContext(p->window_) : nullptr;
    }
    if (!p->context_) {
        error = std::string("no OpenGL ES 3.0 context (") + SDL_GetError() + ")";
        if (p->window_) SDL_DestroyWindow(p->window_);
        p->window_ = nullptr;
        SDL_Quit();
        return nullptr;
    }
    SDL_GL_MakeCurrent(p->window_, p->context_);
    // Pads are a bonus: without the subsystem the game is played by touch, mouse and keys.
    checkPadMappingFile();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("Pads: no game-controller support (") + SDL_GetError() + ")");
    p->title_ = options.title;
    p->pacing_ = options.pacing;
    p->applySwapInterval();
    p->updateSize();
    p->language_ = options.language.empty() ? preferredLanguage() : options.language;
    p->dataFolder_ = options.dataFolder.empty() ? chooseDataFolder() : options.dataFolder;
    if (d == "offscreen") p->flush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    p->frameStart_ = SDL_GetPerformanceCounter();
    return p;
}

// The context goes before its window and SDL itself last. Null members are skipped, since create()
// also drops objects that never got a window or context.
SdlPlatform::~SdlPlatform() {
    keepLibrariesForLeakCheck();  // sanitizer builds: the GL driver stays mapped for the check at exit
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlPlatform::updateSize() {
    int w = 0, h = 0;
    windowSize(window_, w, h, true);
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    // Millimetres for the drag threshold: the display's density in drawable pixels. Displays
    // that report none (Xvfb reports a made-up one) keep a phone's medium density.
    float ddpi = 0.0f;
    const int display = SDL_GetWindowDisplayIndex(window_);
    int winW = 1, winH = 1;
    windowSize(window_, winW, winH, false);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi >= 50.0f && ddpi <= 1000.0f)
        pixelsPerMm_ = ddpi / 25.4f * static_cast<float>(width_) / static_cast<float>(std::max(1, winW));
}

bool SdlPlatform::canQuit() const {
#ifdef __ANDROID__
    return false;  // the system closes apps; the back key in the showroom does nothing
#else
    return true;
#endif
}

// Vsync is on only with pacing and no target: a target of -1 gives interval 1, a target of 30
// gives 0, and pacing off gives 0 whatever the target.
void SdlPlatform::applySwapInterval() {
    // vsync at the platform default; a target rate is paced by the delay in present().
    const int interval = (pacing_ && targetFps_ <= 0) ? 1 : 0;
    SDL_GL_SetSwapInterval(interval);
}

// Zero or less means the platform default. An unchanged rate returns early and leaves the swap
// interval alone.
void SdlPlatform::setTargetFrameRate(int fps) {
    if (fps == targetFps_) return;
    targetFps_ = fps;
    applySwapInterval();
}

void SdlPlatform::setTitle(const std::string& title) {
    if (title == title_) return;
    title_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
}

// The desktop has no online service: its leaderboard display is the game's ladder scene.
void SdlPlatform::openLeaderboard() {
    // Counts requests, not scenes shown: it goes up even when there is no world or no scene name
    // and nothing is loaded.
    ++leaderboardOpened_;
    showLeaderboardScene();
}

void SdlPlatform::toggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full) {
        // Saved before the switch, because afterwards SDL reports the fullscreen size.
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        // Without a window manager to restore it (Xvfb, some kiosks) the window would keep
        // the screen's size: give it back the size it had.
        if (windowedW_ > 0 && windowedH_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
    }
    updateSize();
}

// Reading clears the flag, so one loss is reported to one caller only.
bool SdlPlatform::takeContextLoss() {
    const bool lost = contextLost_;
    contextLost_ = false;
    return lost;
}

// Knows only the presses gathered by the last pollEvents(), from keyboard and pads alike; a key
// that is merely held is not found.
bool SdlPlatform::keyWentDown(Key k) const { return std::find(keys_.begin(), keys_.end(), k) != keys_.end(); }

void SdlPlatform::pollEvents(std::vector<GuiEvent>& events) {
    keys_.clear();
    wheel_ = Vec2(0.0f);
    // Read every frame: leaving fullscreen, a display change or a drawable that differs from
    // the window do not always come with a size event.
    updateSize();
    const bool endMouseNow = releasePending_;
    releasePending_ = false;
    mousePressed_ = mouseReleased_ = false;
    mouseLast_ = mousePos_;
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        if (it->second.ended) {
            it = fingers_.erase(it);
        } else {
            it->second.last = it->second.pos;
            it->second.began = false;
            ++it;
        }
    }
    int winW = 1, winH = 1;
    windowSize(window_, winW, winH, false);
    const float sx = static_cast<float>(width_) / std::max(1, winW), sy = static_cast<float>(height_) / std::max(1, winH);
    auto toGui = [&](int x, int y) { return Vec2(x * sx, y * sy); };
    // The primary finger (no mouse held) drives the GUI like the mouse does.
    std::int64_t primary = fingers_.empty() ? -1 : fingers_.begin()->first;
    bool movePending = false;
    Vec2 movePos{0.0f};
    auto flushMove = [&]() {
        if (movePending) events.push_back({GuiEventType::PointerMove, movePos});
        movePending = false;
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (pads_.handle(e, keys_)) continue;
        switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    updateSize();
                    windowSize(window_, winW, winH, false);
                }
                break;
            case SDL_APP_DIDENTERFOREGROUND: contextLost_ = true; break;
            case SDL_KEYDOWN: {
                if (e.key.repeat) break;
                Key k;
                if (mapKey(e.key.keysym.sym, e.key.keysym.mod, k)) {
                    keys_.push_back(k);
                    if (k == Key::F11) toggleFullscreen();
                }
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                flushMove();
                mousePos_ = toGui(e.button.x, e.button.y);
                if (!mouseDown_) mouseLast_ = mousePos_;
                mouseDown_ = true;
                mousePressed_ = true;
                events.push_back({GuiEventType::PointerDown, mousePos_});
                break;
            case SDL_MOUSEWHEEL: {
                // A touchpad's two-finger scroll comes as wheel events too, in fractions.
                const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                wheel_ += Vec2(e.wheel.preciseX, e.wheel.preciseY) * flip;
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                mousePos_ = toGui(e.motion.x, e.motion.y);
                movePending = true;
                movePos = mousePos_;
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                flushMove();
                mousePos_ = toGui(e.button.x, e.button.y);
                mouseDown_ = false;
                mouseReleased_ = true;
                events.push_back({GuiEventType::PointerUp, mousePos_});
                break;
            case SDL_FINGERDOWN: {
                const Vec2 p(e.tfinger.x * width_, e.tfinger.y * height_);
                fingers_[e.tfinger.fingerId] = Finger{nextFingerId_++, p, p, true, false};
                if (primary < 0 && !mouseDown_) {
                    primary = e.tfinger.fingerId;
                    flushMove();
                    events.push_back({GuiEventType::PointerDown, p});
                }
                break;
            }
            case SDL_FINGERMOTION: {
                auto it = fingers_.find(e.tfinger.fingerId);
                if (it == fingers_.end()) break;
                it->second.pos = Vec2(e.tfinger.x * width_, e.tfinger.y * height_);
                if (e.tfinger.fingerId == primary) {
                    movePending = true;
                    movePos = it->second.pos;
                }
                break;
            }
            case SDL_FINGERUP: {
                auto it = fingers_.find(e.tfinger.fingerId);
                if (it == fingers_.end()) break;
                it->second.pos = Vec2(e.tfinger.x * width_, e.tfinger.y * height_);
                it->second.ended = true;
                if (e.tfinger.fingerId == primary) {
                    flushMove();
                    events.push_back({GuiEventType::PointerUp, it->second.pos});
                    primary = -1;
                }
                break;
            }
            default: break;
        }
    }
    flushMove();
    updateSize();

    // Touches: y up from the bottom, movement since the last frame.
    touches_.clear();
    auto toTouch = [&](int id, Vec2 pos, Vec2 last, TouchPhase phase) {
        Touch t;
        t.fingerId = id;
        t.position = Vec2(pos.x, static_cast<float>(height_) - pos.y);
        t.deltaPosition = Vec2(pos.x - last.x, last.y - pos.y);
        t.phase = phase;
        touches_.push_back(t);
    };
    if (mousePressed_) {
        toTouch(0, mousePos_, mousePos_, TouchPhase::Began);
        if (mouseReleased_) releasePending_ = true;  // a click inside one frame ends on the next
    } else if (mouseReleased_ || endMouseNow) {
        toTouch(0, mousePos_, mouseLast_, TouchPhase::Ended);
    } else if (mouseDown_) {
        const bool moved = mousePos_ != mouseLast_;
        toTouch(0, mousePos_, mouseLast_, moved ? TouchPhase::Moved : TouchPhase::Stationary);
    }
    for (auto& [sdlId, f] : fingers_) {
        TouchPhase phase = f.began ? TouchPhase::Began
                           : f.ended ? TouchPhase::Ended
                           : (f.pos != f.last ? TouchPhase::Moved : TouchPhase::Stationary);
        toTouch(f.id, f.pos, f.began ? f.pos : f.last, phase);
    }
}

// Waits until one frame time after frameStart_, and then moves frameStart_ on for the next frame.
void SdlPlatform::present() {
    SDL_GL_SwapWindow(window_);
    // An offscreen surface has no real swap, so nothing would ever hand the frame's
    // commands to the rasteriser and they would pile up: flush them.
    if (flush_) flush_();
    // The start is still kept up to date, though nothing is waited for.
    if (!pacing_) {
        frameStart_ = SDL_GetPerformanceCounter();
        return;
    }
    // The target rate, or 60 at the default so that a display without vsync (Xvfb) does
    // not spin.
    const int fps = targetFps_ > 0 ? targetFps_ : 60;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // At 60 frames a second and a counter of 1,000,000,000 ticks a second this is 16,666,666
    // ticks.
    const std::uint64_t frameTicks = static_cast<std::uint64_t>(freq / fps);
    // Measured from the previous deadline, not from now, so small delays do not add up: a frame 2
    // ms late leaves the next one 2 ms less to wait.
    const std::uint64_t deadline = frameStart_ + frameTicks;
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (now < deadline) {
        const double ms = (deadline - now) * 1000.0 / freq;
        // SDL_Delay may sleep longer than asked, so it stops about a millisecond short and the
        // loop below spins to the deadline. With 10 ms left it sleeps 9; with 1.5 or less it only
        // spins.
        if (ms > 1.5) SDL_Delay(static_cast<Uint32>(ms - 1.0));
        while ((now = SDL_GetPerformanceCounter()) < deadline) {
        }
    }
    // A frame that ran late starts the next one now instead of trying to catch up.
    frameStart_ = (now - deadline > frameTicks) ? now : deadline;
}

std::string SdlPlatform::preferredLanguage() {
    std::string code;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) code = locales[0].language;
        // SDL allocates the list for the caller, so it is freed here, after the language has been
        // copied out of it.
        SDL_free(locales);
    }
    // Takes unsigned char because std::tolower is undefined for negative values.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    return code;
}

// The result is either empty, when no folder can be used, or ends in a slash, so a file name can
// be added directly.
std::string SdlPlatform::chooseDataFolder() {
#ifdef __ANDROID__
    const bool baseExists = true;
#else
    // SDL_GetPrefPath makes every missing parent, even a HOME that does not exist.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A non-empty XDG_DATA_HOME decides alone: if it names no directory, the temporary folder is
    // used even where HOME exists.
    const bool baseExists = (xdg && *xdg) ? isDirectory(xdg) : isDirectory(home);
#endif
    if (baseExists) {
        if (char* path = SDL_GetPrefPath("brindo", "dragrace")) {
            std::string s = path;
            SDL_free(path);
            return s;
        }
        Log::warning(std::string("Platform: no per-user data folder (") + SDL_GetError() + ")");
    }
    const char* tmp = std::getenv("TMPDIR");
    // The user id keeps the users of one machine apart: user 1000 without a valid TMPDIR gets
    // /tmp/dragrace-1000.
    std::string dir = std::string(isDirectory(tmp) ? tmp : "/tmp") + "/dragrace-" + std::to_string(getuid());
    // The result is not looked at, since the folder may remain from an earlier run; the check
    // below decides.
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link is refused even when it leads to a
    // directory, as is a folder owned by another user.
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        Log::error("Platform: no usable data folder (" + dir + " is not ours); progress stays in memory");
        return "";
    }
    Log::warning("Platform: the home folder does not exist; keeping progress in " + dir);
    return dir + "/";
}

}  // namespace engine
