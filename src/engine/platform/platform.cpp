// Screen, Input and Application: the game's view of the running engine's platform.
#include "engine/platform/platform.h"

#include "engine/core/engine.h"

namespace engine {

// Nearly every call below comes through here, and the pointer from Engine::current() is
// dereferenced as it is, so Screen, Input and Application need a current engine.
Platform& Application::platform() { return Engine::current()->platform(); }

int Screen::width() { return Application::platform().screenWidth(); }
int Screen::height() { return Application::platform().screenHeight(); }

int Input::touchCount() { return static_cast<int>(Application::platform().touches().size()); }

Touch Input::touch(int index) {
    const auto& t = Application::platform().touches();
    // An index outside the list gives a default Touch, which reads as finger 0 at (0, 0) in phase
    // Began; compare with touchCount() to tell it from a real one.
    if (index < 0 || static_cast<std::size_t>(index) >= t.size()) return Touch{};
    return t[static_cast<std::size_t>(index)];
}

bool Input::backKeyDown() { return Application::platform().keyWentDown(Key::Back); }
// Asked of the engine, since the platform answers only for its last poll.
bool Input::backKeyDownFixed() { return Engine::current()->keyDownSinceFixedStep(Key::Back); }
bool Input::keyDown(Key k) { return Application::platform().keyWentDown(k); }
Vec2 Input::wheel() { return Application::platform().wheel(); }
void Input::rumble(float strength, int milliseconds) { Application::platform().rumble(strength, milliseconds); }

void Application::setTargetFrameRate(int fps) { platform().setTargetFrameRate(fps); }
int Application::targetFrameRate() { return platform().targetFrameRate(); }
std::string Application::systemLanguage() { return platform().systemLanguage(); }
void Application::openLeaderboard() { platform().openLeaderboard(); }
bool Application::canQuit() { return platform().canQuit(); }
void Application::quit() {
    // HeadlessPlatform::requestQuit sets its flag whatever canQuit says, so the test has to be
    // made here.
    if (platform().canQuit()) platform().requestQuit();
}

}  // namespace engine
