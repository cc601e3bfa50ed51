#include "screens/requirement_gui.h"

#include "online/online_service.h"
#include "progress/race_reward.h"
#include "texts/gui_tekst.h"
#include "gui/my_gui.h"
#include "screens/screen_common.h"

void RequirementGUI::start() {
    GUITekst::SetLanguage();
    // A won race whose result screen never came (the game was killed): rewarded now, once.
    RaceReward::grantLeftOver();
    skin = screens::LoadSkin(kSkinPath);
    // The name for the world board is asked once, when the online service is first used.
    screens::LoadSceneOnce(online::Service::needsName() ? "ONLINE_NAME" : "SHOWROOM");
}

void RequirementGUI::onGUI() {
    MyGUI::Scale();
    engine::Gui::label({0.0f, 0.0f, 1280.0f, 720.0f},
                       meetsrequirements ? GUITekst::loading() : GUITekst::minimumrequirements(),
                       skin->custom(0));
}
