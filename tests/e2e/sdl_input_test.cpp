// The SDL platform's input: the mouse as the first touch (y up, movement since the last
// frame), GUI pointer events (y down), the back key and the desktop keys.
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/platform/sdl/sdl_pads.h"
#include "render_fixture.h"

namespace e2e {
namespace {

using engine::GuiEventType;
using engine::Key;
using engine::TouchPhase;

// Drives the platform by queueing made-up SDL events and then polling: one poll() stands for one
// frame, so whatever is pushed between two polls arrives as the same frame's input.
class SdlInput : public RenderTest {
protected:
    // What the last poll() reported and nothing older, since poll() clears it first; the size
    // checks in the tests rely on that.
    std::vector<engine::GuiEvent> events;
    void poll() {
        events.clear();
        platform()->pollEvents(events);
    }
    // Queues a left-button or motion event at window coordinates with y down; nothing reaches the
    // platform before the next poll(). SDL_Event is a union, so the type decides whether the
    // motion or the button member has to be filled.
    static void mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y;
            e.motion.windowID = SDL_GetWindowID(platform()->window());
        } else {
            e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
            e.button.windowID = SDL_GetWindowID(platform()->window());
        }
        SDL_PushEvent(&e);
    }
    // Queues a press with no matching release, so a key that reads as up again after a further
    // poll() got there by the frame passing, not by a key-up event.
    static void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.windowID = SDL_GetWindowID(platform()->window());
        SDL_PushEvent(&e);
    }
};

TEST_F(SdlInput, MouseIsTheFirstTouch) {
    // Takes out whatever is already queued, so that the counts below see only this test's events.
    poll();
    const float h = static_cast<float>(platform()->screenHeight());
    mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    poll();
    ASSERT_EQ(platform()->touches().size(), 1u);
    EXPECT_EQ(platform()->touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(platform()->touches()[0].position, engine::Vec2(100, h - 50));  // y up
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, GuiEventType::PointerDown);
    EXPECT_EQ(events[0].position, engine::Vec2(100, 50));  // y down

    // No new event while the button is held: the touch stays in the list and turns Stationary.
    poll();
    EXPECT_EQ(platform()->touches()[0].phase, TouchPhase::Stationary);

    mouse(SDL_MOUSEMOTION, 110, 60);
    mouse(SDL_MOUSEMOTION, 130, 70);  // two moves in one frame: one GUI event, the whole movement
    poll();
    EXPECT_EQ(platform()->touches()[0].phase, TouchPhase::Moved);
    // Measured from the last frame's position, not from the last event: (100, 50) to (130, 70) is
    // 30 right and 20 down, which is -20 with y up.
    EXPECT_EQ(platform()->touches()[0].deltaPosition, engine::Vec2(30, -20));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, GuiEventType::PointerMove);

    mouse(SDL_MOUSEBUTTONUP, 130, 70);
    poll();
    EXPECT_EQ(platform()->touches()[0].phase, TouchPhase::Ended);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, GuiEventType::PointerUp);
    // Ended lasts for one frame; the poll after it drops the touch.
    poll();
    EXPECT_TRUE(platform()->touches().empty());
}

// A touch shows one phase a frame, so when press and release come in the same poll the touch
// reports Began now and Ended in the next one. The GUI events are not held back: both come in the
// first poll.
TEST_F(SdlInput, AClickInsideOneFrameBeginsThenEnds) {
    poll();
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    mouse(SDL_MOUSEBUTTONUP, 10, 10);
    poll();
    ASSERT_EQ(platform()->touches().size(), 1u);
    EXPECT_EQ(platform()->touches()[0].phase, TouchPhase::Began);
    ASSERT_EQ(events.size(), 2u);  // press and release, in order, for the GUI passes
    EXPECT_EQ(events[0].type, GuiEventType::PointerDown);
    EXPECT_EQ(events[1].type, GuiEventType::PointerUp);
    poll();
    ASSERT_EQ(platform()->touches().size(), 1u);
    EXPECT_EQ(platform()->touches()[0].phase, TouchPhase::Ended);
    poll();
    EXPECT_TRUE(platform()->touches().empty());
}

TEST_F(SdlInput, KeysAreSeenInTheFrameTheyWentDown) {
    poll();
    struct Case {
        SDL_Keycode sdl;
        Key key;
    } cases[] = {{SDLK_ESCAPE, Key::Back}, {SDLK_AC_BACK, Key::Back}, {SDLK_UP, Key::Up}, {SDLK_DOWN, Key::Down},
                 {SDLK_w, Key::W},         {SDLK_s, Key::S},          {SDLK_F12, Key::F12}};
    // Escape and Android's back key both arrive as Key::Back. The second poll() has no events, so
    // it checks that a press counts for a single frame.
    for (const Case& c : cases) {
        key(c.sdl);
        poll();
        EXPECT_TRUE(platform()->keyWentDown(c.key)) << c.sdl;
        poll();
        EXPECT_FALSE(platform()->keyWentDown(c.key)) << c.sdl;
    }
}

