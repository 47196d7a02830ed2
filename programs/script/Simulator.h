// The headless simulator as a library: options, the game on the headless platform, and the script.
// stitchloft-sim's main and the end-to-end tests use it.
#pragma once
#include <istream>
#include <ostream>
#include <string>

#include "programs/script/CommonOptions.h"

namespace programs {

// The shared options (seed 1 unless given; the data folder found beside the program unless given) and the
// window, --window WxH.
struct SimOptions : CommonOptions {
    SimOptions() { seed = 1; }
    int width = 768, height = 1024;
};

// Parses the command line; returns an error text or "".
std::string parseSimOptions(int argc, char** argv, SimOptions& o);
extern const char* const kSimUsage;
// What --help prints.
std::string simHelp();
// Runs the game headless under the script; returns the exit status.
int runSimulator(const SimOptions& o, std::istream& script, std::ostream& out);

}  // namespace programs
