#pragma once
// Seedable random streams. `Random` is the game stream (anything that can change a race's
// outcome); `CosmeticRandom` is a separate stream for looks only (flame flicker, camera
// tremble, idle needle), so drawing from it never shifts the game stream.
#include <cstdint>

namespace engine {

class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed = 1) { seed_(seed); }
    void seed(std::uint64_t s) { seed_(s); }
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    int range(int min, int maxExclusive);
    // Uniform real in [min, max], both ends possible.
    float range(float min, float max);
    std::uint64_t next();
    // The generator's state, for a record of where a stream stood.
    std::uint64_t stateWord(int i) const { return state_[i & 1]; }
    // A stream standing where a recorded one stood.
    static RandomStream fromState(std::uint64_t w0, std::uint64_t w1) {
        RandomStream r;
        r.state_[0] = w0;
        r.state_[1] = w1;
        return r;
    }

private:
    void seed_(std::uint64_t s);
    std::uint64_t state_[2]{};
};

class Random {
public:
    static void seed(std::uint64_t s);
    static int range(int min, int maxExclusive);
    static float range(float min, float max);
    static RandomStream& stream();
};

class CosmeticRandom {
public:
    static void seed(std::uint64_t s);
    static int range(int min, int maxExclusive);
    static float range(float min, float max);
    static RandomStream& stream();
};

}  // namespace engine
