// Audio opened after the first frame: what the game asks before then begins when the device opens, with the
// ids it was given.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/resources/Resources.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

// A silent mono 16-bit WAV of a second.
void writeWav(const std::string& path) {
    const std::uint32_t rate = 22050, n = rate;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(n * 2);
    for (std::uint32_t i = 0; i < n; ++i) u16(0);
}

TEST(AudioStartedLater, EffectsAskedBeforeTheDeviceKeepTheirIdsAndStaleStopsStayHarmless) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string dir = platform::makeTempDir("stitchloft-audio-later-");
    writeWav(dir + "hum.wav");
    engine::Resources::instance().setSearchPaths({dir});
    {
        platform::SdlAudio audio(platform::SdlAudio::Start::Later);
        unsigned stopped = audio.playEffect("hum.wav", true, 1, 0, 1);
        unsigned kept = audio.playEffect("hum.wav", true, 1, 0, 1);
        audio.playEffect("missing.wav", true, 1, 0, 1);  // never begins, still counted until then
        audio.stopEffect(stopped);
        EXPECT_EQ(audio.loopingEffects().size(), 2u);
        EXPECT_EQ(audio.idOnChannel(0), 0u);  // nothing is playing before the device opens

        ASSERT_TRUE(audio.start());
        EXPECT_EQ(audio.idOnChannel(0), kept);
        EXPECT_EQ(audio.loopingEffects(), std::vector<std::string>{"hum.wav"});
        audio.stopEffect(stopped);  // stale: the kept sound plays on
        EXPECT_EQ(audio.idOnChannel(0), kept);
        unsigned next = audio.playEffect("hum.wav", false, 1, 0, 1);
        EXPECT_GT(next, kept);
        EXPECT_EQ(audio.idOnChannel(1), next);
        audio.stopEffect(kept);
        EXPECT_EQ(audio.idOnChannel(0), 0u);
        EXPECT_TRUE(audio.loopingEffects().empty());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
