#pragma once
// Developer log: one line per call, to stderr and (when opened) a log file.
// Tests capture the lines to assert on errors and warnings.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void error(std::string_view text);
    static void warning(std::string_view text);
    static void info(std::string_view text);

    // Also append every line to this file (the game's log file). Empty path closes it.
    static void openFile(const std::string& path);
    // Echo lines to stderr (on by default; tests may silence it).
    static void setEcho(bool on);

    // Lines since the last clear, kept in memory for tests and for the e2e log check.
    static const std::vector<LogLine>& captured();
    static void clearCaptured();
    static int count(LogLevel level);
    // Number of captured lines containing `fragment`.
    static int countContaining(std::string_view fragment);
};

}  // namespace engine
