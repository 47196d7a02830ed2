// The dress-up's camera: a button beside the backdrop button that keeps a photo of the picture the child
// made. A press plays the shutter, flashes the screen white and draws the scene off screen with the
// buttons, panels, dustbin and bubbles hidden: the backdrop, the customer in her dress and her stickers,
// at the canvas size. The photo store keeps it; a small framed copy then slides into a corner and away.
// When it cannot be kept (no store, a folder that cannot be written, a full disk) the camera shakes
// gently instead and the log says why once per press. One photo a press.
#pragma once
#include <vector>

#include "engine/scene/Button.h"
#include "engine/scene/Scene.h"

namespace game {

// The camera of `scene`, standing beside `beside` (the backdrop button) while that is on screen and away
// with it otherwise; `hidden`: the nodes a photo leaves out (the camera itself is always left out). The
// nodes are the scene's and live as long as it.
engine::Button* addPhotoCamera(engine::Scene& scene, engine::Node* beside, std::vector<engine::Node*> hidden);

// Takes the photo as a press does, without the sound, the flash and the slide: the scene drawn with the
// nodes hidden. False with a reason when it cannot be drawn.
bool photographScene(engine::Scene& scene, const std::vector<engine::Node*>& hidden, engine::PixelImage& out,
                     std::string& error);

}  // namespace game
