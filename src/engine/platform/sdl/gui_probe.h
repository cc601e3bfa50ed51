#pragma once
// Keeps a small JSON file with the running scene and the controls of the latest repaint
// pass (kind, text, rectangle, style, picture), rewritten atomically when it changes, so
// that a test driver outside the process knows where to click.
#include <string>
#include <vector>

#include "engine/gui/gui.h"

namespace engine {

class GuiProbe {
public:
    explicit GuiProbe(std::string path) : path_(std::move(path)) {}
    void update(long frame, const std::string& scene, bool loading, const std::vector<GuiRecord>& records);

    // The JSON text of one state (public for tests).
    static std::string describe(long frame, const std::string& scene, bool loading, const std::vector<GuiRecord>& records);

private:
    std::string path_;
    std::string last_;
    long lastWrite_ = -1000;
};

}  // namespace engine
