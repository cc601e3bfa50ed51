#pragma once
// The engine and gearbox of one car: engine speed from wheels, throttle and gear, and the
// drive torque at the wheels. Pure single-precision arithmetic over constant tables; the
// car body calls GetRpmFlywheel and then GetTorque once per fixed step.

class CarTransmission {
public:
    // 8000 / (gear speed * 11.81) for gears 1..7 (above 7 uses 7); 0 below gear 1.
    float GetGearRatio(int gear) const;
};

class CarEngine {
public:
    CarTransmission ct;
    float rpmFlywheel = 0.0f;    // engine speed carried from step to step
    float torquePrivate = 13.0f; // last value of the torque curve

    // Engine speed the wheels imply: 8000 * speed / gear speed; 0 in neutral.
    float GetRpmFromWheel(float speed, int gear) const;
    // One engine-speed step; stores and returns the new engine speed (a negative gear with
    // the throttle open returns the old one unstored).
    float GetRpmFlywheel(float speed, bool gasON, int gear, float flywheel);
    // Torque curve times gear ratio; 0 with the throttle closed (curve not evaluated).
    float GetTorque(float rpm, bool gasON, int gear);

private:
    friend struct CarEngineTestAccess;
    // Engine torque from the 1000-rpm table, interpolated; 0 above 9000 rpm.
    float TorqueCurve(float rpm);
};
