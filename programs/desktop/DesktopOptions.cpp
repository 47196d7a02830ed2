#include "programs/desktop/DesktopOptions.h"

namespace programs {

const char* const kDesktopUsage =
    "usage: stitchloft [--device WxH] [--window WxH] [--fullscreen] [--kiosk] [--stats] [--seed N] [--data "
    "DIR]\n"
    "                  [--resources DIR] [--script FILE]\n";

std::string parseDesktopOptions(int argc, char** argv, DesktopOptions& o) {
#ifdef STITCHLOFT_RESOURCE_DIR
    if (o.resourceDir.empty()) o.resourceDir = STITCHLOFT_RESOURCE_DIR;
#endif
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], err;
        if (parseCommonOption(argc, argv, i, o, err)) {  // --seed, --data, --resources, --script
        } else if (a == "--device") {
            err = parseSizeOption(argc, argv, i, o.deviceWidth, o.deviceHeight, "768x1024");
        } else if (a == "--window") {
            err = parseSizeOption(argc, argv, i, o.windowWidth, o.windowHeight, "600x800");
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--kiosk") {
            o.kiosk = o.fullscreen = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else {
            return "unknown option '" + a + "'";
        }
        if (!err.empty()) return err;
    }
    return "";
}

}  // namespace programs
