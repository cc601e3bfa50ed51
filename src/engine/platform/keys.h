#pragma once
// The keys and pad buttons the game reads. Kept apart from the platform so the GUI layer can
// take navigation keys without knowing the device. Pad buttons are named by their place on
// the usual game-controller layout (A bottom, B right, X left, Y top).
#include <cstdint>

namespace engine {

enum class Key : std::uint8_t {
    Up, Down, W, S, Back, F11, F12,
    Left, Right, Tab, BackTab, Enter, Space,
    PadA, PadX, PadY, PadLeftShoulder, PadRightShoulder, PadStart,
    PadUp, PadDown, PadLeft, PadRight,
    F5,
    Count
};

using KeyMask = std::uint32_t;
static_assert(static_cast<int>(Key::Count) <= 32, "keys are kept as one bit each in a KeyMask");

constexpr KeyMask keyBit(Key k) { return KeyMask{1} << static_cast<unsigned>(k); }

}  // namespace engine
