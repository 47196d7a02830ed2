/*
 * Turns the shared command-line arguments into a CommonOptions and decides whether a program may
 * go on. The parsing functions take argv with an index by reference and move it onto an option's
 * value when there is one, so the caller's own increment leads to the next option. Mistakes come
 * back as text and are not printed while parsing. settleCommonOptions runs after that, on the
 * filled options: it prints what is due, replaces resourceDir with the folder that was found, and
 * answers with an exit status or -1.
 */
#include "programs/script/CommonOptions.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "programs/script/DataFolder.h"

namespace programs {

// A whole decimal number from first to last, nothing before or after it (no sign, no spaces); false when it
// does not fit the type.
template <typename T>
static bool wholeNumber(const char* first, const char* last, T& out) {
    // The first character must be a digit because from_chars takes a minus sign for signed types.
    // A number followed by other text, such as "12a", parses as 12 but stops before last, so the
    // end comparison refuses it.
    if (first == last || *first < '0' || *first > '9') return false;
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last;
}

bool parseSize(const std::string& v, int& w, int& h) {
    const char* begin = v.data();
    const char* end = begin + v.size();
    const char* x = std::find(begin, end, 'x');
    int width = 0, height = 0;
    // The split is at the first 'x': "800x600" gives 800 and 600, while "800x600x2" leaves "600x2"
    // as the height, which is not a whole number.
    if (x == end || !wholeNumber(begin, x, width) || !wholeNumber(x + 1, end, height)) return false;
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    // Written after every check has passed, so a bad size leaves the caller's defaults as they
    // were.
    w = width;
    h = height;
    return true;
}

// Steps i onto the value and copies it; at the end of argv it returns false with i and v
// unchanged. The next argument is taken whatever it looks like, even another option.
static bool value(int argc, char** argv, int& i, std::string& v) {
    if (i + 1 >= argc) return false;
    v = argv[++i];
    return true;
}

std::string parseSizeOption(int argc, char** argv, int& i, int& w, int& h, const char* example) {
    // Copied first, since value() moves i and argv[i] would then be the value and not the option's
    // name.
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
    // The version macro is joined to its neighbours as adjacent string literals, so the build must
    // define it as a quoted string.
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
            // from_chars leaves the seed as it was on failure, and seedSet marks a seed that was
            // really given, so that "--seed 0" differs from no seed.
            if (!wholeNumber(v.data(), v.data() + v.size(), o.seed))
                error = "--seed: bad number '" + v + "'";
            else
                o.seedSet = true;
        }
    } else if (a == "--data" || a == "--resources") {
        // An empty name is an error, not the option left out (a shell variable that was not set).
        std::string& dir = a == "--data" ? o.dataDir : o.resourceDir;
        if (!value(argc, argv, i, dir) || dir.empty()) error = a + " needs a directory (an empty name is none)";
    } else if (a == "--script") {
        if (!value(argc, argv, i, o.scriptFile) || o.scriptFile.empty())
            error = "--script needs a file (an empty name is none)";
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

int settleCommonOptions(const char* program, const std::string& parseError, const char* usage,
                        std::string (*help)(), CommonOptions& o) {
    if (!parseError.empty()) {
        std::cerr << program << ": " << parseError << "\n" << usage;
        return 2;
    }
    // Answered before the data folder is looked for, so both work where there is none.
    if (o.help || o.version) {
        std::cout << (o.help ? help() : versionText(program));
        return 0;
    }
    std::string err;
    o.resourceDir = dataFolder(o.resourceDir, err);
    if (o.resourceDir.empty()) {
        std::cerr << program << ": " << err << "\n";
        return 1;
    }
    return -1;
}

}  // namespace programs
