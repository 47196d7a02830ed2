// stitchloft-sim: the game with no window and a virtual clock, driven by a script of touches and time.
#include <fstream>
#include <iostream>

#include "programs/script/DataFolder.h"
#include "programs/script/Simulator.h"

int main(int argc, char** argv) {
    programs::SimOptions o;
    std::string err = programs::parseSimOptions(argc, argv, o);
    if (!err.empty()) {
        std::cerr << "stitchloft-sim: " << err << "\n" << programs::kSimUsage;
        return 2;
    }
    if (o.help || o.version) {
        std::cout << (o.help ? programs::simHelp() : programs::versionText("stitchloft-sim"));
        return 0;
    }
    o.resourceDir = programs::dataFolder(o.resourceDir, err);
    if (o.resourceDir.empty()) {
        std::cerr << "stitchloft-sim: " << err << "\n";
        return 1;
    }
    if (!o.scriptFile.empty()) {
        std::ifstream in(o.scriptFile);
        if (!in) {
            std::cerr << "stitchloft-sim: cannot read script '" << o.scriptFile << "'\n";
            return 2;
        }
        return programs::runSimulator(o, in, std::cout);
    }
    return programs::runSimulator(o, std::cin, std::cout);
}
