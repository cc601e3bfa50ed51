/*
 * Plays sounds as one-shots, so no instance is kept or freed here; the beep setting does not
 * affect the two car sounds.
 */
#include "car/game_sounds.h"

#include "engine/audio/audio.h"
#include "progress/database_static.h"

void GameSounds::Beep() {
    if (!DatabaseStatic::GetBeepSound()) return;
    engine::Audio::playOneShot("event:/beep", engine::Vec3(0.0f));
}

void GameSounds::PlayBlowoff(engine::Vec3 position) { engine::Audio::playOneShot("event:/blowoff", position); }

void GameSounds::PlaySquiel(engine::Vec3 position) { engine::Audio::playOneShot("event:/squiel", position); }
