// stitchloft-sim: the game with no window and a virtual clock, driven by a script of touches and time.
#include <fstream>
#include <iostream>

#include "programs/script/Simulator.h"

int main(int argc, char** argv) {
    programs::SimOptions o;
    std::string err = programs::parseSimOptions(argc, argv, o);
    if (!err.empty()) {
        std::cerr << "stitchloft-sim: " << err << "\n"
                  << "usage: stitchloft-sim [--seed N] [--window WxH] [--data DIR] [--resources DIR] [--script FILE]\n";
        return 2;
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
