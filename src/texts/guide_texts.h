#pragma once
// Texts that guide a new player, beside the main text table: the race's prompt to shift into
// first, the result's won/lost heading, the tracks' own names, and what a locked car or item
// waits for. English (language 0) and Croatian (1), plain ASCII, following GUITekst::language.
#include <string>

class GuideTekst {
public:
    enum Id {
        ShiftUpPrompt,  // over the race while the car still stands in N after GO
        ShiftUpHint,    // the same advice in the instructions' controls panel
        YouWon,
        YouLost,
        WinToUnlock,    // a locked item that a win can still bring
        FirstPrizeOnly, // a locked engine, which only the very first prize of a game can be
        Count
    };
    static const char* get(Id id);

    // The name shown for the track of scene "CITY", "CANAL" or "TUNEL"; the scene name itself
    // for any other.
    static std::string trackName(const std::string& scene);
    // "7 PRIZES LEFT ON VELTRA GT", "1 PRIZE LEFT ON VELTRA GT".
    static std::string prizesLeft(int count, const std::string& carName);
    // "BY 0.123 s": how far apart the two cars crossed the line.
    static std::string byMargin(double seconds);
};
