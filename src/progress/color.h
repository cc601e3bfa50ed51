#pragma once
// An RGBA colour with components 0..1: the paint of a colour item, a car's body colour and
// the paint palette.

struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr bool operator==(const Color&) const = default;
};
