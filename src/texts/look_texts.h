#pragma once
// Texts of the race's look and feel beside the main text table: the progress strip's gap
// read-out and the two view switches of the settings menu. English (language 0) and
// Croatian (1), following GUITekst::language.
#include <string>

class LookTekst {
public:
    // The progress strip's gap, whole metres: "12 m AHEAD", "12 m BEHIND", "LEVEL".
    static std::string gap(int metres);
    static std::string reducedmotion();  // "LESS MOTION": no widening view, no speed streaks
    static std::string smoothedges();    // "SMOOTH EDGES"

    static const char* const aheadSTR[2];
    static const char* const behindSTR[2];
    static const char* const levelSTR[2];
    static const char* const reducedmotionSTR[2];
    static const char* const smoothedgesSTR[2];
};
