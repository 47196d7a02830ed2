/*
 * Turns the program's arguments into a DesktopOptions in one pass from left to right, stopping at
 * the first one it cannot take and returning the reason. Fields set before that point keep their
 * new values, so the options are only complete when the returned text is empty.
 */
#include "platform/desktop/DesktopOptions.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

const char* const kDesktopUsage =
    "usage: stitchloft [--device WxH] [--window WxH] [--fullscreen] [--kiosk] [--stats] [--seed N] [--data "
    "DIR]\n"
    "                  [--resources DIR] [--script FILE]\n";

// The extra %c catches leftovers: "768x1024" converts two fields and passes, "768x1024px" converts
// three and is refused.
static bool parseSize(const std::string& v, int& w, int& h) {
    char tail = 0;
    return std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 16384 &&
           h <= 16384;
}

std::string parseDesktopOptions(int argc, char** argv, DesktopOptions& o) {
#ifdef STITCHLOFT_RESOURCE_DIR
    // The built-in folder only fills an empty field, and before the loop, so --resources still
    // overrides it.
    if (o.resourceDir.empty()) o.resourceDir = STITCHLOFT_RESOURCE_DIR;
#endif
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` onto the value, so the loop does not read it again as an option.
        auto next = [&](std::string& v) -> bool {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--device") {
            if (!next(v) || !parseSize(v, o.deviceWidth, o.deviceHeight))
                return "--device needs WIDTHxHEIGHT, e.g. 768x1024";
        } else if (a == "--window") {
            if (!next(v) || !parseSize(v, o.windowWidth, o.windowHeight))
                return "--window needs WIDTHxHEIGHT, e.g. 600x800";
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--kiosk") {
            o.kiosk = o.fullscreen = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--seed") {
            if (!next(v)) return "--seed needs a number";
            char* end = nullptr;
            o.seed = std::strtoull(v.c_str(), &end, 10);
            // `end` stops at the first character that is no digit, so "12a" is refused.
            if (v.empty() || !end || *end) return "--seed: bad number '" + v + "'";
            o.seedSet = true;
        } else if (a == "--data") {
            if (!next(o.dataDir)) return "--data needs a directory";
        } else if (a == "--resources") {
            if (!next(o.resourceDir)) return "--resources needs a directory";
        } else if (a == "--script") {
            if (!next(o.scriptFile)) return "--script needs a file";
        } else {
            return "unknown option '" + a + "'";
        }
    }
    return "";
}

}  // namespace platform
