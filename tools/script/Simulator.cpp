/*
 * Turns command-line options into a SimOptions and plays a script against the game on the headless
 * platform. Parsing stops at the first bad option, so the options before it are already stored.
 * The run resets the game state, launches the app and then hands the script stream to a runner
 * that steps frames through a callback. The script file name is just stored here; the run reads
 * the stream it is given.
 */
#include "tools/script/Simulator.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameState.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tools/script/HostCommands.h"
#include "tools/script/ScriptRunner.h"

namespace tools {

std::string parseSimOptions(int argc, char** argv, SimOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the value and moves i past it, so the loop does not read
        // it as an option.
        auto next = [&](std::string& v) -> bool {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--seed") {
            if (!next(v)) return "--seed needs a number";
            char* end = nullptr;
            o.seed = std::strtoull(v.c_str(), &end, 10);
            // Leftover characters make the number bad: "12a" stops at the a.
            if (!end || *end) return "--seed: bad number '" + v + "'";
        } else if (a == "--window") {
            if (!next(v) || std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 ||
                o.height <= 0)
                return "--window needs WIDTHxHEIGHT, e.g. 768x1024";
        } else if (a == "--data") {
            if (!next(o.dataDir)) return "--data needs a directory";
        } else if (a == "--resources") {
            if (!next(o.resourceDir)) return "--resources needs a directory";
        } else if (a == "--script") {
            if (!next(o.scriptFile)) return "--script needs a file";
        } else {
            return "unknown option '" + a + "'";
        }
    }
    return "";
}

int runSimulator(const SimOptions& o, std::istream& script, std::ostream& out) {
    engine::setLogQuiet(true);
    game::resetGameState();
    platform::HeadlessPlatform::Options po;
    po.window = {static_cast<float>(o.width), static_cast<float>(o.height)};
    po.seed = o.seed;
    po.dataDir = o.dataDir;
    po.resourceDir = o.resourceDir;
    platform::HeadlessPlatform plat(po);
    game::AppDelegate app;
    installSimulatorHost(plat.dataDir());
    plat.launch(app);
    // The runner's environment points into plat and app, so both are declared before it and
    // outlive it.
    ScriptRunner::Env env;
    env.stepFrames = [&plat](int n) { plat.step(n); };
    env.app = &app;
    env.audio = &plat.audio();
    ScriptRunner runner(out, env);
    addHostCommands(runner);
    runner.run(script);
    uninstallSimulatorHost();
    return 0;
}

}  // namespace tools
