// The simulator's script language: JSON shapes, bad lines reported with their number, the run going on.
#include <gtest/gtest.h>

#include <sstream>

#include "programs/script/Simulator.h"

namespace {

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
    auto out = run("frames 1\nnonsense 3\n\n# a comment\ntap 10 ten\nwait -1\nset NOPE 1\ngoto NoSuchScene\n"
                   "move 1 2\nstate\n");
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], R"({"error":"unknown command 'nonsense'","line":2})");
    EXPECT_NE(out[1].find(R"("line":5)"), std::string::npos);
    EXPECT_NE(out[2].find(R"("line":6)"), std::string::npos);
    EXPECT_NE(out[3].find("unknown game variable 'NOPE'"), std::string::npos);
    EXPECT_NE(out[4].find("unknown scene class 'NoSuchScene'"), std::string::npos);
    EXPECT_NE(out[5].find("no touch down"), std::string::npos);
    EXPECT_EQ(out[6].rfind(R"({"state":{"MUSIC":1,)", 0), 0u);
}

TEST(Script, DumpHasTheSceneClockAndTree) {
    auto out = run("frames 30\ndump\n");
    ASSERT_EQ(out.size(), 1u);
    const std::string& d = out[0];
    EXPECT_EQ(d.rfind(R"({"dump":{"scene":)", 0), 0u);
    EXPECT_NE(d.find(R"("t":0.5,"frame":30,)"), std::string::npos);
    for (const char* key : {"\"root\":{\"type\":\"Scene\"", "\"pos\":", "\"anchor\":", "\"size\":", "\"box\":",
                            "\"touchable\":", "\"actions\":", "\"children\":["})
        EXPECT_NE(d.find(key), std::string::npos) << key;
}

TEST(Script, SetWritesAGameVariableAndEndingMidTouchIsFine) {
    auto out = run("set MUSIC 0\nset SCALE_Y 0.75\ndown 100 100\nstate\n");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find(R"("MUSIC":0)"), std::string::npos);
    EXPECT_NE(out[0].find(R"("SCALE_Y":0.75)"), std::string::npos);
}

}  // namespace
