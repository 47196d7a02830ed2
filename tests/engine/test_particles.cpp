// Particle systems: reading definitions (good, odd and broken), the simulation under a seed, and finishing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ParticleSystem.h"
#include "tests/engine/PictureFolderTest.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Puts `body` inside a single top-level dict, so a caller writes just its key and value pairs. The
// broken definitions that must lack this shape are spelled out by hand instead.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
}

// A short burst that the tests below share. It gives no emission rate, so the rate comes out as 40
// particles / 1 s of life = 40 per second, or about 20 over the 0.5 s of emission. The texture
// test swaps the picture's name in this text, so "spark.png" has to stay in it.
const std::string kBurst = plist(
    "<key>emitterType</key><real>0</real><key>duration</key><real>0.5</real>"
    "<key>maxParticles</key><integer>40</integer><key>particleLifespan</key><real>1</real>"
    "<key>particleLifespanVariance</key><real>0.2</real><key>speed</key><real>100</real>"
    "<key>speedVariance</key><real>20</real><key>angle</key><real>90</real><key>angleVariance</key><real>30</"
    "real>"
    "<key>gravityx</key><real>0</real><key>gravityy</key><real>-50</real>"
    "<key>startParticleSize</key><real>20</real><key>finishParticleSize</key><real>-1</real>"
    "<key>startColorAlpha</key><real>1</real><key>finishColorAlpha</key><real>0</real>"
    "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>"
    "<key>textureFileName</key><string>spark.png</string><key>autoRemoveOnFinish</key><true/>");

class ParticleTest : public PictureFolderTest {
  protected:
    ParticleTest() : PictureFolderTest("particles-") {}
    // The temporary stream closes at the end of the statement, so the text is wholly on disk
    // before a following create() reads it. Binary mode keeps the odd bytes of the broken files as
    // given.
    void file(const std::string& name, const std::string& text) {
        std::ofstream((dir / name).string(), std::ios::binary) << text;
    }
};

}  // namespace

TEST_F(ParticleTest, ReadsTheDefinition) {
    ParticleDefinition d;
    std::string err;
    ASSERT_TRUE(parseParticleDefinition(kBurst, d, err)) << err;
    EXPECT_EQ(d.maxParticles, 40);
    EXPECT_FLOAT_EQ(d.emissionRate, 40);  // none given: max particles / life
    EXPECT_FLOAT_EQ(d.gravity.y, -50);
    EXPECT_EQ(d.blend, BlendFunc::additive());
    EXPECT_EQ(d.textureFileName, "spark.png");
    EXPECT_TRUE(d.autoRemoveOnFinish);
}

TEST_F(ParticleTest, BurstEmitsDiesOutAndRemovesItself) {
    file("Burst.plist", kBurst);
    ParticleSystem* p = ParticleSystem::create("Burst.plist");
    ASSERT_TRUE(p->isLoaded());
    p->setPosition({384, 512});
    scene->addChild(p);
    // At 60 frames a second this is 0.25 s, in which 40 per second gives about 10 particles.
    frames(15);
    EXPECT_GT(p->getParticleCount(), 5);
    EXPECT_LE(p->getParticleCount(), 40);
    frames(30);
    EXPECT_FALSE(p->isActive());  // the 0.5 s of emission are over
    JsonWriter w;
    p->dump(w);
    EXPECT_NE(w.str().find("\"file\":\"Burst.plist\""), std::string::npos);
    // 105 frames in all make 1.75 s, just past the last possible death at 0.5 + 1.2 = 1.7 s. The
    // system has taken itself out by then, so `p` must not be used after this; the scene's child
    // count is checked instead.
    frames(60);  // every particle lives at most 1.2 s
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    file("Burst.plist", kBurst);
    auto run = [&] {
        // Seeded before the system is created, so both runs draw the same numbers from the start.
        engine::random().seed_(42);
        ParticleSystem* p = ParticleSystem::create("Burst.plist");
        scene->addChild(p);
        frames(20);
        std::vector<float> xs;
        for (auto& q : p->particles()) xs.push_back(q.pos.x + q.start.x);
        // After 20 frames the burst is still emitting. Left in the scene, it would go on drawing
        // from the shared generator during the second run and change that run's particles.
        p->removeFromParent();
        return xs;
    };
    auto a = run(), b = run();
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

// One particle goes from radius 100 to 0 in 2 s. The first frame emits it and 60 more make 1 s, so
// the radius should be 100 - 100 * 1/2 = 50. A frame moves it about 0.8 inwards, so the tolerance
// of 2 allows for roughly two frames. Taking the distance from the origin leaves the 90 degrees it
// has turned out of the result.
TEST_F(ParticleTest, RadialEmitterCirclesInwards) {
    ParticleDefinition d;
    d.emitterType = ParticleDefinition::Emitter::Radius;
    d.maxParticles = 1;
    d.emissionRate = 100;
    d.life = 2;
    d.maxRadius = 100;
    d.minRadius = 0;
    d.rotatePerSecond = 90;
    d.angle = 0;
    ParticleSystem* p = ParticleSystem::createWithDefinition(d);
    p->setPositionType(ParticleSystem::PositionType::Grouped);
    scene->addChild(p);
    frames(61);
    ASSERT_EQ(p->getParticleCount(), 1);
    const auto& q = p->particles()[0];
    float r = std::sqrt(q.pos.x * q.pos.x + q.pos.y * q.pos.y);
    EXPECT_NEAR(r, 50, 2);  // halfway through its life, halfway in
}

TEST_F(ParticleTest, MissingOrBrokenFilesGiveEmptySystemsLoggedOnceByName) {
    // Each text fails at a different point: nothing to read, no XML, XML that stops halfway, an
    // array where the dict belongs, and a sound dict without maxParticles.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"Empty.plist", ""},
        {"Garbage.plist", "\x01\x02not xml at all"},
        {"Cut.plist", kBurst.substr(0, kBurst.size() / 2)},
        {"NoDict.plist", "<plist version=\"1.0\"><array/></plist>"},
        {"NoMax.plist", plist("<key>duration</key><real>1</real>")},
    };
    for (auto& [name, text] : files) file(name, text);
    // This name is never written to the folder, so it covers the file that does not exist.
    std::vector<std::string> names{"Missing.plist"};
    for (auto& [name, text] : files) names.push_back(name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        gLog.clear();
        // Created twice because the failure may be logged only the first time a name is asked for.
        // The empty systems also stay in the scene and are stepped, which must add no line either.
        for (int i = 0; i < 2; ++i) {
            ParticleSystem* p = ParticleSystem::create(name);
            ASSERT_NE(p, nullptr);
            EXPECT_FALSE(p->isLoaded());
            scene->addChild(p);
        }
        frames(5);
        ASSERT_EQ(gLog.size(), 1u);
        EXPECT_NE(gLog[0].find(name), std::string::npos);
    }
}

