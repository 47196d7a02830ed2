// The web host: the host activity's static methods as a page does them. The resource archive's files come
// with the site, unpacked, in a folder on the resource search path, so there is nothing to unpack (the game
// is told nothing, as when the archive is already unpacked on a desktop); the back key never leaves the
// page; the rating and more-games pages open in a new tab, with no link back to this one.
#pragma once

namespace host {

// Registers the host methods with the game's bridge. Call once the resource search paths are set.
void installWebHost();

}  // namespace host
