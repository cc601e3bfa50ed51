#pragma once
// The start-up screen, in the first scene the game opens: picks the text language from the
// device's system language, starts loading the showroom in the background and shows the
// loading text until the showroom replaces it. No other screen sets the language.
#include <memory>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"

class RequirementGUI : public engine::Script {
public:
    static constexpr const char* kSkinPath = "gui/requirements/requirementskin";

    bool meetsrequirements = true;  // nothing changes it: the loading text is what shows
    std::shared_ptr<engine::Skin> skin;

    void start() override;
    void onGUI() override;
};
