#pragma once
// The background music of the menus, a script on the persistent object "menumusic" that
// the showroom creates once. The race stops the music and starts it again when it leaves;
// the settings toggle starts or stops it.
#include <string>

#include "engine/audio/audio.h"
#include "engine/scene/script.h"

class MenuMusic : public engine::Script {
public:
    // Creates the music instance and sets the shared flag.
    void InitializeSound();
    // Starts the music when the menu-music setting is on and it is not already playing.
    void StartMusic();
    // Stops the music with fade-out if it plays, whatever the setting.
    void StopMusic();
    void PauseMusic();

    void onDestroy() override;

    // One flag for the class: the instance is made once per run.
    static bool initialized;

private:
    friend struct MenuMusicTestAccess;
    engine::EventInstance menumusic;
    std::string MENU_MUSIC = "event:/menumusic";
};
