// The desktop host activity: the static methods the game calls by class path (game::kHostActivityClass),
// doing the platform's side for real: unpacking the resource archive (off the main thread, callback queued
// to it), the back key (quits cleanly unless in kiosk mode), and the rating and more-games pages (opened with
// the desktop's URL opener, http and https only). The simulator installs the same code in its recording form.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/common/HostSettings.h"

namespace host {

struct DesktopHostOptions {
    // The folder holding "settings.ini" and the archive it names; empty: where "settings.ini" is found along
    // the resource search paths.
    std::string resourceDir;
    // Kiosk mode (full screen for small children): the back key does not quit.
    bool kiosk = false;
    // The simulator's form: unpacking runs at once on the main thread (its callback comes on the next frame);
    // the back key and the outside pages are only recorded.
    bool recordOnly = false;
    // Ends the program cleanly (called on the main thread after the store has been saved).
    std::function<void()> quit;
    // Starts a program from an argument list (no shell); default posix_spawnp. Tests replace it.
    std::function<bool(const std::vector<std::string>& argv)> spawn;
};

// Registers the host methods with the game's bridge. Call once the resource search paths are set. An archive
// an earlier host read in place (its folder mounted on the search paths) is given back to the disk here.
void installDesktopHost(const DesktopHostOptions& options);
// Stops a running unpack (its half-made folder is dropped), waits for it, and removes the methods.
void uninstallDesktopHost();
// Kiosk mode can be switched while running.
void setKioskMode(bool on);
bool kioskMode();
// Waits until a running unpack has finished (tests, orderly exit).
void waitForUnpack();

// One call the game made into the host (the archive password shown as "***").
struct HostCall {
    double t;  // virtual seconds of the call
    std::string method, signature;
    std::vector<std::string> args;
};
// Calls since the last take.
std::vector<HostCall> takeHostLog();

// The app's folders on this desktop, each with a trailing '/' and made when missing (empty when there is no
// home to put it in): the data folder, for what only the player's playing makes (the store),
// $XDG_DATA_HOME/stitchloft/ else ~/.local/share/stitchloft/; and the cache folder, for what can be made
// again (the unpacked archive, the linked shader program), $XDG_CACHE_HOME/stitchloft/ else
// ~/.cache/stitchloft/.
std::string desktopDataDir();
std::string desktopCacheDir();

}  // namespace host
