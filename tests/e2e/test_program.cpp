// The desktop program as a family or CI runs it: offscreen, under a script, with screenshots.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// Waits for a child for at most `seconds` (a guard against a hang, not a measurement); -1 if it is still
// running then (it is killed).
int waitFor(pid_t pid, double seconds) {
    int status = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
         std::chrono::steady_clock::now() < end;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

TEST_F(ProgramTest, EndsCleanlyWithProgressSavedWhenTheDisplayGoesAway) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    // An X server of our own on a free display; it says which one on a pipe once it is ready.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t server = ::fork();
    if (server == 0) {
        ::close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char number[16] = {};
    ASSERT_GT(::read(ready[0], number, sizeof number - 1), 0) << "Xvfb did not start";
    ::close(ready[0]);
    const std::string display = ":" + std::string(number, std::strcspn(number, "\n"));

    const std::string data = dir_ + "data/", log = dir_ + "log.txt";
    const pid_t game = ::fork();
    if (game == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (!std::freopen(log.c_str(), "w", stderr)) ::_exit(126);
        const std::string program = std::string(STITCHLOFT_BINARY_DIR) + "/stitchloft";
        ::execl(program.c_str(), program.c_str(), "--data", data.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Playing once its shader program is kept (the window and GL are up); then the X server goes away.
    for (int i = 0; i < 1500 && !std::filesystem::exists(data + "gl-program.bin"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(std::filesystem::exists(data + "gl-program.bin"));
    ::kill(server, SIGTERM);
    waitFor(server, 30);
    const int status = waitFor(game, 60);
    std::ifstream logFile(log);
    std::string said((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("the connection to the display was lost; progress saved"), std::string::npos) << said;
    // The store holds what was set after the first save at launch: it was saved at the end.
    std::ifstream store(data + "store.txt");
    std::string saved((std::istreambuf_iterator<char>(store)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("b IN_FLASH 1"), std::string::npos) << saved;
}

}  // namespace
