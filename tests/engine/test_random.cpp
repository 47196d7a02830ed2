// The random source: repeatable for a seed, and shuffles that give every order equally often.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"

namespace {

// Drives RandomSource and RecordingAudio directly, with no fixture, so each test builds its own
// objects and passes nothing on. The random tests use fixed seeds, which makes a failure
// repeatable. The audio tests play and stop effects, then read back what the recorder kept.
TEST(Random, SameSeedSameValuesAndFractionsBelowOne) {
    engine::RandomSource a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        auto x = a.next32();
        EXPECT_EQ(x, b.next32());
        // The |= does not short-circuit, so c draws on every turn even once a difference has been
        // seen.
        differs |= x != c.next32();
        double f = a.fraction();
        // The result is dropped, but b has to make the same calls as a to stay in step for the
        // next comparison.
        b.fraction();
        EXPECT_GE(f, 0.0);
        EXPECT_LT(f, 1.0);
    }
    EXPECT_TRUE(differs);
}

TEST(Random, ShuffleGivesEveryOrderEquallyOftenOverManySeeds) {
    std::map<std::vector<int>, int> seen;
    const int runs = 60000;
    for (int s = 0; s < runs; ++s) {
        engine::RandomSource r(static_cast<std::uint64_t>(s));
        std::vector<int> v{0, 1, 2};
        r.shuffle(v);
        ++seen[v];
    }
    ASSERT_EQ(seen.size(), 6u);
    // The mean is 60000 / 6 = 10000 and the tolerance 500, so each order must turn up 9500 to
    // 10500 times.
    for (auto& [order, n] : seen) EXPECT_NEAR(n, runs / 6, runs / 6 * 0.05);
}

TEST(Random, RangeCoversBothEnds) {
    engine::RandomSource r(7);
    std::map<int, int> hits;
    for (int i = 0; i < 11000; ++i) ++hits[r.range(10, 20)];
    EXPECT_EQ(hits.size(), 11u);
    EXPECT_EQ(hits.begin()->first, 10);
    EXPECT_EQ(hits.rbegin()->first, 20);
}

TEST(RecordingAudio, IdsAreNeverReusedSoAStaleIdStopsNothingNewer) {
    engine::RecordingAudio audio;
    unsigned a = audio.playEffect("Twizzer.mp3", true, 1, 0, 1);
    audio.stopEffect(a);
    unsigned b = audio.playEffect("Mask.mp3", true, 1, 0, 1);
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    audio.stopEffect(a);  // stale: the newer loop keeps playing
    EXPECT_EQ(audio.loopingEffects(), std::vector<std::string>{"Mask.mp3"});
}

TEST(RecordingAudio, KeepsOnlyTheNewestCallsNobodyTookSoALongGameDoesNotGrow) {
    engine::RecordingAudio audio;
    const std::size_t made = engine::RecordingAudio::kKeptCalls * 3 + 5;
    for (std::size_t i = 0; i < made; ++i) audio.stopEffect(audio.playEffect("Tap_" + std::to_string(i), true, 1, 0, 1));
    // Each turn records a play and a stop, so made * 2 calls compete for kKeptCalls places.
    EXPECT_EQ(audio.dropped(), made * 2 - engine::RecordingAudio::kKeptCalls);
    auto calls = audio.take();
    ASSERT_EQ(calls.size(), engine::RecordingAudio::kKeptCalls);
    EXPECT_EQ(calls.back().op, "stopEffect");
    EXPECT_EQ(calls.back().file, "Tap_" + std::to_string(made - 1));
    // Taking the calls also resets the dropped count.
    EXPECT_EQ(audio.dropped(), 0u);
    EXPECT_TRUE(audio.take().empty());
}

}  // namespace
