#pragma once
// Texts of the settings menu's DETAIL switch beside the main text table. English (language 0)
// and Croatian (1), following GUITekst::language.
#include <string>

class DetailTekst {
public:
    static std::string detail();          // the row's label
    static std::string mode(int mode);    // DetailSetting::Mode: "AUTO", "HIGH", "LOW"

    static const char* const detailSTR[2];
    static const char* const modeSTR[3][2];
};
