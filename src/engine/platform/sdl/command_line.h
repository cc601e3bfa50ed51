#pragma once
// The `dragrace` command line.
#include <string>
#include <vector>

namespace engine {

struct CommandLine {
    bool help = false;
    std::string store;          // --store PATH
    std::string language;       // --lang en|hr
    bool resetProgress = false; // --reset-progress
    int width = 1280, height = 720;  // --window WxH
    std::string screenshotDir;  // --screenshot-dir DIR
    long frames = 0;            // --frames N: quit after N frames (0: run until closed)
    bool headless = false;      // --headless: no window, no sound, fixed 0.02 s frames
    std::string logFile;        // --log FILE
    std::string probeFile;      // --probe FILE: the GUI record and scene, for scripted drivers
    std::string scene = "STARTUP";  // --scene NAME
    unsigned long long seed = 0;    // --seed N
    bool noPacing = false;      // --no-pacing: frames as fast as they come
    bool report = false;        // --report: frame-time figures on exit
    std::string replayFile;     // --replay FILE: play a saved race, then the showroom
    std::string online;         // --online URL: the online service (wins over DRAGRACE_ONLINE)
    std::vector<std::string> warnings;  // bad values, said in the log; defaults kept
};

// False with `error` set on an unknown flag or a flag without its value.
bool parseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error);
std::string usageText();

// Moves a store file and its SQLite companions (-wal, -shm) aside with a timestamp suffix
// (and -2, -3, ... when that name is taken); returns the new path of the main file, or ""
// when there was nothing to move.
std::string moveStoreAside(const std::string& path, const std::string& stamp);

// Makes the screenshot folder when it is missing. Empty when it is ready, else the reason it
// cannot be used (for the log and the terminal; the game plays on without screenshots).
std::string prepareScreenshotDir(const std::string& dir);

}  // namespace engine
