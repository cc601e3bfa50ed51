// Plays the real game under an X server (Xvfb) with real X input events from xdotool:
// start-up -> showroom -> next car -> previous car -> race with timed shift-ups -> result
// -> next race -> quit dialog YES -> result -> showroom -> settings -> back -> the focus and
// the showroom's quit dialog by keys. Each screen is photographed; the run fails on any
// error line in the game's log, on a blank picture, on a screen that never comes, or on the
// game not exiting cleanly.
//
//   e2e_driver --game PATH --out DIR
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image.h>

// POSIX leaves this declaration to the program. Passing it on gives the game and xdotool the
// driver's environment, including the X display.
extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

namespace {

std::string gOut;
// Process id of the game, or -1 when there is none to watch or kill.
pid_t gGame = -1;
// The window id as xdotool prints it, handed back to xdotool as text.
std::string gWindow;
// Faults that need not stop the run. They are gathered, printed at the end and turned into exit
// status 1, whereas fail() ends the run at once.
std::vector<std::string> gProblems;

void sleepFor(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// Runs a program to completion; its standard output in `out`.
int run(const std::vector<std::string>& args, std::string* out = nullptr) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Sends the child's standard output into the pipe; its error output still goes to the
    // driver's.
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    // The pointers refer to the strings in args, which outlive the spawn call.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The driver must close its own write end, or the read loop below would never see the end of
    // the output.
    close(pipefd[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(pipefd[0]);
    // With no child started, pid holds nothing to wait for.
    if (rc != 0) return -1;
    int status = 0;
    // Waiting comes after the pipe has been drained, since a child with much output would block on
    // a full pipe and never exit.
    waitpid(pid, &status, 0);
    if (out) *out = text;
    // Death by a signal has no exit status and is reported as -1, like a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void xdo(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    run(args);
}

// One control from the probe. Its rectangle is used directly as window coordinates, and clicks go
// to its centre.
struct Control {
    std::string kind, text, style, texture;
    float x, y, w, h;
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
};

// The defaults stand for an unreadable probe: the empty scene and the loading flag keep the
// waiting functions from accepting it.
struct State {
    std::string scene;
    bool loading = true;
    long frame = -1;
    std::vector<Control> controls;
};

State readProbe() {
    State s;
    std::ifstream in(gOut + "/probe.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Parsing without exceptions turns a missing or half-written file into a discarded value. The
    // caller then gets the default State and can simply poll again.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return s;
    s.scene = j.value("scene", "");
    s.loading = j.value("loading", true);
    s.frame = j.value("frame", -1L);
    // A missing list becomes a null value here, and looping over it yields no controls.
    for (const auto& c : j["controls"])
        s.controls.push_back({c.value("kind", ""), c.value("text", ""), c.value("style", ""), c.value("texture", ""),
                              c.value("x", 0.0f), c.value("y", 0.0f), c.value("w", 0.0f), c.value("h", 0.0f)});
    return s;
}

bool gameAlive() {
    int status = 0;
    // With WNOHANG, 0 means the child is still running. Once it has exited, this call collects its
    // status, and later calls report it as gone too.
    return gGame > 0 && waitpid(gGame, &status, WNOHANG) == 0;
}

// Ends the whole run: prints the last probe for diagnosis, kills the game so that it does not
// outlive the driver, and exits without returning to the caller.
void fail(const std::string& why) {
    std::cerr << "e2e: FAILED: " << why << "\n";
    State s = readProbe();
    std::cerr << "e2e: last probe: scene " << s.scene << ", frame " << s.frame << ", " << s.controls.size()
              << " controls\n";
    for (const auto& c : s.controls)
        std::cerr << "   " << c.kind << " '" << c.text << "' (" << c.x << "," << c.y << " " << c.w << "x" << c.h << ")\n";
    if (gGame > 0) kill(gGame, SIGKILL);
    std::exit(1);
}

// Waits until `done` holds for the probe (and the game runs); fails after `seconds`.
State waitFor(const std::string& what, const std::function<bool(const State&)>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        // Checked on each round, so a crash is reported at once rather than as a timeout.
        if (!gameAlive()) fail("the game exited while waiting for " + what);
        State s = readProbe();
        if (!s.scene.empty() && done(s)) return s;
        sleepFor(0.1);
    }
    fail("timed out waiting for " + what);
    // Not reached, as fail() exits; it only satisfies the return type.
    return {};
}

State waitScene(const std::set<std::string>& scenes, double seconds = 60) {
    std::string names;
    for (const auto& n : scenes) names += n + " ";
    // The scene name alone is not enough: the scene must also have finished loading before its
    // controls are used.
    return waitFor("scene " + names, [&](const State& s) { return scenes.count(s.scene) && !s.loading; }, seconds);
}

// The result points into the given State, so it must not be used after that State is replaced or
// destroyed.
const Control* find(const State& s, const std::function<bool(const Control&)>& pred) {
    for (const auto& c : s.controls)
        if (pred(c)) return &c;
    return nullptr;
}

const Control* buttonWithText(const State& s, const std::string& text) {
    return find(s, [&](const Control& c) { return c.kind == "Button" && c.text == text; });
}

// The empty-text button farthest towards (dx, dy) (e.g. (1, 1): bottom right).
const Control* pictureButton(const State& s, float dx, float dy) {
    const Control* best = nullptr;
    float bestScore = -1e30f;
    for (const auto& c : s.controls) {
        if (c.kind != "Button" || !c.text.empty()) continue;
        // Projects the button's centre on the wanted direction, with y growing downwards. For (1,
        // 1) a button at (1200, 650) scores 1850 and one at (80, 650) scores 730; for (1, -1) a
        // high y counts against it, which finds the top right.
        const float score = c.cx() * dx + c.cy() * dy;
        if (score > bestScore) bestScore = score, best = &c;
    }
    return best;
}

// The pauses spread the move, the press and the release over time, so the game has a chance to see
// the button held down instead of all three events at once.
void click(float x, float y) {
    xdo({"mousemove", "--window", gWindow, std::to_string(static_cast<int>(x)), std::to_string(static_cast<int>(y))});
    sleepFor(0.12);
    xdo({"mousedown", "1"});
    sleepFor(0.12);
    xdo({"mouseup", "1"});
    sleepFor(0.2);
}

void click(const Control* c, const std::string& what) {
    // Callers can pass the result of a lookup unchecked, because a null ends the run here.
    if (!c) fail("no control for " + what);
    std::cout << "e2e: press " << what << " at (" << c->cx() << ", " << c->cy() << ")\n";
    click(c->cx(), c->cy());
}

void key(const std::string& name) {
    xdo({"key", name});
    sleepFor(0.2);
}

// Numbers the pictures, so that their names sort in the order they were taken.
int photoCount = 0;
void photo(const std::string& name) {
    // F12 writes into the screenshot folder; rename the newest picture after it appears.
    const fs::path dir = gOut + "/screens";
    // Remembering what is already in the folder is what identifies the new picture after the key
    // press.
    std::set<fs::path> before;
    for (const auto& e : fs::directory_iterator(dir)) before.insert(e.path());
    key("F12");
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < end) {
        for (const auto& e : fs::directory_iterator(dir))
            if (!before.count(e.path()) && e.path().filename().string().rfind("screenshot-", 0) == 0) {
                sleepFor(0.3);  // let the writer finish
                char label[128];
                std::snprintf(label, sizeof label, "f12_%02d_%s.png", ++photoCount, name.c_str());
                // The new name no longer starts with "screenshot-" and tells which step of the run
                // the picture belongs to.
                fs::rename(e.path(), dir / label);
                return;
            }
        sleepFor(0.1);
    }
    fail("F12 wrote no screenshot for " + name);
}

// A picture that is one flat colour (or nearly) is blank.
bool blank(const fs::path& file, std::string& why) {
    int w, h, n;
    // The last argument asks for three channels whatever the file holds, so the loop can step by 3
    // bytes per pixel.
    unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (!px) {
        why = "unreadable";
        return true;
    }
    std::set<int> colours;
    double sum = 0, sum2 = 0;
    const std::size_t count = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = px + i * 3;
        // Keeps the top 5 bits of each channel, so shades within the same step of 8 count as one
        // colour. For example (255, 128, 0) becomes 31, 16, 0.
        colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        const double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
        sum += l;
        sum2 += l * l;
    }
    stbi_image_free(px);
    // The spread is the root of the mean square minus the squared mean. Rounding can push that
    // just below zero on a flat picture, and max() keeps the root from becoming NaN.
    const double mean = sum / count, sd = std::sqrt(std::max(0.0, sum2 / count - mean * mean));
    // Either sign is enough: too few colours, or almost the same brightness everywhere.
    if (colours.size() < 24 || sd < 4.0) {
        why = std::to_string(colours.size()) + " colours, luminance spread " + std::to_string(sd);
        return true;
    }
    return false;
}

bool isRace(const std::string& s) { return s == "CITY" || s == "CANAL" || s == "TUNEL"; }

// Shift up every `interval` seconds until the race ends in the result screen.
void driveRace(double interval) {
    // The window is 720 high, so a centre below 360 means the lowest picture button lies in the
    // lower half, where the shift buttons are.
    State s = waitFor("the shift buttons", [](const State& st) {
        return isRace(st.scene) && pictureButton(st, 0, 1) && pictureButton(st, 0, 1)->cy() > 360;
    }, 30);
    // Shifting before GO is a false start: wait for the GO picture of the countdown.
    const auto goShown = [](const State& st) {
        return find(st, [](const Control& c) { return c.texture.find("GO_MESSAGE") != std::string::npos; }) != nullptr;
    };
    // The result screen also ends this wait, so a race that is already over does not count as a
    // timeout.
    waitFor("GO", [&](const State& st) { return goShown(st) || st.scene == "TROPHEY"; }, 20);
    bool photographed = false;
    const auto began = Clock::now();
    while (true) {
        s = readProbe();
        if (s.scene == "TROPHEY") break;
        if (!gameAlive()) fail("the game exited during the race");
        // Bounds the loop, which otherwise ends only when the result screen appears.
        if (std::chrono::duration<double>(Clock::now() - began).count() > 120) fail("the race never ended");
        // A RESTART button during the race is taken as the sign of a false start.
        if (const Control* restart = buttonWithText(s, "RESTART")) fail("a false start (at " + std::to_string(restart->y) + ")");
        // Looked up anew on each round, since s has just been replaced and older pointers into it
        // are gone.
        const Control* up = pictureButton(s, 1, 1);  // the right round button
        if (isRace(s.scene) && up && up->cy() > 360) {
            click(up->cx(), up->cy());
            // One picture per race, taken at the first shift more than 6 s after GO, when the cars
            // are under way.
            if (!photographed && std::chrono::duration<double>(Clock::now() - began).count() > 6) {
                photo("race_" + s.scene);
                photographed = true;
            }
        }
        // This comes on top of the click, whose own pauses add up to 0.44 s, so an interval of 1.1
        // shifts no faster than about every 1.5 s.
        sleepFor(interval);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string game;
    // Stopping one short of the end guarantees that each flag has a value after it. Unknown
    // arguments are passed over.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--game") game = argv[++i];
        else if (std::string(argv[i]) == "--out") gOut = argv[++i];
    }
    if (game.empty() || gOut.empty()) {
        std::cerr << "usage: e2e_driver --game PATH --out DIR\n";
        return 2;
    }
    // Deletes the whole output folder, so --out must not name one that holds anything else. Old
    // pictures, logs and progress would otherwise leak into this run.
    fs::remove_all(gOut);
    fs::create_directories(gOut + "/screens");
    const std::string log = gOut + "/game.log";
    // The run depends on these choices: buttons are found by their English texts, the half-height
    // test assumes a 720 high window, and the fixed seed and new store give each run the same
    // start.
    std::vector<std::string> args = {game,  "--store", gOut + "/store.db", "--screenshot-dir", gOut + "/screens",
                                     "--log", log,       "--probe",        gOut + "/probe.json", "--lang", "en",
                                     "--seed", "7",      "--window",       "1280x720"};
    std::vector<char*> argvGame;
    for (auto& a : args) argvGame.push_back(a.data());
    argvGame.push_back(nullptr);
    // Takes the path as given, without the search through PATH that run() does for xdotool.
    if (posix_spawn(&gGame, game.c_str(), nullptr, nullptr, argvGame.data(), environ) != 0) {
        std::cerr << "e2e: cannot start " << game << "\n";
        return 1;
    }
    const auto started = Clock::now();

    waitScene({"SHOWROOM"}, 90);
    std::string out;
    const auto windowDeadline = Clock::now() + std::chrono::seconds(20);
    while (gWindow.empty() && Clock::now() < windowDeadline) {
        // xdotool prints one window id per line and the first is taken. No output leaves gWindow
        // empty, so the search is repeated until the deadline.
        run({"xdotool", "search", "--pid", std::to_string(gGame)}, &out);
        std::istringstream lines(out);
        std::getline(lines, gWindow);
        if (gWindow.empty()) sleepFor(0.2);
    }
    if (gWindow.empty()) fail("no window of the game found");
    // Keys are sent without naming a window, so they reach whichever one has the focus.
    xdo({"windowfocus", gWindow});
    std::cout << "e2e: showroom after " << std::chrono::duration<double>(Clock::now() - started).count() << " s\n";
    sleepFor(1.0);

    // Showroom: next car, previous car.
    State s = readProbe();
    click(pictureButton(s, 1, 1), "next car");
    sleepFor(1.5);
    photo("showroom_next_car");
    s = readProbe();
    // Direction (-1, 1) is the bottom left.
    click(pictureButton(s, -1, 1), "previous car");
    sleepFor(1.5);
    photo("showroom_previous_car");

    // A race to its end.
    s = waitFor("the RACE button", [](const State& st) { return buttonWithText(st, "RACE") != nullptr; }, 20);
    click(buttonWithText(s, "RACE"), "RACE");
    waitFor("a race track", [](const State& st) { return isRace(st.scene) && !st.loading; }, 60);
    driveRace(1.1);
    s = waitScene({"TROPHEY"});
    sleepFor(1.0);
    photo("result_after_race");

    // Next race, left through the quit dialog.
    s = waitFor("NEXT RACE", [](const State& st) { return buttonWithText(st, "NEXT RACE") != nullptr; }, 20);
    click(buttonWithText(s, "NEXT RACE"), "NEXT RACE");
    waitFor("the next race", [](const State& st) { return isRace(st.scene) && !st.loading; }, 60);
    sleepFor(4.0);
    key("Escape");
    s = waitFor("the quit dialog", [](const State& st) { return buttonWithText(st, "YES") != nullptr; }, 10);
    sleepFor(0.5);
    photo("quit_dialog");
    click(buttonWithText(s, "YES"), "YES");
    s = waitScene({"TROPHEY"});
    sleepFor(1.0);
    photo("result_after_quit");

    // Back to the showroom, into the settings and back.
    s = waitFor("SHOWROOM button", [](const State& st) { return buttonWithText(st, "SHOWROOM") != nullptr; }, 20);
    click(buttonWithText(s, "SHOWROOM"), "SHOWROOM");
    s = waitScene({"SHOWROOM"});
    sleepFor(1.5);
    click(pictureButton(s, 1, -1), "settings");  // top right
    s = waitScene({"SETTINGS"});
    sleepFor(1.0);
    photo("settings");
    s = waitFor("BACK", [](const State& st) { return buttonWithText(st, "BACK") != nullptr; }, 20);
    click(buttonWithText(s, "BACK"), "BACK");
    waitScene({"SHOWROOM"});
    sleepFor(1.0);
    photo("showroom_again");

    // Real X keys: Tab shows the focus ring, Escape asks QUIT GAME? and a second Escape
    // closes the dialog again.
    key("Tab");
    // The focus ring appears in the probe as a control of its own kind, so its presence can be
    // tested without looking at the picture.
    waitFor("the focus ring", [](const State& st) { return find(st, [](const Control& c) { return c.kind == "Focus"; }); }, 10);
    key("Escape");
    s = waitFor("the quit dialog", [](const State& st) { return buttonWithText(st, "YES") && buttonWithText(st, "NO"); }, 10);
    sleepFor(0.5);
    photo("quit_game_dialog");
    key("Escape");
    // Requires both that the dialog has gone and that the showroom's own button is back.
    waitFor("the showroom again", [](const State& st) { return !buttonWithText(st, "YES") && buttonWithText(st, "RACE"); }, 10);

    // Quit like the desktop's session manager does (SDL turns SIGTERM into a quit event); the
    // game must end by itself, cleanly.
    kill(gGame, SIGTERM);
    int status = 0;
    const auto exitDeadline = Clock::now() + std::chrono::seconds(15);
    while (waitpid(gGame, &status, WNOHANG) == 0) {
        if (Clock::now() > exitDeadline) {
            kill(gGame, SIGKILL);
            // After SIGKILL a blocking wait is fine, and it collects the child. The status then
            // shows a signal, so the check below records a second problem.
            waitpid(gGame, &status, 0);
            gProblems.push_back("the game did not quit when asked");
            break;
        }
        sleepFor(0.1);
    }
    // The process has been collected and the system may reuse its id, so nothing may signal it
    // from here on.
    gGame = -1;
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) gProblems.push_back("the game did not exit with status 0");

