#pragma once
// A plain car built in code, used when a car's model file is missing or cannot be assembled,
// so the player still has a car to drive (and to finish the race with). It carries every
// child the assembly looks up, at the size and wheel placement of a typical car.
#include <memory>

namespace engine {
class Model;
}

// The same shared model on every call; cars get their own material copies when instantiated.
std::shared_ptr<engine::Model> standInCarModel();
