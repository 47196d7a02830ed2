// SDL_mixer audio on the dummy device: ids, stale stops, missing and broken files.
#include <SDL2/SDL_rwops.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "platform/desktop/Mp3.h"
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

// What the code run by `f` writes to standard error (the file descriptor, where C libraries print).
template <class F>
std::string stderrOf(F f) {
    std::fflush(stderr);
    char path[] = "/tmp/stitchloft-stderr-XXXXXX";
    const int fd = ::mkstemp(path);
    const int saved = ::dup(2);
    ::dup2(fd, 2);
    f();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(fd);
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    std::remove(path);
    return text.str();
}

// A damaged MP3 (bytes changed inside its frames, as a bad copy leaves it) plays what decodes, as an effect
// and as music, and a file that only claims to be an MP3 will not decode. The decoder's own notes never
// reach standard error; the game's log names each file at most once.
TEST_F(AudioTest, DamagedMp3sAreDecodedQuietlyAndNamedOnceInTheLog) {
    std::ifstream src(STITCHLOFT_BINARY_DIR "/resources/BG_S11.mp3", std::ios::binary);
    std::string mp3((std::istreambuf_iterator<char>(src)), std::istreambuf_iterator<char>());
    ASSERT_GT(mp3.size(), 100000u);
    std::mt19937 rnd(1);
    for (int i = 0; i < 400; ++i) mp3[200 + rnd() % (mp3.size() - 200)] = static_cast<char>(rnd());
    std::ofstream(dir_ + "damaged.mp3", std::ios::binary) << mp3;
    std::string junk(4000, '\0');
    for (char& c : junk) c = static_cast<char>(rnd());
    std::ofstream(dir_ + "noise.mp3", std::ios::binary) << junk;

    static std::vector<std::string> lines;
    lines.clear();
    engine::setLogSink([](engine::LogLevel, const std::string& m) { lines.push_back(m); });
    const std::string printed = stderrOf([] {
        platform::SdlAudio audio;
        ASSERT_TRUE(audio.hasDevice());
        for (int i = 0; i < 2; ++i) {
            audio.playEffect("damaged.mp3", false, 1, 0, 1);
            audio.playEffect("noise.mp3", false, 1, 0, 1);
        }
        audio.playBackgroundMusic("noise.mp3", true);
        audio.playBackgroundMusic("damaged.mp3", true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the music plays on the audio thread
        audio.stopBackgroundMusic();
    });
    engine::setLogSink(nullptr);
    EXPECT_EQ(printed, "");
    int damaged = 0, noise = 0;
    for (auto& l : lines) {
        damaged += l.find("\"damaged.mp3\"") != std::string::npos;
        if (l.find("\"noise.mp3\"") != std::string::npos) {
            ++noise;
            EXPECT_NE(l.find("will not decode"), std::string::npos) << l;
        }
        EXPECT_LT(l.size(), 300u) << l;
    }
    EXPECT_LE(damaged, 2);  // at most once as a sound and once as music
    EXPECT_EQ(noise, 2);    // once as a sound, once as music
}

// Whether two WAV images are the same sound: the same header and samples, each within 1 of the other (the
// decoder warms up again after a seek, which may round a sample the other way).
bool sameSound(const std::vector<std::uint8_t>& a, const std::uint8_t* b, std::size_t bBytes, bool header) {
    if (a.size() != bBytes) return false;
    const std::size_t from = header ? 44 : 0;
    if (header && !std::equal(a.begin(), a.begin() + 44, b)) return false;
    for (std::size_t i = from; i + 1 < a.size(); i += 2) {
        const int x = static_cast<std::int16_t>(a[i] | a[i + 1] << 8);
        const int y = static_cast<std::int16_t>(b[i] | b[i + 1] << 8);
        if (std::abs(x - y) > 1) return false;
    }
    return true;
}

// Music is streamed, decoded as it is read: the stream is the same WAV image as a whole decode, read in
// uneven pieces, after a seek into the middle and after the seek back to the start that a loop makes.
TEST(Mp3Stream, StreamsTheSameSamplesAsAWholeDecodeAndSeeks) {
    const std::string music = STITCHLOFT_BINARY_DIR "/resources/BG_S11.mp3";
    platform::DecodedMp3 whole;
    ASSERT_EQ(platform::decodeMp3(music, whole), "");
    EXPECT_EQ(whole.damage, "");
    std::string error;
    SDL_RWops* rw = platform::openMp3Stream(music, error);
    ASSERT_NE(rw, nullptr) << error;
    ASSERT_EQ(SDL_RWsize(rw), static_cast<Sint64>(whole.wav.size()));
    auto readFrom = [&](Sint64 at, std::size_t piece) {
        EXPECT_EQ(SDL_RWseek(rw, at, RW_SEEK_SET), at);
        std::vector<std::uint8_t> got;
        std::vector<std::uint8_t> buf(piece);
        for (std::size_t n; (n = SDL_RWread(rw, buf.data(), 1, piece)) > 0;)
            got.insert(got.end(), buf.data(), buf.data() + n);
        return got;
    };
    EXPECT_EQ(readFrom(0, 4093), whole.wav);  // straight through, it is exactly the whole decode
    const std::size_t middle = 44 + 2 * 300001;
    EXPECT_TRUE(sameSound(readFrom(static_cast<Sint64>(middle), 1000), whole.wav.data() + middle,
                          whole.wav.size() - middle, false));
    EXPECT_TRUE(sameSound(readFrom(0, 8192), whole.wav.data(), whole.wav.size(), true));
    SDL_RWclose(rw);

    std::ofstream("/tmp/stitchloft-not-an-mp3.mp3") << "ID3 but nothing else";
    EXPECT_EQ(platform::openMp3Stream("/tmp/stitchloft-not-an-mp3.mp3", error), nullptr);
    EXPECT_NE(error, "");
    std::remove("/tmp/stitchloft-not-an-mp3.mp3");
}

}  // namespace
