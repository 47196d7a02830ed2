// stitchloft: the game in a real window. With --script FILE the simulator's script drives it on the
// virtual clock, with one more command, "screenshot FILE.png".
#include <malloc.h>

#include <fstream>
#include <iostream>
#include <utility>

#include "engine/core/Log.h"
#include "game/app/AppDelegate.h"
#include "game/app/GameState.h"
#include "programs/desktop/DesktopOptions.h"
#include "programs/desktop/DesktopProgram.h"
#include "programs/script/CommonOptions.h"

int main(int argc, char** argv) {
    // Picture pixels and the GL driver's texture storage are big blocks that come and go with the scenes:
    // keep them in their own mappings, which go back to the system when freed. (By default the C library
    // raises this limit after the first such free, and later textures then stay in the heap for good.)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    programs::DesktopOptions o;
    int settled = programs::settleCommonOptions("stitchloft", programs::parseDesktopOptions(argc, argv, o),
                                                programs::kDesktopUsage, programs::desktopHelp, o);
    if (settled >= 0) return settled;
    std::ifstream script;
    if (!o.scriptFile.empty()) {
        script.open(o.scriptFile);
        if (!script) {
            std::cerr << "stitchloft: cannot read script '" << o.scriptFile << "'\n";
            return 2;
        }
        engine::setLogQuiet(true);
    }
    game::resetGameState();
    game::AppDelegate app;
    const bool scripted = !o.scriptFile.empty();
    programs::DesktopProgram program(std::move(o));
    std::string err;
    if (!program.start(app, err)) {
        std::cerr << "stitchloft: " << err << "\n";
        return 1;
    }
    if (scripted) return program.runScript(script, std::cout);
    return program.play();
}
