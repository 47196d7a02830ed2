// SDL_mixer audio on the dummy device: ids, stale stops, missing and broken files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/e2e/WavFile.h"

namespace {

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        dir_ = platform::makeTempDir("stitchloft-audio-");
        writeWav(dir_ + "loop.wav", 0.5);
        std::ofstream(dir_ + "broken.wav") << "RIFF nonsense";
        engine::Resources::instance().setSearchPaths({dir_});
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir_;
};

TEST_F(AudioTest, AStaleIdNeverStopsTheNewerSoundOnTheSameChannel) {
    platform::SdlAudio audio;
    ASSERT_TRUE(audio.hasDevice());
    unsigned first = audio.playEffect("loop.wav", true, 1, 0, 1);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(audio.idOnChannel(0), first);
    audio.stopEffect(first);
    unsigned second = audio.playEffect("loop.wav", true, 1, 0, 1);
    EXPECT_NE(second, first);
    EXPECT_EQ(audio.idOnChannel(0), second);  // the channel is reused, the id is not
    audio.stopEffect(first);
    EXPECT_EQ(audio.idOnChannel(0), second);
    EXPECT_EQ(audio.loopingEffects().size(), 1u);
    audio.stopEffect(second);
    EXPECT_TRUE(audio.loopingEffects().empty());
}

// Decoded effects are kept within a budget: the least recently played go first, never one that is playing,
// and an effect let go of plays again when asked.
TEST_F(AudioTest, DecodedEffectsStayWithinTheirBudgetAndPlayingOnesAreKept) {
    for (const char* f : {"a.wav", "b.wav", "c.wav", "d.wav"}) writeWav(dir_ + f, 0.5);
    std::size_t one = 0;  // the bytes of one of them, decoded
    {
        platform::SdlAudio probe;
        ASSERT_TRUE(probe.hasDevice());
        probe.stopEffect(probe.playEffect("a.wav", false, 1, 0, 1));
        one = probe.cachedEffectBytes();
    }
    ASSERT_GT(one, 0u);

    platform::SdlAudio audio(platform::SdlAudio::Start::Now, 2 * one);  // room for two
    unsigned looping = audio.playEffect("a.wav", true, 1, 0, 1);
    for (const char* f : {"b.wav", "c.wav", "d.wav"}) audio.stopEffect(audio.playEffect(f, false, 1, 0, 1));
    EXPECT_EQ(audio.cachedEffectBytes(), 2 * one);  // a (playing) and d (just played)
    EXPECT_EQ(audio.idOnChannel(0), looping) << "the playing effect was let go of";
    unsigned again = audio.playEffect("b.wav", false, 1, 0, 1);  // decoded anew
    bool playing = false;
    for (int ch = 0; ch < platform::SdlAudio::kChannels; ++ch) playing |= audio.idOnChannel(ch) == again;
    EXPECT_TRUE(playing);
    EXPECT_EQ(audio.cachedEffectBytes(), 2 * one);
}

TEST_F(AudioTest, MoreEffectsThanChannelsAndBadFilesStaySilentWithIdsAndOneLogLine) {
    static std::vector<std::string> lines;
    lines.clear();
    engine::setLogSink([](engine::LogLevel, const std::string& m) { lines.push_back(m); });
    {
        platform::SdlAudio audio;
        std::set<unsigned> ids;
        for (int i = 0; i < platform::SdlAudio::kChannels + 4; ++i)
            ids.insert(audio.playEffect("loop.wav", true, 1, 0, 1));
        for (int i = 0; i < 3; ++i) {
            ids.insert(audio.playEffect("missing.wav", false, 1, 0, 1));
            ids.insert(audio.playEffect("broken.wav", false, 1, 0, 1));
        }
        EXPECT_EQ(ids.size(), platform::SdlAudio::kChannels + 10u);
        EXPECT_EQ(ids.count(0), 0u);
        EXPECT_EQ(audio.loopingEffects().size(), static_cast<std::size_t>(platform::SdlAudio::kChannels));
        audio.playBackgroundMusic("missing.mp3", true);
        audio.setBackgroundMusicVolume(0.5f);
    }
    engine::setLogSink(nullptr);
    int missing = 0, broken = 0;
    for (auto& l : lines) {
        missing += l.find("missing.wav") != std::string::npos;
        broken += l.find("broken.wav") != std::string::npos;
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(broken, 1);
}

}  // namespace
