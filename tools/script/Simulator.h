// The headless simulator as a library: options, the game on the headless platform, and the script.
// stitchloft-sim's main and the end-to-end tests use it.
#pragma once
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace tools {

struct SimOptions {
    std::uint64_t seed = 1;
    int width = 768, height = 1024;
    std::string dataDir, resourceDir = STITCHLOFT_RESOURCE_DIR, scriptFile;
};

// Parses the command line; returns an error text or "".
std::string parseSimOptions(int argc, char** argv, SimOptions& o);
// Runs the game headless under the script; returns the exit status.
int runSimulator(const SimOptions& o, std::istream& script, std::ostream& out);

}  // namespace tools
