#pragma once
// Base power of every car in the game's horsepower figures, by car id 0..10.

class CarPower {
public:
    // An id outside 0..10 logs "Car power not defined for car: <id>" and gives car 0's power.
    static float CarPowerHP(int carID);
};
