// The game launched headless as the app starts it (search paths, writable folder, recording audio, memory
// store, the simulator's host), with helpers for frames, taps and keys. Pictures the shell needs that the
// built resources do not have yet are stood in for by header-only PNGs of known sizes, searched after the
// built resources.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Events.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameState.h"
#include "host/desktop/HostActivity.h"
#include "platform/headless/HeadlessPlatform.h"
#include "programs/script/HostCommands.h"

namespace shelltest {

// Standard reflected CRC-32, worked bit by bit. Subtracting the low bit from zero gives a mask of
// all ones or all zeros, so the polynomial is mixed in only when the bit shifted out was 1. The
// all-ones start and the final inversion are part of the checksum that PNG requires.
inline std::uint32_t crc32(const unsigned char* p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG signature and header chunk: enough for the engine to know the picture's size.
inline void writePngHeader(const std::string& path, int w, int h) {
    // Four bytes of chunk type and thirteen of data. The bytes not set below stay zero, which in
    // PNG means the standard compression and filter methods and no interlacing.
    unsigned char ihdr[17] = {'I', 'H', 'D', 'R'};
    // PNG stores its integers with the high byte first; writing byte by byte keeps that true
    // whatever the machine's own order. For 768 (0x300) the bytes are 0, 0, 3, 0.
    auto be = [](unsigned char* o, std::uint32_t v) {
        o[0] = v >> 24, o[1] = v >> 16, o[2] = v >> 8, o[3] = v;
    };
    be(ihdr + 4, w);
    be(ihdr + 8, h);
    // Eight bits per channel, colour type 6 (red, green, blue and alpha).
    ihdr[12] = 8, ihdr[13] = 6;
    // The 33 bytes are the signature (8), the length (4), type and data (17) and the checksum (4).
    // The length field says 13 because it counts the data alone, while the checksum covers the
    // type as well.
    unsigned char out[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    std::copy(ihdr, ihdr + 17, out + 12);
    be(out + 29, crc32(ihdr, 17));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out), sizeof out);
}

inline const std::string& standInDir() {
    // The initialiser of a local static runs once, so the files are written on the first call in a
    // process and later launches reuse the folder.
    static const std::string dir = [] {
        std::string d = STITCHLOFT_BINARY_DIR "/test-shell-pictures/";
        std::filesystem::create_directories(d);
        struct P {
            const char* name;
            int w, h;
        };
        const P pics[] = {
            {"SplashBg.png", 768, 1024},    {"MainBg1.png", 768, 1024},     {"Main_Title_1.png", 300, 100},
            {"Main_Title_2.png", 300, 100}, {"Main_Title_3.png", 300, 100}, {"BTN_Play.png", 200, 200},
            {"BTN_Sound_1.png", 100, 100},  {"BTN_Sound_2.png", 100, 100},  {"BTN_Star.png", 100, 100},
            {"BTN_More.png", 100, 100},     {"Popup_BG.png", 768, 1024},    {"PWD_Frame.png", 490, 300},
            {"Pwd_Btn_1.png", 80, 80},      {"Pwd_Btn_2.png", 80, 80},      {"Pwd_Btn_3.png", 80, 80},
            {"BTN_Back.png", 100, 100},     {"BTN_Next.png", 100, 100},     {"BTN_Home.png", 100, 100},
            {"Hint_Hand.png", 80, 100},     {"Play_BG_2.png", 768, 1024}};
        for (const P& p : pics) writePngHeader(d + p.name, p.w, p.h);
        std::ofstream(d + "settings.ini")
            << "archive_password=stand-in-secret\narchive=Missing.zip\n"
            << "rate_page=https://example.org/rate\nmore_games_page=https://example.org/more\n";
        return d;
    }();
    return dir;
}

inline std::vector<std::string>& logLines() {
    // Since the function is inline, every test source that includes this header shares this one
    // list; SetUp empties it.
    static std::vector<std::string> lines;
    return lines;
}
inline void captureLog(engine::LogLevel, const std::string& m) {
    logLines().push_back(m);
}

}  // namespace shelltest

class ShellTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        // SetUp stops short of launching, which leaves a test free to fill the store or change the
        // seed before it calls launch.
        engine::setLogSink(&shelltest::captureLog);
        shelltest::logLines().clear();
        game::resetGameState();
        dataDir = platform::makeTempDir("sl-shell-data-");
    }
    void TearDown() override {
        auto& d = engine::Director::instance();
        // The scene is dropped while audio and store are still attached. The director is then
        // given null for both, since they are members of this fixture and die with it.
        d.reset();
        d.setAudio(nullptr);
        d.setStore(nullptr);
        programs::uninstallSimulatorHost();
        std::error_code ec;
        // With the error code overload, a folder that can't be removed doesn't throw out of the
        // teardown.
        std::filesystem::remove_all(dataDir, ec);
        engine::setLogSink(nullptr);
    }

    // Launches the game as the platform does, in a window of `window` pixels.
    void launch(engine::Size window = {768, 1024}) {
        auto& d = engine::Director::instance();
        d.reset();
        // Seeded before the app starts, so the random draws made during start-up repeat from run
        // to run. Set `seed` before launch for another sequence.
        engine::random().seed_(seed);
        d.setView(std::make_unique<engine::View>("test", window));
        d.setAudio(&audio);
        d.setStore(&store);
        auto& res = engine::Resources::instance();
        res.setSearchPaths({STITCHLOFT_BINARY_DIR "/resources/", shelltest::standInDir()});
        res.setWritablePath(dataDir);
        programs::installSimulatorHost(dataDir);
        engine::SurfaceAttributes attrs;
        app.initSurfaceAttributes(attrs);
        // A fatal assertion leaves only this helper; the test body that called launch still goes
        // on.
        ASSERT_TRUE(app.applicationDidFinishLaunching());
    }
    void frames(int n) {
        // Each pass advances the game by a fixed sixtieth of a second, so timings don't depend on
        // how fast the machine runs.
        for (int i = 0; i < n; ++i) engine::Director::instance().mainLoop(kFrame);
    }
    // Rounds instead of truncating, so a product that lands just under a whole number doesn't lose
    // a frame; wait(0.6) runs 36.
    void wait(double seconds) { frames(static_cast<int>(std::lround(seconds * 60))); }
    // Runs frames until `seconds` of virtual time have passed since launch.
    void until(double seconds) {
        // The target is an absolute frame number, unlike the count in wait: until(7.05) stops at
        // frame 423, and a time already passed runs nothing.
        const auto target = static_cast<unsigned long long>(std::lround(seconds * 60));
        while (engine::Director::instance().frame() < target) frames(1);
    }
    engine::Scene* running() const { return engine::Director::instance().getRunningScene(); }
    std::string runningClass() const { return running() ? running()->sceneClass() : ""; }
    // A touch down and up at a canvas point, delivered on the next frame.
    void tap(engine::Vec2 p) {
        auto& d = engine::Director::instance();
        engine::Touch t;
        t.id = ++touchId;
        // All three points are equal, so the touch has no movement that could be taken for a drag.
        t.location = t.previous = t.start = p;
        t.locationInView = d.getView()->canvasToView(p);
        // The touch is copied into the closure because the closure runs from the queue. Both
        // events go out in the same call, so no frame passes between press and release.
        d.queueInput([t]() mutable {
            auto& ev = engine::Director::instance().getEventDispatcher();
            ev.touchBegan(t);
            ev.touchEnded(t);
        });
        frames(1);
    }
    void tapNode(const engine::Node* n) {
        // The box is in world coordinates, so the tap lands on the node's middle wherever its
        // parents have put it.
        const engine::Rect b = n->getWorldBoundingBox();
        tap({b.midX(), b.midY()});
    }
    // The files of the effects played in the calls.
    static std::vector<std::string> played(const std::vector<engine::RecordingAudio::Call>& calls) {
        std::vector<std::string> out;
        for (auto& c : calls)
            if (c.op == "playEffect") out.push_back(c.file);
        return out;
    }
    // Keeps the calls' order, so a test can check the sequence as well as the set.
    static std::vector<std::string> ops(const std::vector<engine::RecordingAudio::Call>& calls) {
        std::vector<std::string> out;
        for (auto& c : calls) out.push_back(c.op);
        return out;
    }

    engine::RecordingAudio audio;
    engine::MemoryStore store;
    game::AppDelegate app;
    std::string dataDir;
    std::uint64_t seed = 1;
    int touchId = 0;
};
