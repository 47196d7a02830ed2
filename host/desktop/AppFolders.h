// Where the desktop game keeps its files: the data folder holds what only playing makes (the store); the
// cache folder what can always be made again (the unpacked archive, the linked shader program). A data
// folder that cannot be written is still read: the game plays on with what was saved there, saving nothing.
#pragma once
#include <string>

namespace host {

struct AppFolders {
    std::string data;   // with a trailing '/'; empty when there is none (no home folder)
    std::string cache;  // the same
    // Why progress cannot be saved in `data` ("the data folder ... cannot be written (reason)"), or "".
    std::string unwritable;
};

// With `dataOption` (--data DIR), DIR holds the store and the caches both, so a script or a test keeps all
// it makes in one place; without it, the desktop's data and cache folders (desktopDataDir,
// desktopCacheDir).
AppFolders chooseAppFolders(const std::string& dataOption);

// Removes from a data folder what earlier builds kept there and the cache folder holds now (the unpacked
// archive, the shader program); nothing when the two are one folder or the data folder cannot be written.
// The number of things removed.
int tidyDataFolder(const AppFolders& folders);

// Whether two spellings name one folder ("/x/./stitchloft/" and "/x/stitchloft", or a link to it).
bool sameFolder(const std::string& a, const std::string& b);

// Why nothing can be written in `dir` ("" when a file can be made, written and synced there).
std::string whyNotWritable(const std::string& dir);

}  // namespace host

namespace host {

// The system-wide preset of the parent's corner: "stitchloft/preset.conf" in the first folder of
// $XDG_CONFIG_DIRS (':'-separated absolute paths; unset or empty: /etc/xdg) that has one. Relative entries
// are ignored, as the XDG base directory rules say. Its text and path, or two empty strings when there is
// none; a file that cannot be read is logged and counts as none. Files larger than 64 KB are not read.
struct PresetFile {
    std::string text, path;
};
PresetFile findSystemPreset();

}  // namespace host
