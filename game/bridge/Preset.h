// The system-wide preset of the parent's corner: a school or a family can set the corner's choices for every
// player of a computer in one file (on Linux under $XDG_CONFIG_DIRS, see the manual page). The host finds and
// reads the file and hands its text over here before the game starts; the game reads it at launch, and a
// parent's own choice in the corner overrides it.
#pragma once
#include <string>

namespace game {

struct SystemPreset {
    std::string text;   // the file's text; empty when there is none
    std::string where;  // the file's path, for messages
};

void setSystemPreset(SystemPreset preset);
const SystemPreset& systemPreset();

}  // namespace game
