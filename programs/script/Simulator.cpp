/*
 * Reads the simulator's command line and plays a script against the game with no window. The
 * options go into a SimOptions, from which runSimulator sets up the headless platform, launches
 * the game on it and hands the script to a ScriptRunner. The runner moves time forward only
 * through the platform's step function and reports the platform's recorded audio calls. The log
 * setting, the game state and the simulator host lie outside this function's locals, so each run
 * resets the game state first and uninstalls the host last.
 */
#include "programs/script/Simulator.h"

#include "engine/core/Log.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameState.h"
#include "platform/headless/HeadlessPlatform.h"
#include "programs/script/DataFolder.h"
#include "programs/script/HostCommands.h"
#include "programs/script/ScriptRunner.h"

namespace programs {

const char* const kSimUsage =
    "usage: stitchloft-sim [--seed N] [--window WxH] [--data DIR] [--resources DIR] [--script FILE] "
    "[--help]\n"
    "                      [--version]\n";

std::string simHelp() {
    return std::string(kSimUsage) +
           "\n"
           "Stitch Loft with no window on a virtual clock (exactly 1/60 s a frame), driven by commands, one "
           "a\n"
           "line, from standard input or --script FILE. Every line of output is one JSON object.\n"
           "\n"
           "  --window WxH      the window size the game sees (default 768x1024)\n" +
           kCommonHelp +
           "\n"
           "The seed is 1 unless given; the writable folder is a fresh temporary one unless --data is "
           "given.\n";
}

std::string parseSimOptions(int argc, char** argv, SimOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], err;
        if (parseCommonOption(argc, argv, i, o, err)) {  // --seed, --data, --resources, --script, --help, ...
        } else if (a == "--window") {
            err = parseSizeOption(argc, argv, i, o.width, o.height, "768x1024");
        } else {
            return "unknown option '" + a + "'";
        }
        // Both branches above leave their error text in err, so the first bad option ends the
        // parse and later words are not looked at.
        if (!err.empty()) return err;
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
    std::string unfound;
    // A folder given with --resources wins; the search from the program's own folder runs only
    // when none was given.
    if (po.resourceDir.empty()) po.resourceDir = findDataFolder("", programFolder(), unfound);
    platform::HeadlessPlatform plat(po);
    game::AppDelegate app;
    // The folder comes from the platform, not from the options: o.dataDir is empty when the
    // platform makes a temporary one.
    installSimulatorHost(plat.dataDir());
    plat.launch(app);
    ScriptRunner::Env env;
    // The lambda holds plat by reference, so the runner must not outlive this function's platform.
    env.stepFrames = [&plat](int n) { plat.step(n); };
    env.app = &app;
    env.audio = &plat.audio();
    ScriptRunner runner(out, env);
    addHostCommands(runner);
    runner.run(script);
    uninstallSimulatorHost();
    return 0;
}

}  // namespace programs
