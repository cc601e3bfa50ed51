/*
 * Drag is a square, so a negative speed also gives positive drag.
 */
#include "car/air_resistance.h"

float AirResistance::GetAirResistanceN(float speedKMH) const {
    const float s = speedKMH / 10.0f;
    return 0.07f * (s * s);
}
