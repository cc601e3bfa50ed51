#pragma once
// Texts of the time slip, the records and the RECORDS screen, in English and Croatian,
// following GUITekst::language like every other text. Returned as constant C strings, so a
// screen can draw them on every pass without allocating.
class SlipTexts {
public:
    enum Id {
        You, Rival, ReactionTime, Ft60, Ft330, EighthMile, EighthSpeed, Ft1000, Et, Trap, Total, Margin,
        Shifts, InBand, NewBest, Bad, Good, Perfect, Records, Car, Track, Races, Wins, NoRaces, Rpm, LastRace, Count
    };
    static const char* get(Id id);
};
