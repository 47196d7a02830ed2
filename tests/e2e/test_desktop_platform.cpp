// The desktop platform on its own, driven as a program drives it, with an engine-only app (no game, no
// host): the frame step, background and foreground, quitting the loop, the screenshot, and the incoming
// scene's pictures made ready during a fade.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/Png.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

// Drives a bare engine app through a 96 x 128 scripted platform and counts what each platform call
// causes. The app counts its background and foreground callbacks, the store counts its flushes,
// and the Director's frame number shows the steps taken. The platform is opened and its services
// handed to the Director before the app launches, because launching already runs a scene; frames
// follow once show has succeeded.
struct CountingApp : engine::Application {
    int background = 0, foreground = 0;
    bool applicationDidFinishLaunching() override {
        engine::Director::instance().runWithScene(engine::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { ++background; }
    void applicationWillEnterForeground() override { ++foreground; }
};

struct CountingStore : engine::MemoryStore {
    int flushes = 0;
    bool flush() override {
        ++flushes;
        return MemoryStore::flush();
    }
};

}  // namespace

// A small scripted window (96 x 128) with the engine reset onto its services and the app launched.
class DesktopPlatformTest : public ::testing::Test {
protected:
    DesktopPlatformTest() : plat(config()) {}
    static platform::DesktopPlatform::Config config() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // the first frame shown opens the audio device
        platform::DesktopPlatform::Config c;
        c.deviceWidth = 96;
        c.deviceHeight = 128;
        c.scripted = true;
        return c;
    }
    void launch(engine::KeyValueStore& store) {
        ASSERT_TRUE(plat.open(err)) << err;
        auto& d = engine::Director::instance();
        d.reset();
        plat.provideServices();
        d.setAudio(&plat.audio());
        d.setStore(&store);
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
    platform::DesktopPlatform plat;
    CountingApp app;
    std::string err;
};

TEST_F(DesktopPlatformTest, AProgramDrivesAnEngineAppThroughTheStepAndTheLoop) {
    CountingStore store;
    ASSERT_NO_FATAL_FAILURE(launch(store));
    auto& d = engine::Director::instance();
    std::string dir = platform::makeTempDir("stitchloft-platform-");
    ASSERT_TRUE(plat.show(app, store, dir + "gl-program.bin", err)) << err;

    auto before = d.frame();
    for (int i = 0; i < 3; ++i) {
        plat.pumpEvents(false);
        plat.frame(1.0f / 60);
    }
    EXPECT_EQ(d.frame() - before, 3u);

    plat.enterBackground();
    plat.enterBackground();  // once is enough
    EXPECT_TRUE(plat.inBackground());
    EXPECT_EQ(app.background, 1);
    EXPECT_EQ(store.flushes, 1);
    plat.enterForeground();
    EXPECT_EQ(app.foreground, 1);

    EXPECT_TRUE(plat.loopOnce(false));
    plat.quit();
    EXPECT_FALSE(plat.loopOnce(false));

    ASSERT_EQ(plat.screenshot(dir + "shot.png"), "");
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    ASSERT_EQ(platform::readPng(dir + "shot.png", w, h, px), "");
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 128);
    plat.shutdown();
    EXPECT_EQ(d.getRenderer(), nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(DesktopPlatformTest, AFadesFirstHalfMakesTheIncomingScenesSmallPicturesReadyOneACall) {
    std::string dir = platform::makeTempDir("stitchloft-platform-");
    auto picture = [&](const std::string& name, int w, int h) {
        ASSERT_EQ(platform::writePng(dir + name, w, h, std::vector<std::uint8_t>(w * h * 4, 200)), "");
    };
    picture("a.png", 8, 8);
    picture("b.png", 16, 8);
    picture("large.png", 400, 400);  // more than one call decodes ahead: left for its first draw
    auto& res = engine::Resources::instance();
    const auto paths = res.searchPaths();
    res.setSearchPaths({dir});
    engine::MemoryStore store;
    ASSERT_NO_FATAL_FAILURE(launch(store));
    auto& d = engine::Director::instance();
    ASSERT_TRUE(plat.show(app, store, "", err)) << err;
    plat.frame(1.0f / 60);
    EXPECT_FALSE(plat.warmOne());  // no fade

    engine::Scene* next = engine::Scene::create();
    for (const char* name : {"b.png", "a.png", "large.png"}) next->addChild(engine::Sprite::create(name));
    d.replaceScene(next, 1.0f);
    EXPECT_FALSE(plat.warmOne());  // the fade has shown no frame yet
    plat.frame(0.1f);
    const int before = plat.renderer().stats().pictures;
    EXPECT_TRUE(plat.warmOne());
    EXPECT_TRUE(plat.warmOne());
    EXPECT_FALSE(plat.warmOne());
    EXPECT_EQ(plat.renderer().stats().pictures, before + 2);
    plat.frame(0.5f);  // the incoming scene shown: the large one decoded at its draw
    EXPECT_EQ(plat.renderer().stats().pictures, 3);
    EXPECT_FALSE(plat.warmOne());

    plat.shutdown();
    res.setSearchPaths(paths);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
