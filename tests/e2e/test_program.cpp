// The desktop program as a family or CI runs it: offscreen, under a script, with screenshots.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/Png.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome runProgram(const std::string& args) {
    // The GL driver's allocations kept until exit are not the program's leaks (see sanitizer_options.cpp).
    std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                      std::string(STITCHLOFT_BINARY_DIR) + "/stitchloft " + args + " 2>/dev/null";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = platform::makeTempDir("stitchloft-run-"); }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string script(const std::string& text) {
        std::string path = dir_ + "script.txt";
        std::ofstream(path) << text;
        return path;
    }
    std::string dir_;
};

TEST_F(ProgramTest, RunsAScriptOffscreenTakesAScreenshotOfTheDeviceSizeAndExitsCleanly) {
    std::string shot = dir_ + "shot.png";
    Outcome r =
        runProgram("--device 384x512 --seed 3 --data " + dir_ + "data --script " +
                   script("frames 30\ntap 384 512\nwait 0.5\nscreenshot " + shot + "\nstate\nbogus 1\n"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("{\"state\":"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"error\":\"unknown command 'bogus'\",\"line\":6}"), std::string::npos) << r.out;
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    ASSERT_EQ(platform::readPng(shot, w, h, px), "");
    EXPECT_EQ(w, 384);
    EXPECT_EQ(h, 512);
    // closing saved the store in the data directory
    EXPECT_TRUE(std::filesystem::exists(dir_ + "data/store.txt"));
}

TEST_F(ProgramTest, BadInputIsReportedByNameAndNothingCrashes) {
    struct Case {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"--device 0x5", 2, ""},
        {"--frobnicate", 2, ""},
        {"--script " + dir_ + "missing.txt", 2, ""},
        {"--script " + script("screenshot\nscreenshot /nonexistent-dir/x.png\nframes 1\n"), 0,
         "'screenshot' takes a file name"},
    };
    for (auto& c : cases) {
        Outcome r = runProgram(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
    Outcome r = runProgram("--script " + script("screenshot /nonexistent-dir/x.png\n"));
    EXPECT_NE(r.out.find("cannot write '/nonexistent-dir/x.png'"), std::string::npos) << r.out;
}

}  // namespace
