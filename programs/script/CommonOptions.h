// The command-line options the desktop program and the simulator share: --seed N, --data DIR,
// --resources DIR, --script FILE, --help, --version, and sizes given as WIDTHxHEIGHT (--window, --device).
#pragma once
#include <cstdint>
#include <string>

namespace programs {

struct CommonOptions {
    bool seedSet = false;
    std::uint64_t seed = 0;
    std::string dataDir;
    std::string resourceDir;
    std::string scriptFile;
    bool help = false;     // --help: print the help and exit
    bool version = false;  // --version: print the version and exit
};

// The help lines of the shared options, for each program's --help.
extern const char* const kCommonHelp;
// What --version prints for `program`: its name and version, the copyright and the licence.
std::string versionText(const char* program);

// "WxH" with both in 1..16384 and nothing after.
bool parseSize(const std::string& v, int& w, int& h);
// If argv[i] is a size option, reads its value into w and h (moving i past it) and returns "", or an error
// text that shows `example` when the value is missing or bad.
std::string parseSizeOption(int argc, char** argv, int& i, int& w, int& h, const char* example);
// If argv[i] is --seed, --data, --resources, --script, --help or --version, takes it and its value (moving i
// past it) and returns true, with `error` set when the value is missing or bad; returns false for any other
// option.
bool parseCommonOption(int argc, char** argv, int& i, CommonOptions& o, std::string& error);

// What each program does with its parsed options before it starts: an option it could not read prints
// `parseError` and `usage` (exit status 2), --help prints `help` and --version the version (status 0), and
// the data folder is found into o.resourceDir (none: the reason, status 1). Returns -1 when the program
// goes on.
int settleCommonOptions(const char* program, const std::string& parseError, const char* usage,
                        std::string (*help)(), CommonOptions& o);

}  // namespace programs
