// The parental gate of the title screen: press the three digits shown, in order, on a four-key pad before the
// rating or more-games page opens.
#include <cstdio>

#include "engine/action/Action.h"
#include "engine/core/Random.h"
#include "engine/scene/Label.h"
#include "game/app/GameState.h"
#include "game/bridge/AdCall_Jni.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"
#include "game/scenes/front/HelloWorld.h"

namespace game {

using engine::Vec2;

namespace {
// One key for both the five-second timeout and the half-second closes, so a single unschedule
// cancels whichever is pending.
constexpr const char* kAutoClose = "CHECK_Remove";
}

// Shuffles the ten digits and uses the front of that order twice: the first three are the code,
// the first four go on the keys. With 7, 2, 9, 4 in front, the code reads 729 and 4 is the one
// decoy.
void HelloWorld::CREATE_CHECK(engine::Button* button) {
    progress_ = 0;
    digitOrder_.clear();
    for (int i = 0; i < 10; ++i) digitOrder_.push_back(i);
    engine::random().shuffle(digitOrder_);
    keyPositions_.clear();
    keyDigits_.clear();
    const Vec2 positions[4] = {{95, 130}, {195, 130}, {295, 130}, {395, 130}};
    for (int i = 0; i < 4; ++i) {
        keyPositions_.push_back(positions[i]);
        keyDigits_.push_back(digitOrder_[i]);
    }
    // Only the keys' copy is shuffled again. digitOrder_ has to keep its order, because the code
    // label and keyPressed both read the code from its front.
    engine::random().shuffle(keyDigits_);

    const engine::Size gate = gateLayer_->getContentSize();
    engine::Sprite* backdrop = engine::Sprite::create("Popup_BG.png");
    backdrop->setPosition(gate.width / 2, gate.height / 2);
    backdrop->setOpacity(0);
    gateLayer_->addChild(backdrop, 0);
    panel_ = engine::Sprite::create("PWD_Frame.png");
    // The panel opens upwards from a button in the lower half of the screen, downwards from one above.
    panel_->setAnchorPoint({1, button->getPositionY() > gate.height / 2 ? 1.0f : 0.0f});
    // The anchor's x of 1 puts the panel's right edge on the button, so the panel extends to the
    // left of it.
    panel_->setPosition(button->getPosition());
    panel_->setScale(0);
    gateLayer_->addChild(panel_, 1);

    const engine::Size ps = panel_->getContentSize();
    // The tab leaves a gap in the first line. The code is laid over it as a label of its own,
    // since it has another colour and an outline.
    engine::Label* prompt = engine::Label::createWithSystemFont("Press \t\n To Continue", "ARLRDBD.ttf", 50);
    prompt->setAnchorPoint({0.5f, 1});
    prompt->setPosition(ps.width / 2, ps.height / 2 + 130);
    prompt->setTextColor({0, 0, 0, 255});
    panel_->addChild(prompt);
    char code[16];
    std::snprintf(code, sizeof code, "%d%d%d", digitOrder_[0], digitOrder_[1], digitOrder_[2]);
    engine::Label* codeLabel = engine::Label::createWithSystemFont(code, "ARLRDBD.ttf", 50);
    codeLabel->setAnchorPoint({0.5f, 1});
    codeLabel->setPosition(ps.width / 2 + 60, ps.height / 2 + 130);
    codeLabel->setTextColor({0, 255, 0, 255});
    codeLabel->enableOutline({0, 0, 0, 255}, 4);
    panel_->addChild(codeLabel);

    keys_.clear();
    for (int i = 0; i < 4; ++i) {
        engine::Button* key = engine::Button::create("Pwd_Btn_1.png", "Pwd_Btn_1.png");
        key->setPosition(keyPositions_[i]);
        // The tag carries the key's digit, which keyPressed compares with the code.
        key->setTag(keyDigits_[i]);
        char digit[8];
        std::snprintf(digit, sizeof digit, "%d", keyDigits_[i]);
        engine::Label* label = engine::Label::createWithSystemFont(digit, "ARLRDBD.ttf", 50);
        label->setPosition(key->getContentSize().width / 2, key->getContentSize().height / 2);
        label->setTextColor({255, 255, 255, 255});
        key->addChild(label);
        panel_->addChild(key);
        key->addClickEventListener([this, i](engine::Button*) { keyPressed(i); });
        keys_.push_back(key);
    }

    backdrop->runAction(engine::FadeIn::create(0.5f));
    panel_->runAction(engine::ScaleTo::create(0.5f, 1.0f, SCALE_Y));
    // Closes a gate that nobody touches. A right press cancels this, and no new close is scheduled
    // until the third right digit or a wrong one.
    scheduleOnce([this](float) { CHECK_Remove(); }, 5.0f, kAutoClose);
}

// Compares the key's tag with the code digit at progress_. For 729, pressing 7 moves progress_ to
// 1 and 2 is expected next; a wrong key ends the attempt.
void HelloWorld::keyPressed(int index) {
    // closeGate empties keys_, so after it every index fails this test.
    if (index < 0 || index >= static_cast<int>(keys_.size())) return;
    engine::Button* key = keys_[index];
    key->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.2f, 0.8f), engine::ScaleTo::create(0.2f, 1.0f)}));
    const bool right =
        progress_ < static_cast<int>(digitOrder_.size()) && key->getTag() == digitOrder_[progress_];
    if (right) {
        playCue("Tap_8.mp3");
        unschedule(kAutoClose);
        // The code's digits are all different, so a key pressed correctly is not needed again.
        key->setTouchEnabled(false);
        key->loadTextures("Pwd_Btn_2.png", "Pwd_Btn_2.png");
        ++progress_;
        CHECK_Right();
    } else {
        playCue("Tap_9.mp3");
        unschedule(kAutoClose);
        key->loadTextures("Pwd_Btn_3.png", "Pwd_Btn_3.png");
        // No further key counts during the half second in which the wrong key's picture shows.
        for (engine::Button* k : keys_) k->setTouchEnabled(false);
        scheduleOnce([this](float) { CHECK_Remove(); }, 0.5f, kAutoClose);
    }
}

void HelloWorld::CHECK_Right() {
    // Runs after every right press, but acts only once all three digits are in.
    if (progress_ != 3) return;
    if (gatePurpose_ == 2) AdCall_Jni::MoreGame();
    if (gatePurpose_ == 1) AdCall_Jni::RateGame();
    if (gatePurpose_ == 3) replaceWith("Parent_Corner", 0.5f);
    for (engine::Button* k : keys_) k->setTouchEnabled(false);
    scheduleOnce([this](float) { CHECK_Remove(); }, 0.5f, kAutoClose);
}

void HelloWorld::CHECK_Remove() {
    closeGate();
}

// keys_ and panel_ point to nodes under gateLayer_, so they are dropped together with its
// children.
void HelloWorld::closeGate() {
    keyPositions_.clear();
    keyDigits_.clear();
    digitOrder_.clear();
    keys_.clear();
    buttonsLive_ = true;
    gateLayer_->removeAllChildren();
    panel_ = nullptr;
    setTitleButtonsTouchable(true);
}

}  // namespace game
