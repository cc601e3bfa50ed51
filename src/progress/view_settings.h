#pragma once
// The settings menu's two view switches, each stored as 1 or 0 under its own key:
// LESS MOTION (no widening of the view with speed, no speed streaks; off until turned on)
// and SMOOTH EDGES (a window of 4 samples per pixel for anti-aliased edges, from the next
// start; off until turned on: on the software rasteriser it costs some 18 % of the race's
// frame, well past the race's frame budget; docs/performance.md).
#include "engine/prefs/pref_store.h"

class ViewSettings {
public:
    static constexpr const char* kReducedMotionKey = "REDUCED_MOTION";
    static constexpr const char* kSmoothEdgesKey = "SMOOTH_EDGES";
    static bool GetReducedMotion() { return engine::Prefs::getInt(kReducedMotionKey, 0) == 1; }
    static void SetReducedMotion(bool on) { engine::Prefs::setInt(kReducedMotionKey, on ? 1 : 0); }
    static constexpr int kSmoothEdgesDefault = 0;
    static bool GetSmoothEdges() { return engine::Prefs::getInt(kSmoothEdgesKey, kSmoothEdgesDefault) == 1; }
    static void SetSmoothEdges(bool on) { engine::Prefs::setInt(kSmoothEdgesKey, on ? 1 : 0); }
};
