// The desktop platform on its own, driven as a program drives it, with an engine-only app (no game, no
// host): the frame step, background and foreground, quitting the loop, and the screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "platform/desktop/DesktopPlatform.h"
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

TEST(DesktopPlatform, AProgramDrivesAnEngineAppThroughTheStepAndTheLoop) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // the first frame shown opens the audio device
    platform::DesktopPlatform::Config c;
    c.deviceWidth = 96;
    c.deviceHeight = 128;
    c.scripted = true;
    platform::DesktopPlatform plat(c);
    std::string err;
    ASSERT_TRUE(plat.open(err)) << err;
    CountingApp app;
    CountingStore store;
    auto& d = engine::Director::instance();
    // The Director is shared by the whole process, so it is reset before this platform's services
    // go in.
    d.reset();
    plat.provideServices();
    d.setAudio(&plat.audio());
    d.setStore(&store);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    std::string dir = platform::makeTempDir("stitchloft-platform-");
    ASSERT_TRUE(plat.show(app, store, dir + "gl-program.bin", err)) << err;

    // Only the difference is checked, so frames counted before this point do not matter.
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
    // Two calls, one flush: entering the background saves the store, and a repeat while there does
    // not save again.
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
    // The Director outlives the platform, so a renderer pointer left in it would dangle.
    EXPECT_EQ(d.getRenderer(), nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
