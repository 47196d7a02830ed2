// The random source: uniform 32-bit values. Integers by remainder, fractions by division by 2^32,
// lists shuffled uniformly (Fisher-Yates with the same reduction).
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = 1) { seed_(seed); }
    void seed_(std::uint64_t seed);
    std::uint32_t next32();
    // Uniform in [0, n) by remainder; n must be positive.
    int below(int n) { return static_cast<int>(next32() % static_cast<std::uint32_t>(n)); }
    // Uniform integer in [lo, hi], both included.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Uniform fraction in [0, 1).
    double fraction() { return next32() / 4294967296.0; }
    template <class T>
    void shuffle(std::vector<T>& v) {
        for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[below(i + 1)]);
    }
    // A seed taken from the operating system.
    static std::uint64_t osSeed();

private:
    std::uint64_t state_ = 0, inc_ = 0;
};

// The process-wide source the game draws from; seeded by the platform.
RandomSource& random();

}  // namespace engine
