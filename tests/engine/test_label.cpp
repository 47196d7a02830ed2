// Labels measured with the real font: their size is the laid-out text's, as the desktop draws it.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Label.h"
#include "platform/headless/TtfMeasurer.h"
#include "tests/engine/LogCapture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test gets its own directory with a good copy of the font and a file that only pretends to
// be one, and opens the good font again directly through SDL_ttf as `ref`. Expected sizes are
// therefore computed by the library at run time rather than written down as pixel numbers, which
// could change with the font file.
class LabelTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A regular (not bold) face, so bold shows in the metrics; the system font for the fallback cases.
        font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        // Skipping returns from SetUp here, yet TearDown still runs, which is why it checks `ref`
        // and `ttfStarted` before using them.
        if (!fs::exists(font)) GTEST_SKIP() << "no DejaVuSans.ttf";
        system = platform::fallbackFontPath();
        dir = fs::temp_directory_path() / ("label-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::copy_file(font, dir / "Round.ttf", fs::copy_options::overwrite_existing);
        std::ofstream((dir / "Broken.ttf").string()) << "not a font";
        Resources::instance().setSearchPaths({dir.string()});
        setTextMeasurer(&measurer);
        gLog.clear();
        resetLogOnce();
        setLogSink(&capture);
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();  // the measurer starts its own only at its first font
        // Set only after TTF_Init has succeeded, because TTF_Quit has to be paired with a
        // successful start.
        ttfStarted = true;
        ref = TTF_OpenFont(font.c_str(), 50);
        ASSERT_NE(ref, nullptr);
    }
    void TearDown() override {
        // The font has to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
        if (ref) TTF_CloseFont(ref);
        if (ttfStarted) TTF_Quit();
        setLogSink(nullptr);
        // The measurer is a member of this fixture, so the engine must let go of the pointer
        // before the fixture is destroyed.
        setTextMeasurer(nullptr);
        EngineTest::TearDown();
        fs::remove_all(dir);
    }
    // Measures one line in whatever style `ref` has at the moment, so setting a style on `ref`
    // changes what later calls return. Newlines are not laid out here; callers pass each line
    // separately.
    int width(const std::string& s) {
        int w = 0, h = 0;
        TTF_SizeUTF8(ref, s.c_str(), &w, &h);
        return w;
    }
    platform::TtfMeasurer measurer;
    std::string font, system;
    fs::path dir;
    TTF_Font* ref = nullptr;
    bool ttfStarted = false;
};

}  // namespace

TEST_F(LabelTest, SizeIsTheFontsLineWidthAndLineSkip) {
    Label* l = Label::createWithTTF("Collect the objects", "Round.ttf", 50);
    EXPECT_FLOAT_EQ(l->getContentSize().width, width("Collect the objects"));
    EXPECT_FLOAT_EQ(l->getContentSize().height, TTF_FontLineSkip(ref));
    l->setString("Press \t\n To Continue");
    // The tab counts as four spaces, so with the space before it the first line is "Press" and
    // five spaces. The space that opens the second line is kept as well, and the label is as wide
    // as the wider of the two.
    EXPECT_FLOAT_EQ(l->getContentSize().width, std::max(width("Press     "), width(" To Continue")));
    EXPECT_FLOAT_EQ(l->getContentSize().height, 2 * TTF_FontLineSkip(ref));
    EXPECT_TRUE(gLog.empty());
}

TEST_F(LabelTest, WrapsAtWordsWithinTheMaximumWidth) {
    const std::string text = "Collect the objects into the basket. \n & \n LET'S PLAY";
    Label* l = Label::createWithTTF(text, "Round.ttf", 50);
    l->setMaxLineWidth(400);
    TextCommand cmd;
    // The command repeats the label's text, font, size and limit, so the lines the measurer
    // returns can stand for those behind the label's own size.
    cmd.text = text;
    cmd.fontPath = (dir / "Round.ttf").string();
    cmd.fontSize = 50;
    cmd.maxLineWidth = 400;
    platform::TextLayout lay = measurer.layout(cmd);
    // The two newlines alone would give three lines, so a fourth proves that a wrap took place.
    ASSERT_GE(lay.lines.size(), 4u);  // the first sentence no longer fits on one line
    for (auto& line : lay.lines) {
        EXPECT_LE(line.width, 400) << line.text;
        EXPECT_EQ(line.width, width(line.text));
    }
    EXPECT_EQ(lay.lines.back().text, " LET'S PLAY");
    EXPECT_FLOAT_EQ(l->getContentSize().height, lay.lines.size() * TTF_FontLineSkip(ref));
    EXPECT_LE(l->getContentSize().width, 400);
    // Bold is wider; the outline adds its width on every side.
}

TEST_F(LabelTest, BoldUsesTheBoldMetricsAndTheOutlineAddsItsWidthAround) {
    const std::string text = "Collect the objects into the basket.";
    Label* l = Label::createWithTTF(text, "Round.ttf", 50);
    l->setBold(true);
    // `ref` takes the same style as the label, so from here on width() returns bold widths.
    TTF_SetFontStyle(ref, TTF_STYLE_BOLD);
    EXPECT_FLOAT_EQ(l->getContentSize().width, width(text));
    l->enableOutline({0, 0, 0, 255}, 3);
    // An outline of 3 adds 3 on the left and 3 on the right, hence 6; the height grows by the same
    // amount at top and bottom.
    EXPECT_FLOAT_EQ(l->getContentSize().width, width(text) + 6);
    EXPECT_FLOAT_EQ(l->getContentSize().height, TTF_FontLineSkip(ref) + 6);
}

TEST_F(LabelTest, MissingOrBrokenFontFallsBackToTheSystemFontLoggedOnce) {
    for (const char* name : {"Missing.ttf", "Broken.ttf"}) {
        SCOPED_TRACE(name);
        gLog.clear();
        // Two labels ask for the same bad font, but one log line is expected. The once-only memory
        // is reset in SetUp and not between the two names, so the second name must still get a
        // line of its own.
        Label* a = Label::createWithTTF("Hello", name, 50);
        Label* b = Label::createWithTTF("Hello", name, 50);
        TTF_Font* sys = TTF_OpenFont(system.c_str(), 50);
        ASSERT_NE(sys, nullptr);
        int w = 0, h = 0;
        TTF_SizeUTF8(sys, "Hello", &w, &h);
        TTF_CloseFont(sys);
        EXPECT_FLOAT_EQ(a->getContentSize().width, w);
        EXPECT_EQ(a->getContentSize(), b->getContentSize());
        ASSERT_EQ(gLog.size(), 1u);
        EXPECT_NE(gLog[0].find(name), std::string::npos);
    }
}
