/*
 * Keeps a lit flag and a scene node for each lamp, and changes both through set(), so the two
 * agree. attach() has to run first to find the nodes; show() then works out each lamp from the
 * moment, while falseStart() leaves a red flag that later show() calls read back.
 */
#include "race/start_tree.h"

#include <string>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

const char* StartTree::lampName(Row row, Lane lane) {
    static const char* const names[kLanes][kRows] = {
        {"LAMP_PRESTAGE_L", "LAMP_STAGE_L", "LAMP_AMBER1_L", "LAMP_AMBER2_L", "LAMP_AMBER3_L", "LAMP_GREEN_L", "LAMP_RED_L"},
        {"LAMP_PRESTAGE_R", "LAMP_STAGE_R", "LAMP_AMBER1_R", "LAMP_AMBER2_R", "LAMP_AMBER3_R", "LAMP_GREEN_R", "LAMP_RED_R"}};
    return names[lane][row];
}

void StartTree::attach() {
    engine::GameObject* line = engine::findObject("START_LINE");
    int missing = 0;
    for (int lane = 0; lane < kLanes; ++lane)
        for (int row = 0; row < kRows; ++row) {
            engine::GameObject*& lamp = lamps_[lane][row];
            // Without the start line every lamp becomes null; set() still records its flag, so the
            // countdown logic works with no tree in the scene.
            lamp = line ? line->findChild(lampName(Row(row), Lane(lane))) : nullptr;
            missing += lamp == nullptr;
            set(Row(row), Lane(lane), false);
        }
    if (missing) engine::Log::warning("Start tree: " + std::to_string(missing) + " lamps not in the scene, left dark");
}

void StartTree::set(Row row, Lane lane, bool on) {
    lit_[lane][row] = on;
    if (engine::GameObject* lamp = lamps_[lane][row]) lamp->setActive(on);
}

void StartTree::show(Moment m) {
    for (int l = 0; l < kLanes; ++l) {
        const Lane lane = Lane(l);
        // A new countdown starts with the red lamps out.
        if (m == Moment::LineUp) set(Red, lane, false);
        // Read after the LineUp reset, so only a jump in this countdown counts. After falseStart()
        // at LastAmber, show(Go) keeps the player's green out while the other lane gets its own.
        const bool jumped = lit(Red, lane);
        set(PreStage, lane, true);
        set(Stage, lane, m >= Moment::Staged);
        set(Amber1, lane, !jumped && m >= Moment::Ready && m < Moment::Go);
        set(Amber2, lane, !jumped && m >= Moment::Set && m < Moment::Go);
        set(Amber3, lane, !jumped && m >= Moment::LastAmber && m < Moment::Go);
        set(Green, lane, !jumped && m == Moment::Go);
    }
}

void StartTree::falseStart() {
    set(Red, Player, true);
    for (Row r : {Amber1, Amber2, Amber3, Green}) set(r, Player, false);
}
