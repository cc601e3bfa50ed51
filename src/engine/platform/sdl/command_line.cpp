/*
 * Turns the program's arguments into a CommandLine and prepares the files two of the options name.
 * Parsing runs left to right and ends at the first unknown flag, missing value or unusable store,
 * while a bad language, size, count or seed only adds a warning and leaves its field alone. A
 * reset is merely recorded there; moveStoreAside does the renaming when called. The two folder and
 * file helpers use error codes and answer with a string, but empty means opposite things: nothing
 * moved for the store, ready for the screenshot folder.
 */
#include "engine/platform/sdl/command_line.h"

#include <charconv>
#include <filesystem>

#include "engine/prefs/pref_store.h"

namespace engine {

namespace {
// True only when the whole string is one integer: "12px" stops at the p, short of the end, and
// fails, as do "", "+5" and a number too large for long long. `v` may still have changed on
// failure ("12px" leaves 12), so use it only after true.
bool number(const std::string& s, long long& v) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, v);
    return r.ec == std::errc() && r.ptr == end;
}
}  // namespace

std::string usageText() {
    // Written by hand: the defaults quoted here (1280x720, STARTUP) repeat the initialisers in
    // CommandLine and have to change with them.
    return "usage: dragrace [options]\n"
           "  --help                 this text\n"
           "  --store PATH           progress store file (default: the per-user data folder)\n"
           "  --lang en|hr           language instead of the system's\n"
           "  --reset-progress       move the old store aside and start over\n"
           "  --window WxH           window size (default 1280x720)\n"
           "  --screenshot-dir DIR   write each screen's first frame there as PNG (F12: on demand)\n"
           "  --frames N             quit after N frames\n"
           "  --headless             run without window or sound (fixed 0.02 s frames)\n"
           "  --log FILE             append the log to FILE\n"
           "  --probe FILE           keep the scene name and the drawn controls in FILE (test drivers)\n"
           "  --scene NAME           first scene (default STARTUP)\n"
           "  --seed N               seed of the game's random numbers\n"
           "  --no-pacing            do not wait between frames\n"
           "  --report               print frame-time figures on exit\n"
           "  --replay FILE          play a saved race (from the result screen's SAVE or F5)\n"
           "  --online URL           send races to the online service at URL (remembered; \"off\"\n"
           "                         forgets it); DRAGRACE_ONLINE does the same when no flag\n"
           "\n"
           "controls (mouse or touch work everywhere as well):\n"
           "  arrows, Tab / Shift+Tab  move the focus between the buttons; Enter or Space presses\n"
           "  Escape                   back; in the race the quit dialog; in the showroom QUIT GAME?\n"
           "  Left / Right, Enter      showroom: previous / next car, RACE\n"
           "  Up or W / Down or S      race: shift up / shift down\n"
           "  F11, F12                 fullscreen on and off, screenshot\n"
           "  F5                       result screen: save the race just run as a replay file\n"
           "  pad: D-pad or left stick moves the focus, A presses, B is back; in the race\n"
           "       RB or A shifts up, LB or X shifts down, Start pauses and resumes\n";
}

bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            // A following argument that starts with "--" counts as a missing value, so "--log
            // --headless" is an error rather than a log named "--headless". A single dash passes:
            // "--frames -5" reaches the number check and gets the warning.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            // Advancing `i` keeps the loop from reading the value as an option; `a` still refers
            // to the flag.
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--replay") {
            if (!value(out.replayFile)) return false;
        } else if (a == "--online") {
            if (!value(out.online)) return false;
        } else if (a == "--store") {
            if (!value(out.store)) return false;
            // A non-empty answer describes what the path is instead, and goes into the message as
            // it stands.
            if (const std::string what = PrefStore::notAStoreFile(out.store); !what.empty()) {
                error = "--store " + out.store + " is " + what + ", not a store file";
                return false;
            }
        } else if (a == "--lang") {
            if (!value(v)) return false;
            if (v == "en" || v == "hr") out.language = v;
            else out.warnings.push_back("--lang " + v + " is not en or hr; using the system language");
        } else if (a == "--reset-progress") {
            out.resetProgress = true;
        } else if (a == "--window") {
            if (!value(v)) return false;
            const auto x = v.find_first_of("xX");
            long long w = 0, h = 0;
            // "1280x720" splits at index 4 into 1280 and 720; "800x600x2" leaves "600x2", which is
            // no number. The npos test must come first, as npos + 1 wraps to 0. A failure keeps
            // width and height together, never one new and one old.
            if (x == std::string::npos || !number(v.substr(0, x), w) || !number(v.substr(x + 1), h) || w < 320 ||
                h < 240 || w > 16384 || h > 16384)
                out.warnings.push_back("--window " + v + " is not WxH between 320x240 and 16384x16384; using 1280x720");
            else
                out.width = static_cast<int>(w), out.height = static_cast<int>(h);
        } else if (a == "--screenshot-dir") {
            if (!value(out.screenshotDir)) return false;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            long long n = 0;
            // 0 is accepted and means no limit, the same as leaving the flag out.
            if (!number(v, n) || n < 0) out.warnings.push_back("--frames " + v + " is not a count; running until closed");
            else out.frames = static_cast<long>(n);
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a == "--log") {
            if (!value(out.logFile)) return false;
        } else if (a == "--probe") {
            if (!value(out.probeFile)) return false;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            long long n = 0;
            if (!number(v, n) || n < 0) out.warnings.push_back("--seed " + v + " is not a number; seeding from the clock");
            else out.seed = static_cast<unsigned long long>(n);
        } else if (a == "--no-pacing") {
            out.noPacing = true;
        } else if (a == "--report") {
            out.report = true;
        } else {
            // A bare word that no flag took as its value ends up here too. Fields set by earlier
            // arguments stay set in `out`.
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

std::string moveStoreAside(const std::string& path, const std::string& stamp) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With an error code, exists() is false on failure as well, so a path that cannot be examined
    // counts as nothing to move.
    if (path.empty() || !fs::exists(path, ec)) return "";
    // Never over an earlier backup (two resets within one second share the stamp).
    std::string target = path + ".reset-" + stamp;
    // A leftover "-wal" also makes a name taken, since SQLite would pair that journal with the
    // moved database. For stamp S the names tried end in ".reset-S", ".reset-S-2", ".reset-S-3".
    for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
        target = path + ".reset-" + stamp + "-" + std::to_string(n);
    // The main file goes first: if this fails, the journals have not been touched and the store is
    // still whole under its old name.
    fs::rename(path, target, ec);
    if (ec) return "";
    // SQLite finds a database's journal by name: keep them beside the moved file.
    for (const char* suffix : {"-wal", "-shm"}) {
        // Either companion may be absent, as SQLite normally removes both when the last connection
        // closes.
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
    }
    return target;
}

std::string prepareScreenshotDir(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        return "--screenshot-dir " + dir + " is not a folder; playing on without screenshots";
    // Makes missing parents too. It returns false for a folder that already exists, so success is
    // judged by `ec` and is_directory instead.
    fs::create_directories(dir, ec);
    // When `ec` is set the second test is skipped, which keeps the creation error for the message.
    if (ec || !fs::is_directory(dir, ec))
        return "--screenshot-dir " + dir + " cannot be made (" + ec.message() + "); playing on without screenshots";
    return {};
}

}  // namespace engine
