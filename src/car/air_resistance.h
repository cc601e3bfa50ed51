#pragma once
// Aerodynamic drag in the model units of the car's acceleration formula.

class AirResistance {
public:
    // 0.07 * (speedKMH / 10)^2: 7 at 100 km/h, 63 at 300 km/h.
    float GetAirResistanceN(float speedKMH) const;
};
