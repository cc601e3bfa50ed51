/*
 * Trackers on different objects append to the same journal, so their entries fall into a single
 * order that journalCount() and journalIndex() read back by exact text. Updates and fixed updates
 * are noted on the first call only and just counted after that. The journal outlives a test, so it
 * has to be cleared before counts or positions are relied on.
 */
#pragma once
// A script that writes every engine callback it gets into one shared journal, as
// "<callback>:<object name>", so tests can check order and count.
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/script.h"

namespace enginetest {

// The static sits in an inline function, so all source files that include this header share one
// vector.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

inline int journalCount(const std::string& entry) {
    int n = 0;
    for (const auto& e : journal()) n += e == entry;
    return n;
}

inline int journalIndex(const std::string& entry) {
    for (std::size_t i = 0; i < journal().size(); ++i)
        if (journal()[i] == entry) return static_cast<int>(i);
    return -1;
}

class Tracker : public engine::Script {
public:
    int updates = 0, fixedUpdates = 0, guiPasses = 0;
    void start() override { note("start"); }
    void update() override {
        if (updates++ == 0) note("update");
    }
    void fixedUpdate() override {
        if (fixedUpdates++ == 0) note("fixedUpdate");
    }
    void onGUI() override { ++guiPasses; }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

private:
    void note(const char* what) { journal().push_back(std::string(what) + ":" + gameObject()->name()); }
};

inline void registerTracker() {
    engine::ScriptRegistry::add("Tracker", [] { return std::make_unique<Tracker>(); });
}

}  // namespace enginetest
