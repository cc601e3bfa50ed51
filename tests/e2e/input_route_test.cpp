// The whole game driven through the real SDL platform under an X server (Xvfb): start-up,
// showroom (next and previous car), a race (shifts, pause, resume) to the result, the
// garage (a TAKE), the settings (a switch), the ladder, back, and the quit dialog. The route
// is played three times, by the mouse, by the keyboard alone and by a virtual pad alone (an
// SDL virtual joystick, so its buttons come through SDL's own joystick and game-controller
// events), and the three must end the same. The pad is pulled out and plugged back in
// during its race. A second test toggles fullscreen twice at 800 x 480 with no window manager.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gui/gui.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"
#include "game_scripts.h"
#include "x11_window_size.h"
#include "progress/database.h"
#include "progress/items.h"
#include "race/my_player.h"
#include "screens/main_script.h"
#include "texts/gui_tekst.h"

namespace {

using engine::GuiRecord;
using engine::Rect;

enum class Way { Mouse, Keyboard, Pad };
const char* name(Way w) { return w == Way::Mouse ? "mouse" : w == Way::Keyboard ? "keyboard" : "pad"; }

// The game on the SDL platform with the null renderer and silence, stepped by fixed frames.
class Game {
public:
    Game(int w, int h, const std::string& store) {
        static const bool registered = [] {
            registerGameScripts();
            return true;
        }();
        (void)registered;
        engine::SdlOptions o;
        o.width = w;
        o.height = h;
        o.language = "en";
        o.pacing = false;
        std::string error;
        auto p = engine::SdlPlatform::create(o, error);
        if (!p) {
            error_ = error;
            return;
        }
        sdl = p.get();
        engine::EngineConfig c;
        c.storePath = store;
        c.firstScene = "STARTUP";
        c.seed = 7;
        engine = std::make_unique<engine::Engine>(std::move(p), std::make_unique<engine::NullRenderer>(),
                                                  engine::makeNullAudioBackend(), c);
    }
    bool ok() const { return engine != nullptr; }
    const std::string& error() const { return error_; }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            engine->runFrame(0.02);
            const std::string& s = engine->world().activeSceneName();
            if (scenes.empty() || scenes.back() != s) scenes.push_back(s);
        }
    }
    std::string scene() const { return engine->world().activeSceneName(); }
    // Scenes load on a thread of their own: wait by the clock, not by a count of frames, so
    // a busy machine gets the time it needs.
    bool waitScene(const std::function<bool(const std::string&)>& want, Uint32 ms = 60000) {
        const Uint32 end = SDL_GetTicks() + ms;
        while (SDL_GetTicks() < end) {
            if (want(scene()) && !engine->world().loadInProgress()) {
                frame(3);
                return true;
            }
            frame();
            if (engine->world().loadInProgress()) SDL_Delay(1);
        }
        return false;
    }
    bool waitScene(const std::string& s) {
        return waitScene([&](const std::string& n) { return n == s; });
    }
    const std::vector<GuiRecord>& gui() const { return engine::Gui::lastRepaint(); }

    std::unique_ptr<engine::Engine> engine;
    engine::SdlPlatform* sdl = nullptr;
    std::vector<std::string> scenes;

private:
    std::string error_;
};

bool isRace(const std::string& s) { return s == "CITY" || s == "CANAL" || s == "TUNEL"; }

using Pick = std::function<bool(const GuiRecord&)>;
Pick text(const std::string& t) {
    return [t](const GuiRecord& r) { return r.kind == GuiRecord::Kind::Button && r.text == t; };
}
Pick at(const Rect& rect) {
    return [rect](const GuiRecord& r) {
        return r.kind == GuiRecord::Kind::Button && std::abs(r.localRect.x - rect.x) < 0.5f &&
               std::abs(r.localRect.y - rect.y) < 0.5f && std::abs(r.localRect.width - rect.width) < 0.5f;
    };
}
// The picture button (no caption) farthest towards (dx, dy).
Pick pictureButton(const Game& g, float dx, float dy) {
    const GuiRecord* best = nullptr;
    float bestScore = -1e30f;
    for (const auto& r : g.gui()) {
        if (r.kind != GuiRecord::Kind::Button || !r.text.empty()) continue;
        const float score = r.rect.center().x * dx + r.rect.center().y * dy;
        if (score > bestScore) bestScore = score, best = &r;
    }
    return best ? at(best->localRect) : Pick([](const GuiRecord&) { return false; });
}

