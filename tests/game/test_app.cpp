// Start-up: the device profile table, the first-run keys, and audio around background and foreground.
#include "game/bridge/AppSettings.h"
#include "game/app/DeviceProfile.h"
#include "test_app_fixture.h"

namespace {

struct ProfileCase {
    float w, h;
    game::Profile profile;
    float scaleY;
};

// Looking up 1024x768 gives Phone though 768x1024 gives Tablet, so orientation counts and each
// turned size needs a row of its own, as 2048x1536 has. 768.5x1024 shows that a near miss is not
// rounded to a listed size; it gets the same Phone at 0.75 as 1080x1920.
TEST(DeviceProfile, WindowSizesMatchExactlyInTableOrder) {
    const ProfileCase cases[] = {
        {768, 1024, game::Profile::Tablet, 1.0f},      {1536, 2048, game::Profile::Tablet, 1.0f},
        {2048, 1536, game::Profile::Tablet, 1.0f},     {2048, 2732, game::Profile::Tablet, 1.0f},
        {1668, 2388, game::Profile::Tablet, 1.0f},     {1620, 2160, game::Profile::Tablet, 1.0f},
        {1668, 2224, game::Profile::Tablet, 1.0f},     {2224, 1668, game::Profile::Tablet, 1.0f},
        {2388, 1668, game::Profile::Tablet, 1.0f},     {1125, 2436, game::Profile::TallPhone, 0.65f},
        {1242, 2688, game::Profile::TallPhone, 0.65f}, {828, 1792, game::Profile::TallPhone, 0.65f},
        {1024, 768, game::Profile::Phone, 0.75f},      {1080, 1920, game::Profile::Phone, 0.75f},
        {768.5f, 1024, game::Profile::Phone, 0.75f},   {2436, 1125, game::Profile::Phone, 0.75f},
    };
    for (const auto& c : cases) {
        auto r = game::profileForWindow(c.w, c.h);
        EXPECT_EQ(r.profile, c.profile) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(r.scaleY, c.scaleY) << c.w << "x" << c.h;
    }
}

TEST(AppSettings, ParsesKeyValueLinesAndSkipsComments) {
    // Two of the five lines survive: the # and ; lines and the one without an equals sign are
    // dropped. Blanks and the carriage return around "archive" and its value are trimmed, and only
    // the first equals sign splits, so the address keeps its "a=b".
    auto s = game::parseSettings("# c\n archive = A.zip \r\n;x=1\nbad line\nrate_page=https://x/?a=b\n");
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ(s["archive"], "A.zip");
    EXPECT_EQ(s["rate_page"], "https://x/?a=b");
}

TEST_F(ShellTest, LaunchSetsProfileFromWindowBeforeTheDesignResolution) {
    launch({1080, 1920});
    EXPECT_FLOAT_EQ(game::SCALE_Y, 0.75f);
    auto& d = engine::Director::instance();
    // The canvas is 768x1024 even though the window is 1080x1920; only the profile's scale tells
    // window shapes apart.
    EXPECT_EQ(d.getWinSize().width, 768);
    EXPECT_EQ(d.getWinSize().height, 1024);
    EXPECT_FALSE(d.isDisplayStats());
    EXPECT_DOUBLE_EQ(d.getAnimationInterval(), 1.0 / 60);
    // The unpacked archive is searched last.
    EXPECT_EQ(engine::Resources::instance().searchPaths().back(), dataDir + "Archive/");
    EXPECT_EQ(runningClass(), "Spash_Screen");
}

TEST_F(ShellTest, FirstLaunchWritesBothKeysAndSavesOnce) {
    launch();
    EXPECT_EQ(store.getIntegerForKey("ONE_TIME_LOAD_KEY"), 1);
    EXPECT_TRUE(store.getBoolForKey("IN_FLASH"));
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(game::ONE_TIME_LOAD, 1);
}

TEST_F(ShellTest, LaterLaunchLeavesKeysAndDoesNotSave) {
    // The store must be filled before launch, because start-up reads and writes the keys inside
    // that call.
    store.setIntegerForKey("ONE_TIME_LOAD_KEY", 1);
    store.setBoolForKey("IN_FLASH", true);
    launch();
    EXPECT_EQ(store.saves, 0);
    EXPECT_EQ(game::ONE_TIME_LOAD, 1);
    EXPECT_EQ(runningClass(), "Spash_Screen");
}

TEST_F(ShellTest, FlashKeyMissingAloneIsWrittenWithoutASave) {
    // With only IN_FLASH absent, the key is written but no save follows; the single save belongs
    // to the branch for a missing ONE_TIME_LOAD_KEY.
    store.setIntegerForKey("ONE_TIME_LOAD_KEY", 1);
    launch();
    EXPECT_TRUE(store.getBoolForKey("IN_FLASH"));
    EXPECT_EQ(store.saves, 0);
}

TEST_F(ShellTest, BackgroundAndForegroundTouchAudioOnlyWithSoundOn) {
    launch();
    for (int music : {1, 0}) {
        game::MUSIC = music;
        // Drops the calls recorded by launch or by the previous round, so that bg holds only what
        // going to the background caused.
        audio.take();
        app.applicationDidEnterBackground();
        EXPECT_FALSE(engine::Director::instance().isAnimating());
        auto bg = ops(audio.take());
        app.applicationWillEnterForeground();
        EXPECT_TRUE(engine::Director::instance().isAnimating());
        auto fg = ops(audio.take());
        if (music == 1) {
            EXPECT_EQ(bg, (std::vector<std::string>{"pauseMusic", "pauseAllEffects"}));
            EXPECT_EQ(fg, (std::vector<std::string>{"resumeMusic", "resumeAllEffects"}));
        } else {
            EXPECT_TRUE(bg.empty());
            EXPECT_TRUE(fg.empty());
        }
    }
}

}  // namespace
