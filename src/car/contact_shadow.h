#pragma once
// The soft shadow a car casts on the ground right under it: a flat quad with a blurred
// picture of the car's plan, sized to the body's footprint and laid just above the ground
// the car stands on. A child of the car, so it follows, turns and goes away with it.
#include <string_view>

namespace engine {
class GameObject;
}

class ContactShadow {
public:
    static constexpr std::string_view kObjectName = "CONTACT_SHADOW";
    // Adds the shadow under `car` (its origin on the ground) and returns it.
    static engine::GameObject* addUnder(engine::GameObject& car);
};
