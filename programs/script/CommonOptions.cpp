#include "programs/script/CommonOptions.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace programs {

bool parseSize(const std::string& v, int& w, int& h) {
    char tail = 0;
    return std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 16384 &&
           h <= 16384;
}

static bool value(int argc, char** argv, int& i, std::string& v) {
    if (i + 1 >= argc) return false;
    v = argv[++i];
    return true;
}

std::string parseSizeOption(int argc, char** argv, int& i, int& w, int& h, const char* example) {
    const std::string name = argv[i];
    std::string v;
    if (!value(argc, argv, i, v) || !parseSize(v, w, h)) return name + " needs WIDTHxHEIGHT, e.g. " + example;
    return "";
}

const char* const kCommonHelp =
    "  --seed N          seed the game's random choices, so a run can be repeated\n"
    "  --data DIR        one folder for everything the game writes (progress and caches)\n"
    "  --resources DIR   the game's data folder (default: ../share/stitchloft beside the program's\n"
    "                    folder when installed, resources/ beside it in the build tree)\n"
    "  --script FILE     run the script's commands (one a line) on the virtual clock\n"
    "  --help            show this help and exit\n"
    "  --version         show the version and exit\n";

std::string versionText(const char* program) {
    return std::string(program) + " " STITCHLOFT_VERSION
                                  "\n"
                                  "Copyright 2026 The Stitch Loft developers\n"
                                  "License GPL-3.0-or-later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
                                  "This is free software: you are free to change and redistribute it.\n"
                                  "There is NO WARRANTY, to the extent permitted by law.\n";
}

bool parseCommonOption(int argc, char** argv, int& i, CommonOptions& o, std::string& error) {
    const std::string a = argv[i];
    if (a == "--seed") {
        std::string v;
        if (!value(argc, argv, i, v)) {
            error = "--seed needs a number";
        } else {
            char* end = nullptr;
            o.seed = std::strtoull(v.c_str(), &end, 10);
            if (v.empty() || !end || *end)
                error = "--seed: bad number '" + v + "'";
            else
                o.seedSet = true;
        }
    } else if (a == "--data") {
        if (!value(argc, argv, i, o.dataDir)) error = "--data needs a directory";
    } else if (a == "--resources") {
        if (!value(argc, argv, i, o.resourceDir)) error = "--resources needs a directory";
    } else if (a == "--script") {
        if (!value(argc, argv, i, o.scriptFile))
            error = "--script needs a file";
        else if (std::error_code ec; std::filesystem::is_directory(o.scriptFile, ec))
            error = "--script: '" + o.scriptFile + "' is a folder, not a script file";
    } else if (a == "--help" || a == "-h") {
        o.help = true;
    } else if (a == "--version") {
        o.version = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace programs
