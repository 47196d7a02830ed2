// The speech bubble the customer and the tailor talk in: "Chat_1.png" (mirrored for the tailor's side)
// with a centred bold text of at most 200 units a line in "ARLRDBD.ttf", set off 25 units from the middle
// towards the bubble's round side. Used by the arrival, the cloth choice and the dress-up.
#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Sprite.h"

namespace game {

struct BubbleLook {
    const char* text;
    float textSize;
    bool mirrored;          // flipped left to right
    engine::Vec2 anchor;    // of the bubble picture
    engine::Vec2 position;  // in the parent
    float textShift;        // the text's x offset from the bubble's middle
    float lifetime;         // seconds until it removes itself; 0 keeps it
};

// Makes the bubble with its text and, when the look asks for one, the action that removes it. The caller adds
// it to its parent (actions start when the bubble is in the running scene).
engine::Sprite* makeSpeechBubble(const BubbleLook& look);

// The tail's tip is the picture's bottom middle, mirrored or not: a bubble with this anchor points at its
// position.
inline constexpr engine::Vec2 kTailTip{0.5f, 0};

// Where the customer's bubbles point, in the customer holder (200 x 800, the figure standing at its bottom
// middle): just off the top right of her head, so the bubble sits above her shoulder, clear of her face.
inline constexpr engine::Vec2 kCustomerSpeaks{190, 640};

// The tag of the text label inside a bubble.
inline constexpr int kBubbleText = 401;

}  // namespace game
