// The customer figure: a stack of pictures (body, shoes, hair, face with mouth and blinking eyes, and the
// wear on the body) chosen by the shared customer values and tinted from the palette, with a blink and a
// slow sway of the head. The arrival, the measuring and the dress-up draw it with this one function; their
// figures differ only by the options below.
#pragma once
#include <vector>

#include "engine/core/Random.h"

namespace engine {
class Node;
}

namespace game {

// What the figure wears on its body.
enum class CharWear {
    Own,    // her own bottom and top (STORE_BTM, STORE_TOP)
    Dress,  // the finished dress by the wear rule of STORE_WEAR, with her own garment where it stays
};

struct CharOptions {
    bool shoes = true;
    CharWear wear = CharWear::Own;
};

// One wear picture on the body: "DU_Wear_%d.png" with `picture`, tinted palette[`tint`].
struct WearLayer {
    int picture;
    int tint;
    bool operator==(const WearLayer&) const = default;
};

// The wear pictures in the order they are added (the last lies on top), from the shared state.
std::vector<WearLayer> wearLayers(CharWear wear);

// The number of open-eye frames of a blink: one frame is added, then a bound is drawn from 10 to 20,
// until the frames reach the bound (so 10 to 20).
int blinkFrameCount(engine::RandomSource& rnd);

// Node tags inside a figure, so scenes and tests can find its parts.
enum CharPartTag {
    kCharBody = 301,
    kCharShoes,
    kCharHair,
    kCharFace,
    kCharMouth,
    kCharEyes,
    kCharWear,  // every wear picture carries this tag
};

// The head's sway in degrees: 1 for face 6, 2 for the other faces.
inline float swayAngle(int face) {
    return face == 6 ? 1.0f : 2.0f;
}

// Draws the customer into `holder` (already created, sized, placed and added by the scene).
void CREATE_CHAR(engine::Node* holder, const CharOptions& options = {});

}  // namespace game
