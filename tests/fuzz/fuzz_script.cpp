// Fuzz target: script lines of any bytes, run against the game in the headless simulator (one game for
// the whole run, so inputs play on from where the ones before left it, as a long script would). Bad lines
// are refused with a message; nothing crashes, and no sanitizer speaks. Each input may run at most a few
// seconds of game time, so the fuzzer tries many. Since a failure may hang on any input before it, with
// STITCHLOFT_FUZZ_RECORD=DIR every input run is also written to DIR, numbered in order: giving the fuzzer
// those files in that order plays the same game again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameState.h"
#include "platform/headless/HeadlessPlatform.h"
#include "programs/script/HostCommands.h"
#include "programs/script/ScriptRunner.h"

namespace {

constexpr int kFramesPerInput = 600;

struct Game {
    Game() {
        engine::setLogQuiet(true);
        game::resetGameState();
        platform::HeadlessPlatform::Options o;
        o.resourceDir = STITCHLOFT_RESOURCES;
        plat = new platform::HeadlessPlatform(o);
        programs::installSimulatorHost(plat->dataDir());
        plat->launch(app);
        programs::ScriptRunner::Env env;
        env.stepFrames = [this](int n) {
            n = std::min(n, budget);
            budget -= n;
            if (n > 0) plat->step(n);
        };
        env.app = &app;
        env.audio = &plat->audio();
        runner = new programs::ScriptRunner(out, env);
        programs::addHostCommands(*runner);
    }
    platform::HeadlessPlatform* plat;  // kept to the end of the run, when only its data folder is removed
    game::AppDelegate app;
    std::ostringstream out;
    programs::ScriptRunner* runner;
    int budget = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game* g = [] {
        static Game* made = new Game;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made->plat->dataDir(), ec);
        });
        return made;
    }();
    static const char* record = std::getenv("STITCHLOFT_FUZZ_RECORD");
    if (record && *record) {
        static int count = 0;
        char name[16];
        std::snprintf(name, sizeof name, "/%08d", ++count);
        std::ofstream(record + std::string(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    g->budget = kFramesPerInput;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (int n = 1; std::getline(in, line) && g->budget > 0; ++n) {
        // A long drag or wait steps frame by frame past the budget: such lines are left out.
        auto words = programs::splitWords(line);
        double seconds = 0;
        if (!words.empty() && (words[0] == "wait" || words[0] == "drag") &&
            programs::ScriptRunner::number(words.back(), seconds) && seconds > 10)
            continue;
        g->runner->runLine(line, n);
    }
    g->out.str("");
    return 0;
}
