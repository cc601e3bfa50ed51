#pragma once
// What the race overlay shows.
#include <cstdint>

enum class PlayerGUI : std::int32_t {
    controls = 0,        // gear buttons, gauge and read-out
    quit = 1,            // "QUIT?" dialog
    startedEarlier = 2,  // false-start message and restart button
    none = 3,            // nothing
    pause = 4,           // resume button
};
