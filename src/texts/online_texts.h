#pragma once
// Texts of the online service's screens and lines, in English and Croatian (plain ASCII),
// following GUITekst::language like every other text.
#include <string>

class OnlineTexts {
public:
    enum Id {
        Offline,       // said once when the service cannot be reached
        Sending,       // the race is on its way
        Queued,        // kept to send later: "%d waiting"
        WorldRank,     // "WORLD #%d"
        Refused,       // "Not ranked: " and the service's reason
        NameTitle,     // the name screen's question
        NameHint,      // under it
        NameTaken,     // the service refused the name
        Delete, Ok, Skip, Space,
        BoardTitle, AllCars, AllTracks, Loading, NoRuns, CouldNotLoad,
        Rank, Player, Car, Track, Et, Rt, Trap,
        Rivals, RivalsTitle, RivalsHint, Race, WorldBest, YourRank, NotRanked,
        RivalLane,     // the rival's slip column
        RivalWon, RivalLost, RivalNoTape,
        Back,
        Count
    };
    static const char* get(Id id);
    static std::string worldRank(int rank);
    static std::string queued(int count);
    static std::string refused(const std::string& reason);
    // The result screen's headline after a rival race.
    static std::string rivalOutcome(bool won, const std::string& rival);
};
