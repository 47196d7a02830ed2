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
#include "tests/e2e/WavFile.h"

namespace {

TEST(AudioStartedLater, EffectsAskedBeforeTheDeviceKeepTheirIdsAndStaleStopsStayHarmless) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string dir = platform::makeTempDir("stitchloft-audio-later-");
    writeWav(dir + "hum.wav", 1.0, 0);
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
