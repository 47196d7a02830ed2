// The parental gate in front of what the album lets a grown-up do with a photo (remove it, share it): the
// game's one gate, the album's action run once it has closed.
#pragma once
#include "game/kit/ParentalGate.h"

namespace game {
using PhotoGate = ParentalGate;
}  // namespace game
