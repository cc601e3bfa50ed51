#pragma once
// One line over whatever screen is up, for a few seconds: a replay file refused or saved.
// Lives on the persistent object "replaynotice", made the first time a notice is given.
#include <memory>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"

class ReplayNotice : public engine::Script {
public:
    // Makes the object when there is a world and no such object yet.
    static void ensureShown();
    void onGUI() override;

private:
    engine::Style style_;
    bool styled_ = false;
};
