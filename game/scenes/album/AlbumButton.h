// The title screen's way into the album: a round button in its top-left corner, clear of the title, its
// buttons and the gate on every device profile.
#pragma once
#include <functional>

#include "engine/scene/Button.h"

namespace game {

// Adds the album button to the title screen `title`; it works only while `live()` says the title's
// buttons do (not while the parental gate is open).
engine::Button* addAlbumButton(engine::Node& title, std::function<bool()> live);

}  // namespace game
