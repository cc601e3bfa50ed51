#include "gui/resource_path.h"

namespace {
// Built once; handing out references keeps callers free of per-call string copies.
const std::string kLockedIcon = "gui/locked/locked";
const std::string kShifterSkin = "gui/shifter/shifterskin";
const std::string kClock = "gui/shifter/clock";
const std::string kNeedle = "gui/shifter/needle";
}  // namespace

const std::string& ResourcePath::ResourceLockedIcon() const { return kLockedIcon; }
const std::string& ResourcePath::ShifterSkin() const { return kShifterSkin; }
const std::string& ResourcePath::ResourceSat() const { return kClock; }
const std::string& ResourcePath::ShifterNeedle() const { return kNeedle; }