// A definition names its picture by a bare file name, looked up like every other picture; a path (even to a
// picture that exists) is refused by name and the particles are not drawn.
TEST_F(ParticleTest, TexturesAreBareNamesAndPathsAreRefused) {
    fs::create_directories(dir / "sub");
    // A real copy of the picture, so a refusal cannot be put down to a missing file.
    const std::string outside = (dir / "sub" / "spark.png").string();
    fs::copy_file(STITCHLOFT_BINARY_DIR "/resources/dott_sprite.png", dir / "spark.png",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "spark.png", outside);
    Resources::instance().clearCache();  // earlier tests looked for a spark.png that was not there
    const std::string burst = kBurst;
    // The 9 is the length of "spark.png", so the whole name is replaced and the rest of the
    // definition stays the same.
    auto named = [&](const std::string& picture) {
        std::string text = burst;
        text.replace(text.find("spark.png"), 9, picture);
        return text;
    };
    // The "../" case leads back into the same folder, to the very picture the bare name finds, and
    // is still refused. A backslash counts as a path too, and so does "..", which has no separator
    // at all.
    const struct {
        const char* plist;
        std::string picture;
        bool drawn;
    } cases[] = {
        {"Bare.plist", "spark.png", true},
        {"Up.plist", "../" + dir.filename().string() + "/spark.png", false},
        {"Sub.plist", "sub/spark.png", false},
        {"Absolute.plist", outside, false},
        {"Back.plist", "sub\\spark.png", false},
        {"Dots.plist", "..", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plist);
        file(c.plist, named(c.picture));
        gLog.clear();
        ParticleSystem* p = ParticleSystem::create(c.plist);
        // A refused picture does not fail the definition: the system loads and runs, and just has
        // no valid texture to draw with.
        ASSERT_TRUE(p->isLoaded());
        scene->addChild(p);
        frames(2);
        EXPECT_EQ(p->getTexture() && p->getTexture()->valid, c.drawn);
        if (c.drawn) {
            EXPECT_TRUE(gLog.empty());
            continue;
        }
        ASSERT_EQ(gLog.size(), 1u);
        EXPECT_NE(gLog[0].find(std::string("\"") + c.plist + "\" names its picture by a path"),
                  std::string::npos)
            << gLog[0];
    }
}

// A life of -5 with a variance of 3 lies between -8 and -2, so it is negative whatever is drawn.
// The count of 1e12 does not fit a 32-bit integer, and the speed is not a number; the file must
// load all the same, with at most 20000 particles.
TEST_F(ParticleTest, OddValuesStayBounded) {
    // Huge counts and rates, negative life and sizes, a texture given only as embedded data.
    file("Odd.plist",
         plist("<key>maxParticles</key><real>1e12</real><key>emissionRate</key><real>1e30</real>"
               "<key>particleLifespan</key><real>-5</real><key>particleLifespanVariance</key><real>3</real>"
               "<key>startParticleSize</key><real>-10</real><key>speed</key><real>nan</real>"
               "<key>duration</key><real>-7</real><key>textureImageData</key><string>H4sI</string>"));
    ParticleSystem* p = ParticleSystem::create("Odd.plist");
    ASSERT_TRUE(p->isLoaded());
    scene->addChild(p);
    frames(3);
    EXPECT_LE(p->getParticleCount(), 20000);
    for (auto& q : p->particles()) {
        EXPECT_GE(q.size, 0);
        EXPECT_TRUE(std::isfinite(q.pos.x) && std::isfinite(q.pos.y));
    }
    // Embedded picture data is not an error that stops loading, but the log has to mention it, and
    // in its first line.
    ASSERT_FALSE(gLog.empty());
    EXPECT_NE(gLog[0].find("embedded"), std::string::npos);
}
