// Where a desktop keeps the user's pictures, the folder the game's photos go into.
#pragma once
#include <string>

namespace host {

// The desktop's Pictures folder, with a trailing '/': what `xdg-user-dir PICTURES` says (when it names a
// folder other than the home folder itself, which is its answer when none is set up), else
// $HOME/Pictures/; "" when there is no home. The program is run with a fixed argument list, no shell.
std::string desktopPicturesDir();

}  // namespace host
