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
#include <set>
#include <string>
#include <thread>

#include "engine/store/FileStore.h"
#include "platform/desktop/Png.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

// The program's command line as run offscreen; `args` are shell words.
std::string programLine(const std::string& args, const char* program = "stitchloft") {
    // The GL driver's allocations kept until exit are not the program's leaks (see sanitizer_options.cpp).
    return "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
           std::string(STITCHLOFT_BINARY_DIR) + "/" + program + " " + args;
}

// Runs a shell command line; what it wrote on standard output and its exit status.
Outcome runShell(const std::string& cmd) {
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

Outcome runProgram(const std::string& args, const char* program = "stitchloft") {
    return runShell(programLine(args, program) + " 2>/dev/null");
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::set<std::string> namesIn(const std::string& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) out.insert(e.path().filename().string());
    return out;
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
        {"--resources " + dir_ + "nowhere --script " + script("frames 1\n"), 1, ""},
        {"--resources " + dir_ + " --script " + script("frames 1\n"), 1, ""},  // not a data folder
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

TEST_F(ProgramTest, WithNoDisplayThePlayedGameSaysSoAndEndsButAScriptOrANamedDriverPlaysOn) {
    int unused = 7000 + ::getpid() % 1000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(unused))) ++unused;
    const std::string data = dir_ + "data";
    const std::string game = std::string(STITCHLOFT_BINARY_DIR) + "/stitchloft --data " + data;
    const std::string plain = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy "
                              "ASAN_OPTIONS=detect_leaks=0 timeout 60 ";
    const struct {
        std::string display;
        std::string says;
    } cases[] = {
        {"-u DISPLAY", "stitchloft: no display: neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"DISPLAY=:" + std::to_string(unused),
         "stitchloft: no display: the X display \":" + std::to_string(unused) + "\" cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        Outcome r = runShell(plain + "env " + c.display + " " + game + " 2>&1");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_FALSE(std::filesystem::exists(data)) << "nothing is written";
    }
    // Scripted, or with the unseen driver asked for, it plays.
    const std::string run = script("frames 2\n");
    EXPECT_EQ(runShell(plain + "env -u DISPLAY " + game + " --script " + run + " 2>&1").status, 0);
    EXPECT_EQ(runShell(plain + "env -u DISPLAY SDL_VIDEODRIVER=offscreen timeout 5 " + game + " 2>&1").status,
              124)
        << "played until stopped";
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

// An X server of our own on a free display, which says which one on a pipe once it is ready: its number
// (":N"), or "" when it did not start.
std::string startXServer(pid_t& server) {
    int ready[2];
    if (::pipe(ready) != 0) return "";
    server = ::fork();
    if (server == 0) {
        ::close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // The server writes the number and the newline separately: the pipe stays open until the newline, or
    // the server dies on the second write.
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    return number.empty() ? "" : ":" + number;
}

// The game played (no script) in a window on `display`, its error output into `log`.
pid_t playOn(const std::string& display, const std::string& data, const std::string& log) {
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
    return game;
}

TEST_F(ProgramTest, EndsCleanlyWithProgressSavedWhenTheDisplayGoesAway) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    pid_t server = -1;
    const std::string display = startXServer(server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const std::string data = dir_ + "data/", log = dir_ + "log.txt";
    const pid_t game = playOn(display, data, log);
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

// The display lost at moments from the first connection to the window's first frames: the window being
// made ends the game with status 1, the game shown ends it with status 0, each with a line that says so;
// never a crash (the GL driver stops on a lost connection while the window is made) nor the windowing
// library's own ending.
TEST_F(ProgramTest, TheDisplayLostWhileTheWindowIsMadeEndsWithAMessageNeverACrash) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    const int tries = 16;
    for (int i = 0; i < tries; ++i) {
        const auto delay = std::chrono::milliseconds(20 + 180 * i / (tries - 1));
        SCOPED_TRACE("the display lost after " + std::to_string(delay.count()) + " ms");
        pid_t server = -1;
        const std::string display = startXServer(server);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        const std::string data = dir_ + "data" + std::to_string(i) + "/", log = dir_ + "log.txt";
        const pid_t game = playOn(display, data, log);
        std::this_thread::sleep_for(delay);
        ::kill(server, SIGTERM);
        waitFor(server, 30);
        const int status = waitFor(game, 60);
        const std::string said = slurp(log);
        ASSERT_TRUE(status != -1 && WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
        const int code = WEXITSTATUS(status);
        const bool shown = said.find("display was lost; progress saved") != std::string::npos;
        const bool making = said.find("display was lost while the window was being made") != std::string::npos ||
                            said.find("no video system") != std::string::npos;
        EXPECT_TRUE(code == 0 ? shown : code == 1 && making) << "exit " << code << "\n" << said;
        EXPECT_EQ(said.find("XIO"), std::string::npos) << said;
    }
}

TEST_F(ProgramTest, AReadOnlyOrFullDataFolderIsReadAndPlayedOnSavingNothingAndLeavingNothingInTmp) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    // Each set-up runs in a mount namespace of its own before the game, with $D the data folder.
    const std::pair<const char*, std::string> cases[] = {
        {"Read-only file system", "mount --bind -o ro \"$D\" \"$D\""},
        {"No space left on device",
         "cp -a \"$D\" \"$D.copy\" && mount -t tmpfs -o size=2m tmpfs \"$D\" && cp -a \"$D.copy/.\" \"$D/\" "
         "&& "
         "{ dd if=/dev/zero of=\"$D/fill\" bs=64k 2>/dev/null; true; }"},
    };
    const std::string play = script("frames 5\nstore\n");
    int n = 0;
    for (const auto& [reason, setUp] : cases) {
        SCOPED_TRACE(reason);
        const std::string data = dir_ + std::to_string(++n) + "data", tmp = dir_ + std::to_string(n) + "tmp/";
        std::filesystem::create_directories(tmp);
        // Played once where it could save: the archive unpacked, progress made.
        ASSERT_EQ(runProgram("--data " + data + " --script " + play).status, 0);
        {
            engine::FileStore progress(data + "/store.txt");
            progress.setIntegerForKey("TEST_PROGRESS", 7);
            ASSERT_TRUE(progress.flush());
        }
        const std::string err = dir_ + "err.txt";
        Outcome r = runShell("D='" + data + "' unshare -rm sh -c '" + setUp + " && exec env TMPDIR=" + tmp +
                             " " + programLine("--data \"$D\" --script " + play) + "' 2>" + err);
        const std::string said = slurp(err);
        EXPECT_EQ(r.status, 0) << said;
        EXPECT_NE(r.out.find("\"TEST_PROGRESS\":7"), std::string::npos)
            << "what was saved is read: " << r.out;
        const std::string message = "progress cannot be saved: the data folder " + data +
                                    "/ cannot be written (" + reason +
                                    "); the game plays on with what was saved there before";
        const auto at = said.find(message);
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find("progress", at + message.size()), std::string::npos) << "said once: " << said;
        EXPECT_EQ(said.find("going on with the resources"), std::string::npos)
            << "the archive was there: " << said;
        EXPECT_EQ(namesIn(tmp), std::set<std::string>{}) << "nothing is left in the temporary folder";
    }
    // A read-only folder where nothing was ever saved has nothing to play on with.
    const std::string fresh = dir_ + "fresh", err = dir_ + "err.txt";
    std::filesystem::create_directories(fresh);
    Outcome r = runShell("D='" + fresh + "' unshare -rm sh -c '" + cases[0].second + " && exec env " +
                         programLine("--data \"$D\" --script " + play) + "' 2>" + err);
    const std::string said = slurp(err);
    EXPECT_EQ(r.status, 0) << said;
    EXPECT_NE(said.find("progress cannot be saved: the data folder " + fresh + "/ cannot be written (" +
                        cases[0].first + "); nothing was saved there yet, so the game starts afresh"),
              std::string::npos)
        << said;
}

TEST_F(ProgramTest, AnArchiveThatCannotBeUnpackedIsReadInPlaceAndTheGamePlaysWhole) {
    if (std::system("unshare -rm true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    // The dress-up with its backdrop from the archive: once where it can be unpacked, once on a read-only
    // data folder where it never was.
    auto play = [this](const std::string& name) {
        const std::string path = dir_ + name + ".txt";
        std::ofstream(path) << "frames 5\ngoto DressUp\nwait 1.5\nscreenshot " << dir_ << name << ".png\n";
        return path;
    };
    const std::string data = dir_ + "readonly", err = dir_ + "err.txt";
    std::filesystem::create_directories(data);
    ASSERT_EQ(runProgram("--seed 2 --data " + dir_ + "writable --script " + play("unpacked")).status, 0);
    Outcome r = runShell("D='" + data + "' unshare -rm sh -c 'mount --bind -o ro \"$D\" \"$D\" && exec env " +
                         programLine("--seed 2 --data \"$D\" --script " + play("in-place")) + "' 2>" + err);
    const std::string said = slurp(err);
    ASSERT_EQ(r.status, 0) << said;
    const std::string inPlace = "files are read from the archive itself";
    const auto at = said.find(inPlace);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(inPlace, at + 1), std::string::npos) << "said once: " << said;
    EXPECT_EQ(said.find("not found"), std::string::npos) << said;
    EXPECT_EQ(namesIn(data), std::set<std::string>{});
    int w = 0, h = 0, w2 = 0, h2 = 0;
    std::vector<std::uint8_t> unpacked, read;
    ASSERT_EQ(platform::readPng(dir_ + "unpacked.png", w, h, unpacked), "");
    ASSERT_EQ(platform::readPng(dir_ + "in-place.png", w2, h2, read), "");
    EXPECT_TRUE(w == w2 && h == h2 && unpacked == read) << "the same picture either way";
}

TEST_F(ProgramTest, ProgressGoesInTheDataFolderCachesInTheCacheFolderWhichAnEarlierVersionsDataFolderLoses) {
    const std::string home = dir_ + "home/", data = home + "share/stitchloft/",
                      cache = home + "cache/stitchloft/";
    // An earlier version kept the unpacked archive and the shader program beside the store.
    ASSERT_EQ(runProgram("--data " + data + " --script " + script("frames 5\n")).status, 0);
    ASSERT_TRUE(std::filesystem::exists(data + "Archive/.stitchloft-archive"));
    ASSERT_TRUE(std::filesystem::exists(data + "gl-program.bin"));
    const pid_t game = ::fork();
    if (game == 0) {
        ::setenv("XDG_DATA_HOME", (home + "share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "cache").c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (!std::freopen("/dev/null", "w", stderr)) ::_exit(126);
        const std::string program = std::string(STITCHLOFT_BINARY_DIR) + "/stitchloft";
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Played in its window until the archive is unpacked and the shader program kept; then asked to end.
    auto ready = [&] {
        return std::filesystem::exists(cache + "Archive/.stitchloft-archive") &&
               std::filesystem::exists(cache + "gl-program.bin");
    };
    for (int i = 0; i < 1500 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(ready());
    ::kill(game, SIGTERM);
    const int status = waitFor(game, 60);
    ASSERT_TRUE(status != -1 && WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(namesIn(data), (std::set<std::string>{"store.txt", "store.txt.lock"}));
    EXPECT_NE(slurp(data + "store.txt").find("IN_FLASH"), std::string::npos);
    EXPECT_EQ(namesIn(cache), (std::set<std::string>{"Archive", "gl-program.bin"}));
}

TEST(Programs, HelpAndVersionPrintAndExitWithoutStarting) {
    for (const char* program : {"stitchloft", "stitchloft-sim"}) {
        Outcome help = runProgram("--help", program), version = runProgram("--version", program);
        EXPECT_EQ(help.status, 0) << program;
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + program + " ", 0), 0u) << help.out;
        EXPECT_EQ(version.status, 0) << program;
        EXPECT_EQ(version.out.rfind(std::string(program) + " 1.", 0), 0u) << version.out;
        EXPECT_NE(version.out.find("GPL-3.0-or-later"), std::string::npos) << version.out;
    }
}

}  // namespace
