// The desktop program's command line.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct DesktopOptions {
    int deviceWidth = 768, deviceHeight = 1024;  // the framebuffer the game draws into (--device WxH)
    int windowWidth = 0, windowHeight = 0;       // the real window (--window WxH); 0: as large as fits
    bool fullscreen = false;
    bool kiosk = false;  // full screen; the back key does not quit, Ctrl+Shift+Escape does
    bool stats = false;
    bool seedSet = false;
    std::uint64_t seed = 0;
    std::string dataDir;  // empty: the user's data directory for the app
    std::string resourceDir;
    std::string scriptFile;
};

// Parses the command line; returns an error text or "".
std::string parseDesktopOptions(int argc, char** argv, DesktopOptions& o);
extern const char* const kDesktopUsage;

}  // namespace platform
