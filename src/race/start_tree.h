#pragma once
// The starting tree on the track, lit with the countdown: pre-stage and stage bulbs while
// the cars line up, one more amber at READY, SET and the false-start check, green at GO, and
// red in the player's lane for a jump start. Each lamp is a node of the start-line model
// ("LAMP_<ROW>_L" for the -x lane, "_R" for the player's +x lane) holding its lit lens and
// glow; a lamp is lit exactly when its node is shown. A scene without the tree is left dark.
#include <array>

namespace engine {
class GameObject;
}

class StartTree {
public:
    enum Row { PreStage, Stage, Amber1, Amber2, Amber3, Green, Red, kRows };
    enum Lane { Oponent, Player, kLanes };
    // The countdown's moments, in order.
    enum class Moment { LineUp, Staged, Ready, Set, LastAmber, Go };

    // Finds the lamps under the scene object "START_LINE" and puts them all out.
    void attach();
    // Lights both lanes for a moment of the countdown (a red lamp lit by a false start in
    // the same countdown stays lit, and that lane gets no green).
    void show(Moment m);
    // The player left early: the player's red lamp comes on and its ambers go out.
    void falseStart();
    bool lit(Row row, Lane lane) const { return lit_[lane][row]; }

    static const char* lampName(Row row, Lane lane);

private:
    void set(Row row, Lane lane, bool on);

    std::array<std::array<engine::GameObject*, kRows>, kLanes> lamps_{};
    std::array<std::array<bool, kRows>, kLanes> lit_{};
};
