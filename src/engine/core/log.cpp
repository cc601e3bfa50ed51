/*
 * Funnels the three severity calls into one write function, which cleans the text and passes it to
 * stderr, an optional file and an in-memory list. All of them share one state object, and its
 * mutex keeps the lines of concurrent writers whole and in the same order in each output.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <mutex>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<LogLine> lines;
    std::ofstream file;
    bool echo = true;
};
// Built on first use, so logging also works from the initialisers of other static objects.
LogState& state() {
    static LogState s;
    return s;
}
const char* tag(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "error";
        case LogLevel::Warning: return "warning";
        default: return "info";
    }
}
void write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // One line per call: embedded line breaks would split a message, so they become spaces.
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    if (s.echo) std::fprintf(stderr, "[%s] %s\n", tag(level), line.c_str());
    // std::endl flushes each line, so the file is up to date even if the process dies soon after.
    if (s.file.is_open()) s.file << '[' << tag(level) << "] " << line << std::endl;
    // Past 100000 lines the list stops growing and the counts with it, though output goes on. The
    // move comes last because the outputs above still read the text.
    if (s.lines.size() < 100000) s.lines.push_back({level, std::move(line)});
}
}  // namespace

void Log::error(std::string_view text) { write(LogLevel::Error, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::info(std::string_view text) { write(LogLevel::Info, text); }

void Log::openFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // An ofstream that is already open refuses another open, so the old file is closed first.
    if (s.file.is_open()) s.file.close();
    if (!path.empty()) s.file.open(path, std::ios::app);
}

void Log::setEcho(bool on) { state().echo = on; }

const std::vector<LogLine>& Log::captured() { return state().lines; }
void Log::clearCaptured() {
    std::lock_guard lock(state().mutex);
    state().lines.clear();
}
int Log::count(LogLevel level) {
    int n = 0;
    for (const auto& l : state().lines) n += l.level == level;
    return n;
}
int Log::countContaining(std::string_view fragment) {
    int n = 0;
    for (const auto& l : state().lines) n += l.text.find(fragment) != std::string::npos;
    return n;
}

}  // namespace engine
