// The desktop program's command line.
#pragma once
#include <string>

#include "programs/script/CommonOptions.h"

namespace programs {

// With the shared --seed, --data (empty: the user's data directory for the app), --resources (empty: found
// beside the program), --script, --help and --version.
struct DesktopOptions : CommonOptions {
    int deviceWidth = 768, deviceHeight = 1024;  // the framebuffer the game draws into (--device WxH)
    int windowWidth = 0, windowHeight = 0;       // the real window (--window WxH); 0: as large as fits
    bool fullscreen = false;
    // Full screen that F11 does not leave; the back key does not quit, Ctrl+Shift+Escape does.
    bool kiosk = false;
    bool stats = false;
    // Every frame drawn whole, nothing skipped (the reference that drawing only what changed must match).
    bool fullRedraw = false;
    std::string frameLog;    // --frame-log FILE: one line a frame (FrameLog)
    bool frameHash = false;  // --frame-hash: with a hash of each frame's pixels
};

// Parses the command line; returns an error text or "".
std::string parseDesktopOptions(int argc, char** argv, DesktopOptions& o);
extern const char* const kDesktopUsage;
// What --help prints.
std::string desktopHelp();

}  // namespace programs
