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
#include "programs/script/DataFolder.h"

int main(int argc, char** argv) {
    // Picture pixels and the GL driver's texture storage are big blocks that come and go with the scenes:
    // keep them in their own mappings, which go back to the system when freed. (By default the C library
    // raises this limit after the first such free, and later textures then stay in the heap for good.)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    programs::DesktopOptions o;
    std::string err = programs::parseDesktopOptions(argc, argv, o);
    if (!err.empty()) {
        std::cerr << "stitchloft: " << err << "\n" << programs::kDesktopUsage;
        return 2;
    }
    if (o.help || o.version) {
        std::cout << (o.help ? programs::desktopHelp() : programs::versionText("stitchloft"));
        return 0;
    }
    o.resourceDir = programs::dataFolder(o.resourceDir, err);
    if (o.resourceDir.empty()) {
        std::cerr << "stitchloft: " << err << "\n";
        return 1;
    }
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
    if (!program.start(app, err)) {
        std::cerr << "stitchloft: " << err << "\n";
        return 1;
    }
    if (scripted) return program.runScript(script, std::cout);
    return program.play();
}
