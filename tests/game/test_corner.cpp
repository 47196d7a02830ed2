// The parent's corner: reached from the title only through the parental gate, its toggles flip the shared
// values and keep them in the store, and at launch a value comes from the store over the system-wide preset
// over its default.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/store/Store.h"
#include "game/app/ParentSettings.h"
#include "game/scenes/corner/Parent_Corner.h"
#include "game/scenes/front/HelloWorld.h"
#include "host/desktop/AppFolders.h"
#include "test_app_fixture.h"

namespace {

using engine::Vec2;

class CornerTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        launch();
    }
    // Builds a new title each time and makes it the running scene; the frame lets the change take
    // place. The returned layer belongs to that scene, so the pointer must not be used once
    // another has replaced it.
    game::HelloWorld* title() {
        engine::Scene* s = game::HelloWorld::scene();
        engine::Director::instance().replaceScene(s);
        frames(1);
        return static_cast<game::HelloWorld*>(s->getChildren()[0]);
    }
    // Presses in the order given and finds each key by its tag, so the test does not depend on
    // where a digit sits on the panel.
    void pressDigits(game::HelloWorld* t, std::vector<int> digits) {
        for (int d : digits)
            for (engine::Button* k : t->gateKeys())
                if (k->getTag() == d) tapNode(k);
    }
};

TEST_F(CornerTest, TheTopRightButtonOpensTheGateAndOnlyTheRightCodeLeadsIn) {
    game::HelloWorld* t = title();
    tap({688, 960});
    wait(0.5);
    ASSERT_NE(t->gatePanel(), nullptr);
    const engine::Rect panel = t->gatePanel()->getWorldBoundingBox();
    EXPECT_LE(panel.maxY(), 1024.0f) << "the panel opens off the top of the screen";
    // A wrong first digit closes the gate and the title stays.
    const std::vector<int> code(t->digitOrder().begin(), t->digitOrder().begin() + 3);
    // The code is the first three entries of digitOrder(), so the fourth serves as a wrong first
    // digit.
    pressDigits(t, {t->digitOrder()[3]});
    wait(1.5);
    EXPECT_EQ(runningClass(), "HelloWorld");
    EXPECT_EQ(t->gatePanel(), nullptr);

    tap({688, 960});
    wait(0.5);
    // The order is read again from the reopened gate rather than taken from the copy above, so the
    // test holds even if the digits were dealt anew.
    pressDigits(t, std::vector<int>(t->digitOrder().begin(), t->digitOrder().begin() + 3));
    wait(1.5);
    EXPECT_EQ(runningClass(), "Parent_Corner");
}

TEST_F(CornerTest, ATogglePicturesItsValueAndKeepsItInTheStore) {
    auto* s = game::Parent_Corner::scene();
    engine::Director::instance().replaceScene(s);
    frames(1);
    auto* corner = static_cast<game::Parent_Corner*>(s->getChildren()[0]);
    const auto& rows = game::Parent_Corner::toggles();
    // Buttons and rows are matched by index below, so their numbers must agree before the loop
    // starts.
    ASSERT_EQ(corner->toggleButtons().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::Button* b = corner->toggleButtons()[i];
        // Copied before the tap, because the tap changes the value behind the pointer. A value of
        // 1 shows the _1 picture; after the tap it is 0 and shows _2.
        const int before = *rows[i].value;
        EXPECT_EQ(b->getPicture(), std::string(rows[i].picture) + (before ? "_1.png" : "_2.png"));
        tapNode(b);
        wait(0.3);
        EXPECT_EQ(*rows[i].value, 1 - before) << rows[i].words;
        EXPECT_EQ(b->getPicture(), std::string(rows[i].picture) + (before ? "_2.png" : "_1.png"));
        const game::ParentSetting* kept = game::parentSettingFor(rows[i].value);
        ASSERT_NE(kept, nullptr);
        // The old value is passed as the fallback, so a key that was never written gives back the
        // old value and fails. With 1 before, the fallback is true and the store must answer
        // false.
        EXPECT_EQ(store.getBoolForKey(kept->storeKey, before == 1), before == 0) << rows[i].words;
    }
    EXPECT_GE(store.saves, 4);
    // Music off silences the tune at once; the title built again keeps it silent.
    EXPECT_EQ(game::TUNE_ON, 0);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.0f);
    // A newly built title is where the tune could start up again, so the volume is checked a
    // second time.
    title();
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.0f);
}

