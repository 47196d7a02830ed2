// stitchloft-sim: the game with no window and a virtual clock, driven by a script of touches and time.
#include <fstream>
#include <iostream>

#include "programs/script/CommonOptions.h"
#include "programs/script/Simulator.h"

int main(int argc, char** argv) {
    programs::SimOptions o;
    int settled = programs::settleCommonOptions("stitchloft-sim", programs::parseSimOptions(argc, argv, o),
                                                programs::kSimUsage, programs::simHelp, o);
    if (settled >= 0) return settled;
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
