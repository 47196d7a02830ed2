// The simulator's script language: JSON shapes, bad lines reported with their number, the run going on.
#include <gtest/gtest.h>

#include <sstream>

#include "programs/script/Simulator.h"

namespace {

// Feeds a whole script to the simulator from memory and returns its output split into lines. The
// exit code must be 0 even when the script holds bad lines. A refused line prints one JSON error,
// state and dump print one line each, and the other commands used here print nothing when they
// work. The tests therefore check the number of lines first, which shows that nothing else was
// reported, and then look at each line by its position.
std::vector<std::string> run(const std::string& script) {
    programs::SimOptions o;
    std::istringstream in(script);
    std::ostringstream out;
    EXPECT_EQ(programs::runSimulator(o, in, out), 0);
    std::vector<std::string> lines;
    std::istringstream split(out.str());
    for (std::string l; std::getline(split, l);) lines.push_back(l);
    return lines;
}

TEST(Script, BadLinesAreReportedWithTheirNumberAndTheRunGoesOn) {
    auto out =
        run("frames 1\nnonsense 3\n\n# a comment\ntap 10 ten\nwait -1\nset NOPE 1\ngoto NoSuchScene\n"
            "move 1 2\nstate\n");
    // Six bad lines and the state make seven; the good frames line, the blank line and the comment
    // print nothing.
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], R"({"error":"unknown command 'nonsense'","line":2})");
    // Blank lines and comments still count in the numbering: the tap is the fifth line of the
    // script.
    EXPECT_NE(out[1].find(R"("line":5)"), std::string::npos);
    EXPECT_NE(out[2].find(R"("line":6)"), std::string::npos);
    EXPECT_NE(out[3].find("unknown game variable 'NOPE'"), std::string::npos);
    EXPECT_NE(out[4].find("unknown scene class 'NoSuchScene'"), std::string::npos);
    // The move is well formed but has no down before it, so it is refused for the state of the
    // touch and not for its shape.
    EXPECT_NE(out[5].find("no touch down"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(out[6].rfind(R"({"state":{"MUSIC":1,)", 0), 0u);
}

TEST(Script, DumpHasTheSceneClockAndTree) {
    auto out = run("frames 30\ndump\n");
    ASSERT_EQ(out.size(), 1u);
    const std::string& d = out[0];
    EXPECT_EQ(d.rfind(R"({"dump":{"scene":)", 0), 0u);
    // At 60 frames a second, 30 frames put the clock at 0.5 s.
    EXPECT_NE(d.find(R"("t":0.5,"frame":30,)"), std::string::npos);
    for (const char* key : {"\"root\":{\"type\":\"Scene\"", "\"pos\":", "\"anchor\":", "\"size\":",
                            "\"box\":", "\"touchable\":", "\"actions\":", "\"children\":["})
        EXPECT_NE(d.find(key), std::string::npos) << key;
}

TEST(Script, SetWritesAGameVariableAndEndingMidTouchIsFine) {
    // The touch is never lifted; run() still expects the simulator to end with 0.
    auto out = run("set MUSIC 0\nset SCALE_Y 0.75\ndown 100 100\nstate\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find(R"("MUSIC":0)"), std::string::npos);
    EXPECT_NE(out[0].find(R"("SCALE_Y":0.75)"), std::string::npos);
}

// A value outside a variable's range is refused and leaves it as it was, so the scenes that index their
// palettes and tables with it are built and run as usual.
TEST(Script, SetRefusesValuesTheGameNeverGives) {
    // Most values lie just past an end of their range, such as 12 for 0 to 11. The others try a
    // fraction, numbers too large for an int, and words that a number parser may accept: nan and
    // inf.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"set STORE_RGB 12", "STORE_RGB takes whole values from 0 to 11, not 12 (unchanged)"},
        {"set STORE_RGB -1", "from 0 to 11, not -1"},
        {"set STORE_RGB 2.5", "whole values"},
        {"set RGB_TOP 1e9", "RGB_TOP takes whole values from 0 to 11"},
        {"set RGB_BTM -2147483649", "RGB_BTM takes whole values from 0 to 11"},
        {"set RILL_CLR 8", "RILL_CLR takes whole values from 0 to 7"},
        {"set STORE_WEAR 20", "STORE_WEAR takes whole values from 1 to 19"},
        {"set STORE_FACE 0", "STORE_FACE takes whole values from 1 to 6"},
        {"set SCALE_Y 3", "SCALE_Y takes values from 0.65 to 1, not 3"},
        {"set VocalSound -1", "VocalSound takes whole values from 0 to 4294967295"},
        {"set STORE_RGB nan", "bad number 'nan'"},
        {"set STORE_RGB inf", "bad number 'inf'"},
    };
    // Valid values go in first, three of them at an end of their range, so the state printed later
    // can show that the refused ones changed nothing.
    std::string script = "set STORE_RGB 11\nset RILL_CLR 7\nset RGB_TOP 5\nset RGB_BTM 0\n";
    for (const auto& c : cases) script += std::string(c.line) + "\n";
    script += "state\n";
    for (const char* scene : {"Cloth_Cutting", "Machine_Set", "Machine_Screen", "DressUp", "Dress_Size"})
        script += std::string("goto ") + scene + "\nframes 30\n";
    auto out = run(script + "dump\n");
    // One error for each case, then the state and the dump; the valid sets, gotos and frames add
    // no lines.
    ASSERT_EQ(out.size(), std::size(cases) + 2);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NE(out[i].find(cases[i].error), std::string::npos) << cases[i].line << " gave " << out[i];
    const std::string& state = out[std::size(cases)];
    // The first four are the values set at the top of the script. The script never sets the last
    // three successfully, so they must still have their starting values.
    for (const char* kept : {R"("STORE_RGB":11,)", R"("RILL_CLR":7,)", R"("RGB_TOP":5,)", R"("RGB_BTM":0,)",
                             R"("STORE_WEAR":1,)", R"("STORE_FACE":1,)", R"("VocalSound":0,)"})
        EXPECT_NE(state.find(kept), std::string::npos) << kept << " in " << state;
    // The dump names the last scene of the list, so the run got through every goto.
    EXPECT_NE(out.back().find(R"("scene":"Dress_Size")"), std::string::npos);
}

// Counts and durations are read as numbers and bounded before they become frames: nothing that does not fit
// wraps to a small count, and nothing runs for ever.
TEST(Script, CountsAndDurationsAboveTheirBoundAreRefused) {
    // Several would become small if cut to 32 bits: 4294967396 is 2^32 + 100 and would run 100
    // frames, and 71582788.3 s at 60 frames a second is 2^32 + 2 and would run 2. Others only just
    // pass the hour: 216001 frames, or 3600.1 s, which is 216006.
    const char* refused[] = {"frames 4294967396", "frames 2147483648", "wait 71582788.3",
                             "drag 1 1 2 2 1e6",  "frames 216001",     "wait 3600.1",
                             "frames -1",         "wait -0.5",         "drag 1 1 2 2 -1",
                             "frames nan",        "wait inf",          "drag 1 1 2 2 -inf"};
    std::string script;
    for (const char* line : refused) script += std::string(line) + "\n";
    auto out = run(script + "frames 2.4\nwait 0.5\ndump\n");
    ASSERT_EQ(out.size(), std::size(refused) + 1);
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_NE(out[i].find(R"({"error":)"), std::string::npos) << refused[i];
        EXPECT_NE(out[i].find(R"("line":)" + std::to_string(i + 1) + "}"), std::string::npos) << out[i];
    }
    EXPECT_NE(out[0].find("too long (at most 216000 frames, an hour)"), std::string::npos) << out[0];
    // The 2.4 counts as 2 frames and 0.5 s as 30, which makes 32; a refused line that had run even
    // one frame would show here.
    EXPECT_NE(out.back().find(R"("frame":32,)"), std::string::npos);  // only the last two lines ran
}

}  // namespace