TEST(ParentSettings, StoreOverPresetOverDefault) {
    // The first row shows the defaults: assist off, the rest on. In the second, spaces and
    // capitals make no difference. In the third, the stored false beats the preset's on, while
    // voices, not stored, follows the preset. In the last, a line without an equals sign, an
    // unknown name and an unknown value are each passed over, and effects = 0 still counts.
    struct Case {
        const char* what;
        const char* preset;
        std::vector<std::pair<const char*, bool>> stored;
        int assist, effects, music, voices;
    } cases[] = {
        {"an older store and no preset", "", {}, 0, 1, 1, 1},
        {"a preset", "# school\nassist = on\nmusic=OFF\n", {}, 1, 1, 0, 1},
        {"the store over the preset", "assist = on\nvoices = no\n", {{"ASSIST_MODE_KEY", false}}, 0, 1, 1, 0},
        {"bad lines skipped, good ones kept", "assist on\ncolour = on\nvoices = maybe\neffects = 0\n", {},
         0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // A new store for each case, so that no stored key carries over into the next.
        engine::MemoryStore store;
        for (auto& [k, v] : c.stored) store.setBoolForKey(k, v);
        game::ASSIST_MODE = 7;  // whatever the last run left
        game::loadParentSettings(store, c.preset, "/etc/xdg/stitchloft/preset.conf");
        EXPECT_EQ(game::ASSIST_MODE, c.assist) << c.what;
        EXPECT_EQ(game::EFFECTS_ON, c.effects) << c.what;
        EXPECT_EQ(game::TUNE_ON, c.music) << c.what;
        EXPECT_EQ(game::VOICES_ON, c.voices) << c.what;
    }
    // These values are shared by the whole program, so the last row's would otherwise reach later
    // tests.
    game::resetGameState();
}

TEST_F(CornerTest, BadPresetLinesAreReportedWithTheirFileAndLine) {
    engine::MemoryStore s;
    // Old lines are dropped first, so that a report from an earlier load can't satisfy the search.
    shelltest::logLines().clear();
    game::loadParentSettings(s, "assist = on\nvoices = maybe\n", "/etc/xdg/stitchloft/preset.conf");
    bool named = false;
    // The bad line is the second of the text, hence the 2 after the path. The good line before it
    // must still take effect.
    for (const auto& l : shelltest::logLines())
        named = named || l.find("/etc/xdg/stitchloft/preset.conf:2:") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(game::ASSIST_MODE, 1);
}

TEST(SystemPreset, TheFirstConfigFolderWithAPresetWins) {
    namespace fs = std::filesystem;
    // The process number keeps test runs that go on side by side out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("sl-preset-" + std::to_string(::getpid()));
    // Only b and c are made. Folder a stays missing, to stand for a config folder without a
    // preset.
    fs::create_directories(root / "b" / "stitchloft");
    fs::create_directories(root / "c" / "stitchloft");
    // The unnamed stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(root / "b" / "stitchloft" / "preset.conf") << "assist = on\n";
    std::ofstream(root / "c" / "stitchloft" / "preset.conf") << "assist = off\n";
    const char* old = std::getenv("XDG_CONFIG_DIRS");
    // Copied because setenv may invalidate the text that getenv points to. Afterwards the pointer
    // only tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    struct Case {
        std::string dirs, text;
    } cases[] = {
        {(root / "a").string() + ":" + (root / "b").string() + ":" + (root / "c").string(), "assist = on\n"},
        {"relative/dir:" + (root / "c").string(), "assist = off\n"},
        {(root / "a").string(), ""},
    };
    for (const Case& c : cases) {
        ::setenv("XDG_CONFIG_DIRS", c.dirs.c_str(), 1);
        const host::PresetFile f = host::findSystemPreset();
        EXPECT_EQ(f.text, c.text) << c.dirs;
        // The path must be empty exactly when no preset was found, as in the last case, where only
        // the missing folder is listed.
        EXPECT_EQ(f.path.empty(), c.text.empty()) << c.dirs;
    }
    // A variable that was not set is removed again rather than left empty, so later tests see the
    // environment as it was.
    if (old)
        ::setenv("XDG_CONFIG_DIRS", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_DIRS");
    fs::remove_all(root);
}

}  // namespace
