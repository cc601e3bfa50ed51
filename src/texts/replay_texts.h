#pragma once
// Texts of replays and the ghost, in the text table's two languages (English 0, Croatian 1,
// plain ASCII), following GUITekst::language.
#include <string>

class ReplayTexts {
public:
    static std::string replay();  // the result screen's button and a replay's title
    static std::string save();    // the result screen's button beside it
    static std::string back();
    static std::string ghost();   // the settings row
    static std::string saved(const std::string& fileName);
    static std::string notSaved();
    // "Replay refused: " and one of the reasons below.
    static std::string refused(const std::string& reason);
    static std::string notAReplay();
    static std::string otherVersion();
    static std::string otherFingerprint();
    static std::string damaged();
    static std::string unreadable();
    static std::string noTrack();  // a replay whose race scene does not load
    static std::string notARace();  // a whole tape whose race this game cannot have run
    static std::string noReplay();  // REPLAY pressed with no race to replay
    // The slip's line: how far ahead of (or behind) the best run the player was at the line.
    static std::string versusBest(double seconds);
};
