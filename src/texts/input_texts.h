#pragma once
// Texts of the keyboard and pad controls and of the desktop's quit dialog, in the same two
// languages as the game's text table and chosen by the same `GUITekst::language`.
class InputTekst {
public:
    static const char* quitgame();  // heading of the showroom's quit dialog
    static const char* yes();
    static const char* no();
    // The keys and pad buttons, shown below the instructions.
    static const char* controls();

    static const char* const quitgameSTR[2];
    static const char* const yesSTR[2];
    static const char* const noSTR[2];
    static const char* const controlsSTR[2];
};
