// The sounds and particle definitions the build makes: every catalogued file is in the resource folder, the
// MP3s carry the encoder's gapless header (so loops come round without a gap) and run for fitting lengths,
// and each particle definition reads with the engine's own loader, draws a picture that exists, and either
// ends and removes itself (bursts) or keeps running (tool particles).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "engine/scene/ParticleSystem.h"
#include "tests/engine/EngineFixture.h"

namespace fs = std::filesystem;

namespace {

// Checks built sounds and particle files against the catalogues in the source tree. catalogue()
// turns a text list into rows of fields, and the tests look up each row's file in the build's
// resource folder. Sounds go from readAll() to mp3Info(), which reads lengths from header bytes
// without decoding audio. Particle rows are parsed directly, then run in the fixture's scene,
// which each row must leave empty for the next.
const fs::path kResources = fs::path(STITCHLOFT_BINARY_DIR) / "resources";
const fs::path kAssets = fs::path(STITCHLOFT_SOURCE_DIR) / "assets";

// A file that can't be opened gives an empty string, so callers detect a missing file by testing
// for emptiness.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The '|'-separated, trimmed fields of each line of a catalogue, comments and blank lines left out.
std::vector<std::vector<std::string>> catalogue(const fs::path& file) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(readAll(file));
    for (std::string line; std::getline(in, line);) {
        auto trim = [](std::string s) {
            // On an all-blank string this erases everything; the next line's npos + 1 then wraps
            // to 0, which is valid on an empty string.
            s.erase(0, s.find_first_not_of(" \t\r"));
            s.erase(s.find_last_not_of(" \t\r") + 1);
            return s;
        };
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream fs_(line);
        // An empty field between two bars is kept, so "a||b" gives three fields, but "a|" gives
        // only one.
        for (std::string part; std::getline(fs_, part, '|');) f.push_back(trim(part));
        rows.push_back(f);
    }
    return rows;
}

// What the MP3's first frame (the encoder's info frame) says about the sound.
struct Mp3Info {
    // Set only after every field has been read; until then the other members may be unset.
    bool ok = false;
    int rate = 0;
    std::uint32_t frames = 0;
    int delay = -1, padding = -1;  // samples the decoder drops at the start and the end
    // An MPEG-1 layer III frame holds 1152 samples. With 100 frames, delay 576, padding 1104 and
    // rate 44100, this is 113520 / 44100, about 2.57 s.
    double seconds() const { return (frames * 1152.0 - delay - padding) / rate; }
};

Mp3Info mp3Info(const std::string& d) {
    Mp3Info info;
    std::size_t p = 0;
    if (d.compare(0, 3, "ID3") == 0 && d.size() > 10)  // skip a tag before the first frame
        p = 10 + ((d[6] & 0x7f) << 21 | (d[7] & 0x7f) << 14 | (d[8] & 0x7f) << 7 | (d[9] & 0x7f));
    if (p + 4 > d.size() || static_cast<unsigned char>(d[p]) != 0xff || (d[p + 1] & 0xfe) != 0xfa)
        return info;  // not an MPEG-1 layer III frame
    const int rates[] = {44100, 48000, 32000, 0};
    info.rate = rates[(d[p + 2] >> 2) & 3];
    std::size_t tag = d.find("Info", p), xing = d.find("Xing", p);
    // npos is the largest value, so the minimum is whichever marker was found, or npos if neither
    // was.
    tag = std::min(tag, xing);
    if (tag == std::string::npos || tag > p + 64 || info.rate == 0) return info;
    auto u8 = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d[i])); };
    std::uint32_t flags = u8(tag + 7);
    std::size_t q = tag + 8;
    if (!(flags & 1)) return info;
    info.frames = u8(q) << 24 | u8(q + 1) << 16 | u8(q + 2) << 8 | u8(q + 3);
    // Skips the frame count and whichever optional fields the flags announce; with all four flags
    // set that is 4 + 4 + 100 + 4 = 112 bytes.
    q += 4 + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    if (q + 24 > d.size() || d.compare(q, 4, "LAME") != 0) return info;
    // Delay and padding are 12 bits each, packed in three bytes: 0x24 0x04 0x50 gives 0x240 = 576
    // and 0x450 = 1104.
    info.delay = static_cast<int>(u8(q + 21) << 4 | u8(q + 22) >> 4);
    info.padding = static_cast<int>((u8(q + 22) & 0xf) << 8 | u8(q + 23));
    info.ok = true;
    return info;
}

}  // namespace

