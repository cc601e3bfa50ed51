#pragma once
// A small asset folder for the car's scene tests: car models with chosen children, the
// decal and tyre-mark materials, the tyre-smoke effect and a sound bank. The engine's
// resource roots point at it for the test's lifetime, so the tests do not depend on the
// generated game assets.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/testing/harness.h"

namespace car_test {

// Every child name the game looks for in a car model.
const std::vector<std::string>& allCarChildren();

class TestAssets {
public:
    TestAssets();
    ~TestAssets();
    const std::string& root() const { return root_; }

    // A model at the car's model path with every named child except `without`.
    void writeCarModel(int carID, const std::set<std::string>& without = {});
    // A sound bank with every event the game uses except `without`.
    void writeBank(const std::set<std::string>& without = {});
    void writeFile(const std::string& relative, const std::string& text);
    void removeFile(const std::string& relative);

private:
    std::string root_;
    std::vector<std::string> oldRoots_;
};

// The assets above plus a headless engine over them, with an empty world.
class CarWorld {
public:
    explicit CarWorld(std::uint64_t seed = 1);
    TestAssets assets;
    std::unique_ptr<engine::testing::Harness> harness;
    engine::World& world() { return harness->world(); }
    // A flat ground whose top is at y = `height`, for the downward ray casts.
    engine::GameObject* addGround(float height = 0.0f);
    // Live objects with this name.
    int countLive(const std::string& name) const;
    // Audio calls of one kind (and path, when given) since the last clear.
    int countAudio(engine::AudioCall::Kind kind, const std::string& path = {}) const;
};

}  // namespace car_test
