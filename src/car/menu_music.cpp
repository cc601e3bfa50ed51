/*
 * Keeps one music instance, created by whichever of start, stop or pause comes first. The shared
 * flag records that creation, and onDestroy clears it.
 */
#include "car/menu_music.h"

#include "progress/database_static.h"

bool MenuMusic::initialized = false;

void MenuMusic::InitializeSound() {
    menumusic = engine::Audio::createInstance(MENU_MUSIC);
    initialized = true;
}

void MenuMusic::StartMusic() {
    if (!initialized) InitializeSound();
    // The setting blocks starting only; music already playing needs StopMusic to end it.
    if (!DatabaseStatic::GetMenuMusic()) return;
    if (!menumusic.isPlaying()) menumusic.start();
}

void MenuMusic::StopMusic() {
    if (!initialized) InitializeSound();
    if (menumusic.isPlaying()) menumusic.stop(true);
}

void MenuMusic::PauseMusic() {
    if (!initialized) InitializeSound();
    menumusic.setPaused(true);
}

void MenuMusic::onDestroy() {
    if (!initialized) return;
    menumusic.stop(true);
    menumusic.release();
    // The instance is gone: a music object made later must create its own.
    initialized = false;
}
