// The pools behind nodes, actions, timers and listeners: objects come back in address order however they
// were freed, each size keeps to its own places, and an object freed on another thread is reused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/Pool.h"

using namespace engine;

namespace {

// (Other tests in the same process may have left free places of their own: only the order of this
// test's places is checked.)
TEST(PoolTest, ObjectsMadeAfterShuffledFreesComeBackInTheOrderFirstMade) {
    if (!pool::enabled()) GTEST_SKIP() << "sanitizer build: the ordinary heap";
    for (std::size_t size : {24u, 200u, 1000u}) {
        constexpr int kCount = 5000;  // several blocks
        std::vector<void*> made;
        for (int i = 0; i < kCount; ++i) {
            made.push_back(pool::allocate(size));
            std::memset(made.back(), 0xab, size);  // every byte is the object's own
        }
        const std::set<void*> mine(made.begin(), made.end());
        EXPECT_EQ(mine.size(), made.size()) << size;
        // Within a block, places are taken in address order.
        auto block = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) >> 16; };
        for (std::size_t i = 1; i < made.size(); ++i) {
            if (block(made[i]) == block(made[i - 1])) {
                EXPECT_LT(made[i - 1], made[i]) << size;
            }
        }
        std::vector<void*> shuffled = made;
        std::mt19937 rng(3);
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        for (void* p : shuffled) pool::deallocate(p, size);
        std::vector<void*> again, reused;
        while (reused.size() < made.size() && again.size() < 4 * made.size()) {
            again.push_back(pool::allocate(size));
            if (mine.count(again.back())) reused.push_back(again.back());
        }
        EXPECT_EQ(reused, made) << size;
        for (void* p : again) pool::deallocate(p, size);
    }
}

TEST(PoolTest, SizesBeyondThePoolsAndFreesFromOtherThreads) {
    void* big = pool::allocate(pool::kLargest + 1);
    std::memset(big, 1, pool::kLargest + 1);
    pool::deallocate(big, pool::kLargest + 1);
    pool::deallocate(nullptr, 16);
    std::vector<void*> made;
    for (int i = 0; i < 100; ++i) made.push_back(pool::allocate(48));
    std::thread([&made] {
        for (void* p : made) pool::deallocate(p, 48);
    }).join();
    // Handed back to this thread's pools: the same places are used again before any new ones.
    const std::set<void*> before(made.begin(), made.end());
    std::vector<void*> again;
    std::size_t reused = 0;
    while (reused < before.size() && again.size() < 5000) {
        again.push_back(pool::allocate(48));
        reused += before.count(again.back());
    }
    if (pool::enabled()) {
        EXPECT_EQ(reused, before.size());
    }
    for (void* p : again) pool::deallocate(p, 48);
}

}  // namespace
