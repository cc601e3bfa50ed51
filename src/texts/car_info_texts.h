#pragma once
// Texts of the car information shown in the showroom and the garage, beside the main text
// table: the cars' own names (the same in both languages), the power unit and the hint of
// what unlocks a car. English (language 0) and Croatian (1), following GUITekst::language.
#include <string>

class CarInfoTekst {
public:
    // The name of car 0..10; empty for any other number.
    static std::string carName(int carID);
    static std::string hp();       // "HP"
    static std::string winwith();  // "WIN WITH", followed by the name of the car to win with

    static const char* const carNameSTR[11];
    static const char* const hpSTR[2];
    static const char* const winwithSTR[2];
};
