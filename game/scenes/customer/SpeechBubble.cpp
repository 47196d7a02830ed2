/*
 * Builds the bubble picture with its label as a child, so that the text moves and goes away with
 * the bubble when the optional timer removes it.
 */
#include "game/scenes/customer/SpeechBubble.h"

#include "engine/action/Action.h"
#include "engine/scene/Label.h"

namespace game {

namespace {
// Dark plum on the white bubble.
constexpr engine::Color4B kBubbleInk{74, 42, 66, 255};
}  // namespace

engine::Sprite* makeSpeechBubble(const BubbleLook& look) {
    engine::Sprite* bubble = engine::Sprite::create("Chat_1.png");
    bubble->setFlippedX(look.mirrored);
    bubble->setAnchorPoint(look.anchor);
    bubble->setPosition(look.position);
    const engine::Size bs = bubble->getContentSize();
    engine::Label* text =
        engine::Label::createWithTTF(look.text, "ARLRDBD.ttf", look.textSize, {}, engine::TextAlign::Center);
    text->setMaxLineWidth(200);
    text->setBold(true);
    text->setTextColor(kBubbleInk);
    // The shift is not turned round for a mirrored picture, so the look must carry the sign: 25
    // for the customer's request, -25 for the mirrored reply.
    text->setPosition(bs.width / 2 + look.textShift, bs.height / 2);
    text->setTag(kBubbleText);
    bubble->addChild(text, 0);
    if (look.lifetime > 0)
        bubble->runAction(engine::Sequence::create(
            {engine::DelayTime::create(look.lifetime), engine::RemoveSelf::create()}));
    return bubble;
}

}  // namespace game
