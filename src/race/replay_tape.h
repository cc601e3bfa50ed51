#pragma once
// What replays one race: the track, both cars as they were built, the progress that set the
// opponent's strength, and every event that changed a car between two fixed steps, with
// the race step it came before. Race steps count the fixed steps in which the race ran (not
// paused), so a race and its replay meet the same events before the same steps whatever
// the frame rate: the player's inputs (shift up/down, pause, resume, restart), the
// countdown's stages, the moment the player was seen past the line and the brakes after
// it, and the opponent's own stages. Everything inside a step follows from the car model.
//
// Stored form (little-endian): "DRRP", format version (1 byte), the car model's
// fingerprint (4), payload length (4), payload, CRC-32 of the payload (4). A file of
// another version or fingerprint is refused before its payload is read; a short file, a
// wrong length or checksum, or a payload that does not parse is refused as damaged.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "progress/color.h"

enum class ReplayEvent : std::uint8_t {
    // The player's inputs.
    ShiftUp, ShiftDown, Pause, Resume, Restart,
    // The countdown: lights on (brakes), controls shown, READY (throttle), SET, the
    // false-start check, GO, the GO picture gone.
    Lights, Controls, Ready, Set, Check, Go, GoOff,
    // The player's finish: seen past the line, brakes on, the race scene left.
    FinishSeen, FinishBrake, Exit,
    // The opponent: revs in neutral, first gear after GO, brakes after its finish.
    OppRev, OppFirst, OppBrake,
    Count
};

struct ReplayCar {
    int carID = 0;
    Color color;
    int decal = 0;
    int spoiler = 0;
    bool blower = false;
    float power = 0.0f;
    bool operator==(const ReplayCar&) const = default;
};

struct ReplayMark {
    std::uint32_t step = 0;  // race steps run before the event
    ReplayEvent event = ReplayEvent::ShiftUp;
    bool operator==(const ReplayMark&) const = default;
};

struct ReplayTape {
    static constexpr std::uint8_t kVersion = 1;
    // What a race can be: a race ends within a few thousand steps (ten minutes of standing
    // on the line is 30000), with a few dozen events; a tape past either is refused.
    static constexpr std::uint32_t kMaxStep = 30000;
    static constexpr std::size_t kMaxMarks = 2048;
    static constexpr std::size_t kMaxItems = 39;  // every item of a car

    std::int64_t when = 0;            // seconds since 1970 when the race started
    std::string track;                // scene name
    std::uint64_t seed[2] = {0, 0};   // the game's random stream when the race started
    int racesWon = 0;                 // sets the opponent's strength
    ReplayCar player;                 // power and looks after the fitted items
    ReplayCar oponent;
    std::vector<std::string> items;   // itemIDs fitted to the player's car
    std::vector<ReplayMark> marks;    // in the order they happened

    bool operator==(const ReplayTape&) const = default;

    // Race step of the last GO, of the first event of `kind` (from `from` on), or -1.
    long find(ReplayEvent kind, std::size_t from = 0) const;
    long lastGo() const;
};

enum class ReplayRefusal {
    None, NotAReplay, OtherVersion, OtherFingerprint, Damaged, Unreadable,
    // A whole tape of this version whose race this game cannot have run (race/rerace.h).
    NotARaceTrack,     // the track is not one of the three race tracks
    ImpossibleCar,     // a car id or a look no car of the line-up can have
    ImpossibleItems,   // an item that is not this car's, or two of a kind that is fitted once
    PowerDisagrees,    // a stored power that is not what the car, its items and the line-up give
    CountdownOffRules, // a countdown whose stages are not the rules' steps apart, or no GO
    OffRules,          // an event where the race cannot have made it (the opponent's start, a brake)
    NeverFinishes,     // the player's car never reaches the line, or claims it before reaching it
    PressesTooClose,   // two presses closer together than the checker asked for
    TooLong,           // a step or a count past what a race can be
};

std::vector<std::uint8_t> encodeReplay(const ReplayTape& tape);
// Fills `out` only when the bytes are a whole replay of this version and car model.
ReplayRefusal decodeReplay(std::span<const std::uint8_t> bytes, ReplayTape& out);
// Why, in English, for the log.
std::string_view refusalText(ReplayRefusal r);

// FNV-1a over the car model's constant tables and a fixed run of the drivetrain: base
// powers, gear ratios, engine speed and torque, drag, and the gain of every part. A replay
// recorded with other constants would drive another race, so it is refused.
std::uint32_t carModelFingerprint();