TEST(Sounds, EveryCataloguedSoundIsAGaplessMp3OfAFittingLength) {
    auto rows = catalogue(kAssets / "audio" / "sounds.txt");
    // Keeps a missing or emptied catalogue from passing with a loop that checks nothing.
    ASSERT_GE(rows.size(), 40u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0]);
        ASSERT_GE(r.size(), 3u);
        std::string data = readAll(kResources / r[0]);
        ASSERT_FALSE(data.empty()) << "missing from " << kResources;
        Mp3Info info = mp3Info(data);
        ASSERT_TRUE(info.ok) << "no MP3 info frame with the encoder's delay and padding";
        EXPECT_EQ(info.rate, 44100);
        const std::string& recipe = r[1];
        double s = info.seconds();
        if (recipe == "tap") {
            EXPECT_LT(s, 0.5);
        }
        if (recipe == "sparkle") {
            EXPECT_LT(s, 1.5);
        }
        if (recipe == "music") {
            EXPECT_GE(s, 30.0);
        }
        if (recipe == "loop") {
            EXPECT_GE(s, 0.5);
        }
        if (recipe == "voice" || recipe == "cheer") {
            EXPECT_GT(s, 0.3);
            EXPECT_LT(s, 6.0);
        }
    }
}

TEST(Sounds, TheTwoCustomerKindsAndTheirCheersSoundDifferent) {
    for (auto [a, b] : {std::pair{"Chat_S1.mp3", "Chat_S10.mp3"}, {"Vocal_B1.mp3", "Vocal_G1.mp3"}}) {
        std::string x = readAll(kResources / a), y = readAll(kResources / b);
        // Without this, one missing file would count as different from the other and pass.
        ASSERT_FALSE(x.empty() || y.empty()) << a << " " << b;
        EXPECT_NE(x, y) << a << " and " << b << " are the same recording";
    }
}

namespace {

class ParticleFiles : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Resources::instance().setSearchPaths({kResources.string()});
    }
};

}  // namespace

TEST_F(ParticleFiles, EachReadsDrawsAnExistingPictureAndEndsOrRunsAsItShould) {
    auto rows = catalogue(kAssets / "particles" / "particles.txt");
    int definitions = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.size() > 1 ? r[1] : "?");
        ASSERT_GE(r.size(), 2u);
        if (r[0] == "texture") {
            // Compares the eight-byte PNG signature; a missing file reads as empty and fails here
            // too.
            EXPECT_EQ(readAll(kResources / r[1]).substr(0, 8), "\x89PNG\r\n\x1a\n") << "not a PNG picture";
            continue;
        }
        ASSERT_EQ(r.size(), 4u);
        ++definitions;
        engine::ParticleDefinition def;
        std::string error;
        ASSERT_TRUE(engine::parseParticleDefinition(readAll(kResources / r[1]), def, error)) << error;
        EXPECT_EQ(def.textureFileName, r[2]);
        EXPECT_TRUE(fs::is_regular_file(kResources / def.textureFileName)) << def.textureFileName;
        EXPECT_GT(def.maxParticles, 0);

        engine::ParticleSystem* p = engine::ParticleSystem::create(r[1]);
        ASSERT_TRUE(p->isLoaded());
        scene->addChild(p);
        frames(30);
        EXPECT_GT(p->getParticleCount(), 0) << "shows nothing in its first half second";
        const bool burst = r[3] == "burst";
        EXPECT_EQ(def.autoRemoveOnFinish, burst);
        if (burst) {
            ASSERT_GT(def.duration, 0);
            // Waits out the emission plus the longest particle life at 60 frames a second, with 10
            // to spare: 0.5 + 1 + 0.25 s gives 115 frames. The burst should have removed itself by
            // then, so p is not used again.
            frames(static_cast<int>((def.duration + def.life + def.lifeVar) * 60) + 10);
            EXPECT_EQ(scene->getChildrenCount(), 0u) << "a burst is still on the scene after it has run";
        } else {
            EXPECT_EQ(def.duration, -1);
            frames(600);
            EXPECT_TRUE(p->isActive());
            EXPECT_GT(p->getParticleCount(), 0) << "a tool's particles stopped";
            // Endless particles must be taken off by hand, or a later burst's check for zero
            // children would fail.
            p->removeFromParent();
        }
    }
    EXPECT_GE(definitions, 8);
}
