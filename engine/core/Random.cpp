/*
 * Advances a 64-bit state by multiply and add and scrambles the old state into 32 bits, so equal
 * seeds give equal sequences.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

// PCG32 (permuted congruential generator): small, fast, and repeatable for a seed.
void RandomSource::seed_(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the state to run through its full period.
    inc_ = (seed << 1u) | 1u;
    next32();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    next32();
}

std::uint32_t RandomSource::next32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask keeps the shift below 32: with rot 0 it shifts by 0.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

std::uint64_t RandomSource::osSeed() {
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

RandomSource& random() {
    static RandomSource source(1);
    return source;
}

}  // namespace engine
