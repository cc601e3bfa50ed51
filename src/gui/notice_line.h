#pragma once
// A line told to the player on a dark backing, at the largest size its place holds: the
// store's word that progress is not being saved, and a notice shown for a few seconds over
// whatever screen is up (a replay refused or saved). The race shows and places notices as
// well as the screens, so the piece lives here, below both.
#include <string>

#include "engine/gui/gui.h"
#include "engine/scene/script.h"

class NoticeLine : public engine::Script {
public:
    // Draws `text` centred in `place`, bold in `colour`, at most `maxSize` pixels high.
    static void draw(const engine::Rect& place, const std::string& text, engine::Vec4 colour, int maxSize);

    // Shows `line` (localised by the caller) for a few seconds, on the persistent object
    // "notice" made the first time.
    static void show(std::string line);
    static const std::string& text();
    // A screen's own place for the notice, clear of its figures and controls; given on every
    // pass, it holds for this frame and the next (without one: a band near the top).
    static void placeHere(const engine::Rect& place);
    static engine::Rect defaultPlace(float W, float H);
    static void reset();  // tests

    void onGUI() override;
};
