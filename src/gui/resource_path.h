#pragma once
// Fixed resource paths shared by the showroom and the race: the padlock icon and the
// shift-gauge graphics. Paths are relative to the assets root, without extension.
#include <string>

class ResourcePath {
public:
    const std::string& ResourceLockedIcon() const;  // "gui/locked/locked"
    const std::string& ShifterSkin() const;         // "gui/shifter/shifterskin"
    const std::string& ResourceSat() const;         // "gui/shifter/clock"
    const std::string& ShifterNeedle() const;       // "gui/shifter/needle"
};
