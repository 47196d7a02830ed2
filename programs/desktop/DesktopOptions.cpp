/*
 * Turns the desktop program's arguments into a DesktopOptions and holds the usage and help texts.
 * parseDesktopOptions() walks the arguments once, offering each to the shared parser before its
 * own options, and stops at the first error. Options read before that error stay set, so the
 * struct counts only when the returned text is empty.
 */
#include "programs/desktop/DesktopOptions.h"

namespace programs {

// desktopHelp() opens with this text too, so a new option needs a place here and a line of
// explanation there.
const char* const kDesktopUsage =
    "usage: stitchloft [--device WxH] [--window WxH] [--fullscreen] [--kiosk] [--stats] [--seed N] [--data "
    "DIR]\n"
    "                  [--resources DIR] [--script FILE] [--full-redraw] [--frame-log FILE [--frame-hash]]\n"
    "                  [--help] [--version]\n";

std::string desktopHelp() {
    return std::string(kDesktopUsage) +
           "\n"
           "Stitch Loft, a tailoring game for children. Play with the mouse or a finger; Escape is the back "
           "key,\n"
           "F11 toggles full screen.\n"
           "\n"
           "  --fullscreen      start in full screen\n"
           "  --kiosk           full screen for small children: F11 does not leave it and the back key does\n"
           "                    not quit; Ctrl+Shift+Escape quits\n"
           "  --window WxH      the window's size in pixels (default: as large as fits the screen)\n"
           "  --device WxH      the framebuffer size the game sees (default 768x1024)\n"
           "  --stats           frame time, draw calls, fill and memory every second\n"
           "  --full-redraw     draw every frame whole (by default only what changed is drawn again)\n"
           "  --frame-log FILE  one line a frame: scene, CPU and wall time, screens drawn again and filled\n"
           "  --frame-hash      with --frame-log: a hash of each frame's pixels too\n" +
           kCommonHelp +
           "\n"
           "Progress is kept in $XDG_DATA_HOME/stitchloft (~/.local/share/stitchloft), caches in\n"
           "$XDG_CACHE_HOME/stitchloft (~/.cache/stitchloft), unless --data is given; a script without\n"
           "--data runs in a fresh temporary folder. With --script, \"screenshot FILE.png\" writes the\n"
           "frame; SDL_VIDEODRIVER=offscreen needs no display. See stitchloft(6).\n";
}

std::string parseDesktopOptions(int argc, char** argv, DesktopOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i], err;
        // Nothing is left to do here once the shared parser has taken the option; its error is
        // picked up below the chain.
        if (parseCommonOption(argc, argv, i, o, err)) {  // --seed, --data, --resources, --script, --help, ...
        } else if (a == "--device") {
            err = parseSizeOption(argc, argv, i, o.deviceWidth, o.deviceHeight, "768x1024");
        } else if (a == "--window") {
            err = parseSizeOption(argc, argv, i, o.windowWidth, o.windowHeight, "600x800");
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--kiosk") {
            // Kiosk mode brings full screen with it, and no option here turns that off again, so
            // their order does not matter.
            o.kiosk = o.fullscreen = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--full-redraw") {
            o.fullRedraw = true;
        } else if (a == "--frame-log") {
            // An empty frameLog is the default and stands for no log, so an empty name is refused
            // like a missing one. Whatever follows is taken as the name, even if it looks like an
            // option.
            if (i + 1 >= argc || !*argv[i + 1]) return "--frame-log needs a file name (an empty name is none)";
            o.frameLog = argv[++i];
        } else if (a == "--frame-hash") {
            o.frameHash = true;
        } else {
            return "unknown option '" + a + "'";
        }
        // One check serves the shared options and both sizes, which report through err.
        if (!err.empty()) return err;
    }
    return "";
}

}  // namespace programs
