#pragma once
// One line over whatever screen is up, for a few seconds, on a dark backing: a replay file
// refused or saved.
// Lives on the persistent object "replaynotice", made the first time a notice is given.
#include <memory>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"

class ReplayNotice : public engine::Script {
public:
    // Makes the object when there is a world and no such object yet.
    static void ensureShown();
    // A screen's own place for the notice, clear of its figures and controls; given on every
    // pass, it holds for this frame and the next (without one: a band near the top).
    static void placeHere(const engine::Rect& place);
    static engine::Rect defaultPlace(float W, float H);
    void onGUI() override;

private:
    engine::Style style_;
    bool styled_ = false;
};
