// The command lines of the simulator and the desktop program: the options they share are read alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/desktop/DesktopOptions.h"
#include "programs/script/Simulator.h"

namespace {

// Calls a parser as main would: a program name goes in front of `args`, and argc counts it. `args`
// is taken by value because argv needs writable char pointers; they point into this copy, which
// lives until the parser has returned. No null pointer follows the last entry, so `p` must stop at
// argc.
template <class Options, class Parse>
std::string parse(std::vector<std::string> args, Options& o, Parse p) {
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (auto& a : args) argv.push_back(a.data());
    return p(static_cast<int>(argv.size()), argv.data(), o);
}

}  // namespace

TEST(Options, SharedOptionsAreReadAlikeByBoth) {
    // `--version` comes after `--help`, so finding both set below shows that neither parser stops
    // at `--help`.
    const std::vector<std::string> args{"--seed",      "42",      "--data",   "/tmp/d",
                                        "--resources", "/r",      "--script", "run.txt",
                                        "--window",    "600x800", "--help",   "--version"};
    programs::SimOptions s;
    ASSERT_EQ(parse(args, s, programs::parseSimOptions), "");
    programs::DesktopOptions d;
    ASSERT_EQ(parse(args, d, programs::parseDesktopOptions), "");
    // The casts give both pointers one type, which the braced list needs, so the same checks run
    // on the shared base of each.
    for (const programs::CommonOptions* c :
         {static_cast<programs::CommonOptions*>(&s), static_cast<programs::CommonOptions*>(&d)}) {
        EXPECT_EQ(c->seed, 42u);
        EXPECT_TRUE(c->seedSet);
        EXPECT_EQ(c->dataDir, "/tmp/d");
        EXPECT_EQ(c->resourceDir, "/r");
        EXPECT_EQ(c->scriptFile, "run.txt");
        EXPECT_TRUE(c->help);
        EXPECT_TRUE(c->version);
    }
    // The size is not in the shared base: 600x800 lands in differently named fields of each
    // program.
    EXPECT_EQ(s.width, 600);
    EXPECT_EQ(s.height, 800);
    EXPECT_EQ(d.windowWidth, 600);
    EXPECT_EQ(d.windowHeight, 800);
}

TEST(Options, EachProgramsHelpNamesEveryOptionItTakes) {
    const std::string desktop = programs::desktopHelp(), sim = programs::simHelp();
    for (const char* o : {"--seed", "--data", "--resources", "--script", "--help", "--version", "--window"}) {
        EXPECT_NE(desktop.find(o), std::string::npos) << o;
        EXPECT_NE(sim.find(o), std::string::npos) << o;
    }
    for (const char* o : {"--device", "--fullscreen", "--kiosk", "--stats"})
        EXPECT_NE(desktop.find(o), std::string::npos) << o;
    // rfind from position 0 matches only at the start of the text. The space after the name
    // matters: without it, the simulator's usage line would pass for the desktop's.
    EXPECT_EQ(desktop.rfind("usage: stitchloft ", 0), 0u);
    EXPECT_EQ(sim.rfind("usage: stitchloft-sim ", 0), 0u);
}

TEST(Options, SimulatorDefaultsToSeedOneAndItsDataFoundAtRunTime) {
    programs::SimOptions s;
    ASSERT_EQ(parse({}, s, programs::parseSimOptions), "");
    EXPECT_EQ(s.seed, 1u);
    EXPECT_EQ(s.resourceDir, "");
    EXPECT_EQ(s.width, 768);
    EXPECT_EQ(s.height, 1024);
}

TEST(Options, BadValuesNameTheOption) {
    // Numbers chosen at the edges: 18446744073709551616 is 2^64, one more than 64 bits hold, and
    // 4294968064 is 2^32 + 768, which cut to 32 bits would pass as a good width of 768. The minus
    // signs and the leading space are forms that the strtoul family would accept.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--seed"}, "--seed needs a number"},
        {{"--seed", ""}, "--seed: bad number ''"},
        {{"--seed", "12x"}, "--seed: bad number '12x'"},
        {{"--seed", "-1"}, "--seed: bad number '-1'"},
        {{"--seed", "18446744073709551616"}, "--seed: bad number '18446744073709551616'"},
        {{"--window", "600x"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "600x800x"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "0x800"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "20000x800"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "4294968064x1024"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", "768x-1024"}, "--window needs WIDTHxHEIGHT"},
        {{"--window", " 768x1024"}, "--window needs WIDTHxHEIGHT"},
        {{"--data"}, "--data needs a directory"},
        {{"--resources"}, "--resources needs a directory"},
        {{"--script"}, "--script needs a file"},
        {{"--data", ""}, "--data needs a directory (an empty name is none)"},
        {{"--resources", ""}, "--resources needs a directory (an empty name is none)"},
        {{"--script", ""}, "--script needs a file (an empty name is none)"},
        {{"--script", "/tmp"}, "--script: '/tmp' is a folder, not a script file"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        // Fresh options for each case, so nothing read in one carries into the next.
        programs::SimOptions s;
        programs::DesktopOptions d;
        // Only the start of the message is compared, so a parser may add more after it. A parser
        // that accepts the bad value returns "", which fails here.
        EXPECT_EQ(parse(c.args, s, programs::parseSimOptions).rfind(c.error, 0), 0u) << c.args[0];
        EXPECT_EQ(parse(c.args, d, programs::parseDesktopOptions).rfind(c.error, 0), 0u) << c.args[0];
    }
}