// Plays the route one way.
class Driver {
public:
    Driver(Game& g, Way way) : g_(g), way_(way) {}
    ~Driver() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
    }

    void plugPad() {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "virtual pad";
        padIndex_ = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(padIndex_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(padIndex_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        g_.frame(3);  // the platform opens it as a game controller
        ASSERT_EQ(g_.sdl->padCount(), 1);
    }
    void unplugPad() {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(padIndex_);
        padIndex_ = -1;
        g_.frame(3);
        ASSERT_EQ(g_.sdl->padCount(), 0);
    }

    void key(SDL_Keycode k, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(g_.sdl->window());
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        g_.frame(2);  // the key, then the pass that shows where the focus went
    }
    void button(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(joystick_, b, 1);
        g_.frame();
        SDL_JoystickSetVirtualButton(joystick_, b, 0);
        g_.frame();
    }
    // The stick pushed all the way one way and let go.
    void stick(SDL_GameControllerAxis axis, int way) {
        SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(way > 0 ? 32767 : -32768));
        g_.frame();
        SDL_JoystickSetVirtualAxis(joystick_, axis, 0);
        g_.frame();
    }
    void click(Rect r) {
        const engine::Vec2 c = r.center();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(g_.sdl->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(c.x);
        e.button.y = static_cast<int>(c.y);
        SDL_PushEvent(&e);
        g_.frame();
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        g_.frame();
    }

    // Presses the button `pick` chooses: a click, Tab to it and Enter, or the D-pad to it and A.
    void press(const Pick& pick, const std::string& what) {
        SCOPED_TRACE(what);
        const GuiRecord* target = find(pick);
        ASSERT_NE(target, nullptr) << "no button for " << what << " in " << g_.scene();
        if (way_ == Way::Mouse) {
            click(target->rect);
            return;
        }
        for (int step = 0; step < 40; ++step) {
            const GuiRecord* f = engine::Gui::focused();
            if (f && pick(*f)) {
                if (way_ == Way::Keyboard) key(step % 2 ? SDLK_RETURN : SDLK_SPACE);
                else button(SDL_CONTROLLER_BUTTON_A);
                g_.frame();
                return;
            }
            if (way_ == Way::Keyboard) {
                key(SDLK_TAB);
                continue;
            }
            target = find(pick);
            ASSERT_NE(target, nullptr);
            if (!f) {
                button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // shows the focus
                continue;
            }
            const engine::Vec2 d = target->rect.center() - f->rect.center();
            const bool across = std::abs(d.x) > std::abs(d.y);
            const Rect before = f->rect;
            // Up and down with the left stick, across with the D-pad: both move the focus.
            if (across) button(d.x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
            else stick(SDL_CONTROLLER_AXIS_LEFTY, d.y > 0 ? 1 : -1);
            const GuiRecord* now = engine::Gui::focused();
            if (now && now->rect == before)  // blocked that way: try the other axis
                button(!across ? (d.x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT)
                               : (d.y > 0 ? SDL_CONTROLLER_BUTTON_DPAD_DOWN : SDL_CONTROLLER_BUTTON_DPAD_UP));
        }
        FAIL() << "the focus never reached " << what;
    }

    void back() {
        if (way_ == Way::Pad) button(SDL_CONTROLLER_BUTTON_B);
        else key(SDLK_ESCAPE);
    }

    void nextCar(bool next) {
        if (way_ == Way::Keyboard) key(next ? SDLK_RIGHT : SDLK_LEFT);
        else press(pictureButton(g_, next ? 1.0f : -1.0f, 1.0f), next ? "next car" : "previous car");
        g_.frame(2);
    }

    void shiftUp(MyPlayer& p) {
        if (way_ == Way::Mouse) click(p.layout().shiftUpButton);
        else if (way_ == Way::Keyboard) key(SDLK_UP);
        else button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }

    void pauseOrResume(MyPlayer& p, bool pause) {
        if (way_ == Way::Pad) {
            button(SDL_CONTROLLER_BUTTON_START);
            return;
        }
        press(at(pause ? p.layout().pauseButton : p.layout().resumeButton), pause ? "pause" : "resume");
    }

    const GuiRecord* find(const Pick& pick) const {
        for (const auto& r : g_.gui())
            if (pick(r)) return &r;
        return nullptr;
    }

private:
    Game& g_;
    Way way_;
    SDL_Joystick* joystick_ = nullptr;
    int padIndex_ = -1;
};

struct Outcome {
    std::vector<std::string> scenes;
    std::vector<int> cars;  // the stored car after each arrow
    std::string winner, installed;
    int beep = -1;
    bool paused = false, resumed = false, quit = false;
    int shifts = 0;
};

std::string tempStore(const char* tag) {
    const std::string p = "/tmp/dragrace-input-route-" + std::to_string(::getpid()) + "-" + tag + ".db";
    std::filesystem::remove(p);
    return p;
}

void playRoute(Way way, Outcome& out) {
    GUITekst::language = 0;
    Game g(1280, 720, tempStore(name(way)));
    ASSERT_TRUE(g.ok()) << g.error();
    Driver d(g, way);
    if (way == Way::Pad) {
        ASSERT_NO_FATAL_FAILURE(d.plugPad());
    }
    // One decal of car 0 unlocked, for the garage's TAKE.
    ASSERT_TRUE(Database().addToListOfUnlockedItems(Items().decal(0, 1)));

    ASSERT_TRUE(g.waitScene("SHOWROOM"));
    Database db;
    d.nextCar(true);
    out.cars.push_back(db.playerCar());
    d.nextCar(false);
    out.cars.push_back(db.playerCar());

    // A race: shift up in the perfect band, pause once and resume, to the result.
    ASSERT_NO_FATAL_FAILURE(d.press(text("RACE"), "RACE"));
    ASSERT_TRUE(g.waitScene(isRace));
    MyPlayer* p = g.engine->world().findScript<MyPlayer>();
    ASSERT_NE(p, nullptr);
    int sinceShift = 100, raceFrames = 0;
    bool unplugged = false;
    while (g.scene() != "TROPHEY" && ++raceFrames < 4000) {
        if (g.engine->world().loadInProgress()) break;  // the race is over: on to the result
        if (!isRace(g.scene()) || !p->autoCR) {
            g.frame();
            continue;
        }
        const int gear = p->autoCR->getGear();
        if (p->racestarted && gear == 2 && !out.paused) {
            ASSERT_NO_FATAL_FAILURE(d.pauseOrResume(*p, true));
            out.paused = p->pause;
            g.frame(10);
            ASSERT_NO_FATAL_FAILURE(d.pauseOrResume(*p, false));
            out.resumed = !p->pause;
            continue;
        }
        if (way == Way::Pad && gear == 3 && !unplugged) {
            // Pulled out mid-race: the race goes on; plugged back in, it shifts again.
            ASSERT_NO_FATAL_FAILURE(d.unplugPad());
            const float z = p->autoCR->Car->transform().position().z;
            g.frame(20);
            EXPECT_GT(p->autoCR->Car->transform().position().z, z);
            EXPECT_FALSE(p->pause);
            ASSERT_NO_FATAL_FAILURE(d.plugPad());
            unplugged = true;
            continue;
        }
        const bool ready = p->playerGUI == PlayerGUI::controls && p->racestarted && gear < 7 &&
                           (gear == 0 || p->autoCR->RPM >= 7850.0f) && sinceShift > 15;
        if (ready) {
            d.shiftUp(*p);
            ++out.shifts;
            sinceShift = 0;
        } else {
            g.frame();
            ++sinceShift;
        }
    }
    if (way == Way::Pad) {
        EXPECT_TRUE(unplugged);
    }
    ASSERT_TRUE(g.waitScene("TROPHEY"));
    out.winner = db.GetWinner();

    ASSERT_NO_FATAL_FAILURE(d.press(text("SHOWROOM"), "SHOWROOM"));
    ASSERT_TRUE(g.waitScene("SHOWROOM"));

    // The garage: the decal panel, the next decal, TAKE, back to the menu and the showroom.
    ASSERT_NO_FATAL_FAILURE(d.press(text("UPGRADE"), "UPGRADE"));
    ASSERT_TRUE(g.waitScene("TUNE"));
    ASSERT_NO_FATAL_FAILURE(d.press(text("DECALS"), "DECALS"));
    ASSERT_NO_FATAL_FAILURE(d.press(pictureButton(g, 1.0f, 0.0f), "next decal"));
    ASSERT_NO_FATAL_FAILURE(d.press(text("TAKE"), "TAKE"));
    g.frame(2);
    EXPECT_EQ(d.find(text("TAKE")), nullptr) << "taken";
    ASSERT_NO_FATAL_FAILURE(d.press(text("BACK"), "BACK (panel)"));
    ASSERT_NO_FATAL_FAILURE(d.press(text("BACK"), "BACK (showroom)"));
    ASSERT_TRUE(g.waitScene("SHOWROOM"));
    for (const GameItem& gi : db.getListOfInstalledParts(0)) out.installed += gi.itemID + " ";

    // Settings: a switch, then the ladder and back to the showroom.
    ASSERT_NO_FATAL_FAILURE(d.press(pictureButton(g, 1.0f, -1.0f), "settings"));
    ASSERT_TRUE(g.waitScene("SETTINGS"));
    ASSERT_NO_FATAL_FAILURE(d.press(text("SETTINGS"), "game settings"));
    // The BEEP switch: the button on the row of the "BEEP" label (rows of other switches follow it).
    const GuiRecord* beepLabel = nullptr;
    for (const auto& r : g.gui())
        if (r.kind == GuiRecord::Kind::Label && r.text == "BEEP") beepLabel = &r;
    ASSERT_NE(beepLabel, nullptr);
    const GuiRecord* beepSwitch = nullptr;
    for (const auto& r : g.gui())
        if (r.kind == GuiRecord::Kind::Button && std::abs(r.rect.y - beepLabel->rect.y) < 1.0f) beepSwitch = &r;
    ASSERT_NE(beepSwitch, nullptr);
    ASSERT_NO_FATAL_FAILURE(d.press(at(beepSwitch->localRect), "BEEP switch"));
    out.beep = engine::Prefs::getInt("BEEP_SOUND", -1);
    ASSERT_NO_FATAL_FAILURE(d.press(text("BACK"), "BACK (panel)"));
    ASSERT_NO_FATAL_FAILURE(d.press(text("LEADERBOARD"), "LEADERBOARD"));
    ASSERT_TRUE(g.waitScene("LADDER"));
    ASSERT_NO_FATAL_FAILURE(d.press(text("BACK"), "BACK (ladder)"));
    ASSERT_TRUE(g.waitScene("POSTAVKE"));
    ASSERT_NO_FATAL_FAILURE(d.press(text("BACK"), "BACK (settings)"));
    ASSERT_TRUE(g.waitScene("SHOWROOM"));

    // Quit: the back key asks, YES ends the game.
    d.back();
    g.frame(2);
    ASSERT_NE(d.find(text("YES")), nullptr) << "the quit dialog";
    ASSERT_NO_FATAL_FAILURE(d.press(text("YES"), "YES"));
    g.frame(2);
    out.quit = g.engine->platform().quitRequested();
    out.scenes = g.scenes;
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0);
}

TEST(InputRoute, KeyboardAndPadEndLikeTheMouse) {
    Outcome mouse, keyboard, pad;
    ASSERT_NO_FATAL_FAILURE(playRoute(Way::Mouse, mouse));
    ASSERT_NO_FATAL_FAILURE(playRoute(Way::Keyboard, keyboard));
    ASSERT_NO_FATAL_FAILURE(playRoute(Way::Pad, pad));
    for (const Outcome* o : {&mouse, &keyboard, &pad}) {
        const char* w = o == &mouse ? "mouse" : o == &keyboard ? "keyboard" : "pad";
        SCOPED_TRACE(w);
        EXPECT_EQ(o->cars, (std::vector<int>{1, 0}));
        EXPECT_TRUE(o->paused);
        EXPECT_TRUE(o->resumed);
        EXPECT_TRUE(o->quit);
        EXPECT_GE(o->shifts, 4);
        EXPECT_EQ(o->shifts, mouse.shifts);
        EXPECT_EQ(o->installed, "0010 ") << "the decal taken";
        EXPECT_EQ(o->beep, 0) << "the beep switched off";
        std::string visited;
        for (const auto& s : o->scenes) visited += (isRace(s) ? std::string("RACE") : s) + " ";
        EXPECT_EQ(visited, "STARTUP SHOWROOM RACE TROPHEY SHOWROOM TUNE SHOWROOM SETTINGS LADDER POSTAVKE SHOWROOM ");
        EXPECT_EQ(o->winner, mouse.winner);
    }
}

// A wheel event (a touchpad's two-finger scroll comes as one) reaches the game as the frame's
// wheel, the flipped direction of "natural scrolling" turned back, and lasts one poll.
TEST(Wheel, SdlWheelEventsAreTheFramesWheel) {
    Game g(800, 480, tempStore("wheel"));
    ASSERT_TRUE(g.ok()) << g.error();
    auto push = [](float y, bool flipped) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<Sint32>(y);
        e.wheel.preciseY = y;
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        SDL_PushEvent(&e);
    };
    push(-2.0f, false);
    push(0.5f, false);
    g.frame();
    EXPECT_FLOAT_EQ(g.engine->platform().wheel().y, -1.5f);
    g.frame();
    EXPECT_FLOAT_EQ(g.engine->platform().wheel().y, 0.0f) << "one poll only";
    push(1.0f, true);
    g.frame();
    EXPECT_FLOAT_EQ(g.engine->platform().wheel().y, -1.0f);
}