    // The log: no error lines.
    std::ifstream logIn(log);
    std::string line;
    while (std::getline(logIn, line))
        if (line.rfind("[error]", 0) == 0) gProblems.push_back("log: " + line);

    // Every screen photographed and none blank.
    std::vector<fs::path> shots;
    for (const auto& e : fs::directory_iterator(gOut + "/screens")) shots.push_back(e.path());
    // A directory listing has no fixed order; sorting makes the report follow the numbered names.
    std::sort(shots.begin(), shots.end());
    std::set<std::string> scenesShot;
    for (const auto& p : shots) {
        std::string why;
        if (blank(p, why)) gProblems.push_back("blank screenshot " + p.filename().string() + ": " + why);
        std::cout << "e2e: screenshot " << p.string() << "\n";
        const std::string n = p.filename().string();
        // The match is case-sensitive, so "f12_01_showroom_next_car.png" does not count for
        // SHOWROOM; the scene name must appear in capitals, as it does in the race picture's name.
        for (const char* scene : {"SHOWROOM", "TROPHEY", "SETTINGS", "CITY", "CANAL", "TUNEL", "STARTUP"})
            if (n.find(scene) != std::string::npos) scenesShot.insert(scene);
    }
    for (const char* needed : {"SHOWROOM", "TROPHEY", "SETTINGS"})
        if (!scenesShot.count(needed)) gProblems.push_back(std::string("no screenshot of ") + needed);

    for (const auto& p : gProblems) std::cerr << "e2e: " << p << "\n";
    if (!gProblems.empty()) return 1;
    std::cout << "e2e: passed in " << std::chrono::duration<double>(Clock::now() - started).count() << " s\n";
    return 0;
}
