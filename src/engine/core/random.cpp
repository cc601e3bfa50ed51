/*
 * Implements the generator and the two global streams behind the static classes. A seed is spread
 * over two state words, and every draw, integer or real, goes through next(), which advances that
 * stream alone. The same seed and the same order of calls therefore reproduce the same values.
 */
#include "engine/core/random.h"

namespace engine {

namespace {
// Advances x through the reference, so the two calls in seed_ yield different words from one seed.
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
RandomStream gameStream{12345};
RandomStream cosmeticStream{67890};
}  // namespace

void RandomStream::seed_(std::uint64_t s) {
    state_[0] = splitmix(s);
    state_[1] = splitmix(s);
}

// xoroshiro128+: small, fast and the same sequence on every platform.
std::uint64_t RandomStream::next() {
    const std::uint64_t s0 = state_[0];
    std::uint64_t s1 = state_[1];
    const std::uint64_t result = s0 + s1;
    s1 ^= s0;
    state_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    state_[1] = (s1 << 37) | (s1 >> 27);
    return result;
}

int RandomStream::range(int min, int maxExclusive) {
    // An empty range returns before next(), so it leaves the stream where it stood.
    if (maxExclusive <= min) return min;
    // Widened to 64 bits because the span of two ints can exceed an int. For range(5, 8) the span
    // is 3, the remainder is 0 to 2 and the result 5 to 7.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(next() % span));
}

float RandomStream::range(float min, float max) {
    // 24 random bits over [0, 1], both ends reachable.
    const float t = static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
    return min + (max - min) * t;
}

void Random::seed(std::uint64_t s) { gameStream.seed(s); }
int Random::range(int min, int maxExclusive) { return gameStream.range(min, maxExclusive); }
float Random::range(float min, float max) { return gameStream.range(min, max); }
RandomStream& Random::stream() { return gameStream; }

void CosmeticRandom::seed(std::uint64_t s) { cosmeticStream.seed(s); }
int CosmeticRandom::range(int min, int maxExclusive) { return cosmeticStream.range(min, maxExclusive); }
float CosmeticRandom::range(float min, float max) { return cosmeticStream.range(min, max); }
RandomStream& CosmeticRandom::stream() { return cosmeticStream; }

}  // namespace engine