// Fullscreen on and off at 800 x 480 on an Xvfb screen of 1280 x 720 with no window manager:
// the window keeps its size, and the layout follows the window it is really drawn in (not
// the screen SDL reports); back from fullscreen, the rectangles of a fresh start.
TEST(WindowSize, FullscreenTwiceFollowsTheWindowItReallyHas) {
    Game g(800, 480, tempStore("f11"));
    ASSERT_TRUE(g.ok()) << g.error();
    ASSERT_TRUE(g.waitScene("SHOWROOM"));
    auto rects = [&] {
        std::vector<Rect> r;
        for (const auto& c : g.gui())
            if (c.kind == GuiRecord::Kind::Button) r.push_back(c.rect);
        return r;
    };
    const std::vector<Rect> fresh = rects();
    ASSERT_EQ(g.engine->platform().screenWidth(), 800);
    Driver d(g, Way::Keyboard);
    d.key(SDLK_F11);
    for (int k = 0; k < 100; ++k) {  // the server's answer comes within a few frames
        SDL_Delay(10);
        g.frame();
    }
    ASSERT_TRUE(SDL_GetWindowFlags(g.sdl->window()) & SDL_WINDOW_FULLSCREEN) << "fullscreen as SDL sees it";
    int realW = 0, realH = 0;
    ASSERT_TRUE(xWindowSize(g.sdl->window(), realW, realH));
    EXPECT_EQ(g.engine->platform().screenWidth(), realW) << "the layout's width is the window's";
    EXPECT_EQ(g.engine->platform().screenHeight(), realH);
    for (const Rect& r : rects()) {
        EXPECT_LE(r.x + r.width, static_cast<float>(realW) + 0.5f) << "a button outside the window";
        EXPECT_LE(r.y + r.height, static_cast<float>(realH) + 0.5f) << "a button outside the window";
    }
    d.key(SDLK_F11);
    for (int k = 0; k < 100; ++k) {
        SDL_Delay(10);
        g.frame();
    }
    EXPECT_EQ(g.engine->platform().screenWidth(), 800);
    EXPECT_EQ(g.engine->platform().screenHeight(), 480);
    EXPECT_EQ(rects(), fresh);
    const auto* ms = g.engine->world().findScript<MainScript>();
    ASSERT_NE(ms, nullptr);
    EXPECT_FLOAT_EQ(ms->rects.rightRect.x, 800.0f - 0.12f * 800.0f);
}

}  // namespace