// The pad's buttons as the game's keys: A presses, B is the back key, the D-pad moves.
TEST(SdlPads, EachButtonIsItsKey) {
    const std::pair<Uint8, Key> buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, Key::PadA},
        {SDL_CONTROLLER_BUTTON_B, Key::Back},
        {SDL_CONTROLLER_BUTTON_X, Key::PadX},
        {SDL_CONTROLLER_BUTTON_Y, Key::PadY},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::PadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::PadRightShoulder},
        {SDL_CONTROLLER_BUTTON_START, Key::PadStart},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::PadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::PadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::PadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::PadRight},
    };
    engine::SdlPads pads;
    for (const auto& [button, key] : buttons) {
        // Shared by the press and the release below, so finding exactly one key at the end also
        // shows that the release added none.
        std::vector<Key> keys;
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = button;
        EXPECT_TRUE(pads.handle(e, keys));
        e.type = SDL_CONTROLLERBUTTONUP;
        EXPECT_TRUE(pads.handle(e, keys));
        EXPECT_EQ(keys, std::vector<Key>{key}) << "button " << int(button) << ": one key, on the press";
    }
    std::vector<Key> keys;
    SDL_Event guide{};
    guide.type = SDL_CONTROLLERBUTTONDOWN;
    guide.cbutton.button = SDL_CONTROLLER_BUTTON_GUIDE;
    // The result is true although no key is sent, so it can't be read as "a key was added"; look
    // at the list for that.
    EXPECT_TRUE(pads.handle(guide, keys));
    EXPECT_TRUE(keys.empty()) << "a button the game has no use for";
}

// The left stick as the D-pad: one key for a push from the middle, nothing while it is
// held or let back, a held direction kept until the stick drops below a third of its travel.
TEST(SdlPads, TheStickSendsOneKeyAPushAndNothingOnItsWayBack) {
    struct Move {
        Uint8 axis;
        Sint16 value;
        std::vector<Key> keys;  // what this movement sends
    };
    const Uint8 X = SDL_CONTROLLER_AXIS_LEFTX, Y = SDL_CONTROLLER_AXIS_LEFTY;
    // Each case is a sequence whose steps depend on the direction held after the step before. A
    // push counts from 16384, half the travel: 16383 sends nothing. A held direction is let go
    // below a third, 32768 / 3 = 10922.67: at -10923 up is still held and -16384 sends no second
    // key, while -10922 frees it and the next -16384 sends PadUp again. Jumping from 20000 to
    // -20000 sends PadLeft at once, with no stop in the middle needed.
    const struct {
        const char* what;
        std::vector<Move> moves;
    } cases[] = {
        {"right and back to the centre", {{X, 16384, {Key::PadRight}}, {X, 0, {}}, {X, 16384, {Key::PadRight}}}},
        {"left and back to the centre", {{X, -16384, {Key::PadLeft}}, {X, -100, {}}, {X, 0, {}}}},
        {"down, held near the edge, back", {{Y, 32767, {Key::PadDown}}, {Y, 12000, {}}, {Y, 20000, {}}, {Y, 0, {}}}},
        // Back to a third of its travel it is still held: pushed again, no second key.
        {"up, let go slowly, up again",
         {{Y, -32768, {Key::PadUp}}, {Y, -10923, {}}, {Y, -16384, {}}, {Y, -10922, {}}, {Y, -16384, {Key::PadUp}}}},
        {"just short of a push", {{X, 16383, {}}, {X, -16383, {}}, {Y, 16383, {}}, {Y, 0, {}}}},
        {"straight over to the other side", {{X, 20000, {Key::PadRight}}, {X, -20000, {Key::PadLeft}}, {X, 0, {}}}},
        {"the right stick is no D-pad", {{SDL_CONTROLLER_AXIS_RIGHTX, 30000, {}}, {SDL_CONTROLLER_AXIS_RIGHTY, 0, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, because some end with a direction still held, which would swallow or
        // change the next case's first push.
        engine::SdlPads pads;
        for (std::size_t i = 0; i < c.moves.size(); ++i) {
            SDL_Event e{};
            e.type = SDL_CONTROLLERAXISMOTION;
            e.caxis.which = 7;
            e.caxis.axis = c.moves[i].axis;
            e.caxis.value = c.moves[i].value;
            // Empty for each movement, so the comparison covers what this one sends and not the
            // keys before it.
            std::vector<Key> keys;
            EXPECT_TRUE(pads.handle(e, keys));
            EXPECT_EQ(keys, c.moves[i].keys) << "movement " << i << " to " << c.moves[i].value;
        }
    }
}

// The code is the part of the locale before the underscore; territory, encoding and a modifier
// such as @latin are left out.
TEST(SdlPlatformFolders, LanguageComesFromThePreferredLocales) {
    struct Case {
        const char* lang;
        const char* code;
    } cases[] = {{"hr_HR.UTF-8", "hr"}, {"en_GB.UTF-8", "en"}, {"sr_RS@latin", "sr"}};
    const char* old = std::getenv("LANG");
    // Copied before the first setenv, which may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        setenv("LANG", c.lang, 1);
        // Locale lookups may consult LANGUAGE too, so a value from the surrounding environment
        // could change the answer.
        unsetenv("LANGUAGE");
        EXPECT_EQ(engine::SdlPlatform::preferredLanguage(), c.code) << c.lang;
    }
    setenv("LANG", saved.c_str(), 1);
}

TEST(SdlPlatformFolders, AMissingHomeIsNeverCreated) {
    // The process id keeps the name from matching a folder left by another run.
    const std::string missing = "/tmp/dragrace-no-such-home-" + std::to_string(::getpid());
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", missing.c_str(), 1);
    // With this set, the data folder could be chosen without looking at HOME, and the missing home
    // would go untested.
    unsetenv("XDG_DATA_HOME");
    const std::string folder = engine::SdlPlatform::chooseDataFolder();
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(folder.empty());
    // rfind with position 0 can match only at the very start, so this is a test for the prefix.
    EXPECT_EQ(folder.rfind("/tmp/dragrace-", 0), 0u) << folder;
    setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace e2e
