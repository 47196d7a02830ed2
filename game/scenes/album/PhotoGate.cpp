/*
 * Asks for three digits in order and runs the caller's action only after all three were right.
 * Opening shuffles the ten digits, and that one order gives the code, the fourth key and the
 * answers that key presses are checked against. The timers, a touch outside the panel and outside
 * callers all end the gate through close(). The timers share one name, so a key press can cancel
 * the pending one before a new one is set.
 */
#include "game/scenes/album/PhotoGate.h"

#include <cstdio>

#include "engine/action/Action.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "game/app/GameState.h"
#include "game/kit/SoundCues.h"

namespace game {

namespace {
using engine::Vec2;
constexpr const char* kAutoClose = "PhotoGate_close";
constexpr Vec2 kKeyPositions[4] = {{95, 130}, {195, 130}, {295, 130}, {395, 130}};
constexpr float kOpenTime = 0.5f, kAutoCloseAfter = 5.0f, kCloseAfter = 0.5f;

engine::Label* gateText(const std::string& text, Vec2 at, engine::Color4B colour) {
    engine::Label* l = engine::Label::createWithSystemFont(text, "ARLRDBD.ttf", 50);
    l->setPosition(at);
    l->setTextColor(colour);
    return l;
}
}  // namespace

PhotoGate* PhotoGate::open(engine::Node* parent, Vec2 corner, std::function<void()> passed) {
    PhotoGate* gate = engine::createNode<PhotoGate>(corner, std::move(passed));
    if (gate) parent->addChild(gate, 100);
    return gate;
}

bool PhotoGate::init(Vec2 corner, std::function<void()> passed) {
    passed_ = std::move(passed);
    const engine::Size win = engine::Director::instance().getWinSize();
    setContentSize(win);
    for (int i = 0; i < 10; ++i) digitOrder_.push_back(i);
    engine::random().shuffle(digitOrder_);
    // The first four digits go on the keys, as a copy, so shuffling them leaves the code's order
    // alone. With 7, 2, 9, 4 in front the code is 729 and the keys may read 4, 9, 7, 2.
    std::vector<int> keyDigits(digitOrder_.begin(), digitOrder_.begin() + 4);
    engine::random().shuffle(keyDigits);

    engine::Sprite* backdrop = engine::Sprite::create("Popup_BG.png");
    backdrop->setPosition(win.width / 2, win.height / 2);
    backdrop->setOpacity(0);
    addChild(backdrop, 0);
    panel_ = engine::Sprite::create("PWD_Frame.png");
    // Anchored at its bottom-right, so growing from scale 0 it opens out of the corner.
    panel_->setAnchorPoint({1, 0});
    panel_->setPosition(corner);
    panel_->setScale(0);
    addChild(panel_, 1);

    const engine::Size ps = panel_->getContentSize();
    engine::Label* prompt = gateText("Press \t\n To Continue", {ps.width / 2, ps.height / 2 + 130}, {0, 0, 0, 255});
    prompt->setAnchorPoint({0.5f, 1});
    panel_->addChild(prompt);
    char code[16];
    std::snprintf(code, sizeof code, "%d%d%d", digitOrder_[0], digitOrder_[1], digitOrder_[2]);
    engine::Label* codeLabel = gateText(code, {ps.width / 2 + 60, ps.height / 2 + 130}, {0, 255, 0, 255});
    codeLabel->setAnchorPoint({0.5f, 1});
    codeLabel->enableOutline({0, 0, 0, 255}, 4);
    panel_->addChild(codeLabel);

    for (int i = 0; i < 4; ++i) {
        engine::Button* key = engine::Button::create("Pwd_Btn_1.png", "Pwd_Btn_1.png");
        key->setPosition(kKeyPositions[i]);
        // The tag carries the digit that keyPressed compares, since the key's place says nothing
        // about it.
        key->setTag(keyDigits[static_cast<std::size_t>(i)]);
        char digit[8];
        std::snprintf(digit, sizeof digit, "%d", keyDigits[static_cast<std::size_t>(i)]);
        const engine::Size ks = key->getContentSize();
        key->addChild(gateText(digit, {ks.width / 2, ks.height / 2}, {255, 255, 255, 255}));
        panel_->addChild(key);
        key->addClickEventListener([this, i](engine::Button*) { keyPressed(i); });
        keys_.push_back(key);
    }

    // Every touch is the gate's while it is open; one outside the panel closes it.
    auto touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        // After close() panel_ is null, so closed_ has to be tested first. The touch is claimed
        // either way, which with swallowing keeps it from what lies under the gate.
        if (!closed_ && !panel_->getBoundingBox().containsPoint(convertToNodeSpace(t->getLocation()))) close();
        return true;
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(touches, this);

    backdrop->runAction(engine::FadeIn::create(kOpenTime));
    panel_->runAction(engine::ScaleTo::create(kOpenTime, 1.0f, SCALE_Y));
    scheduleOnce([this](float) { close(); }, kAutoCloseAfter, kAutoClose);
    return true;
}

void PhotoGate::keyPressed(int index) {
    if (closed_ || index < 0 || index >= static_cast<int>(keys_.size())) return;
    engine::Button* key = keys_[static_cast<std::size_t>(index)];
    key->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.2f, 0.8f), engine::ScaleTo::create(0.2f, 1.0f)}));
    // Any key press ends the five-second limit. After the first or second right key no timer is
    // set, so the gate then waits for the next key or a touch outside.
    unschedule(kAutoClose);
    if (key->getTag() == digitOrder_[static_cast<std::size_t>(progress_)]) {
        playCue("Tap_8.mp3");
        key->setTouchEnabled(false);
        key->loadTextures("Pwd_Btn_2.png", "Pwd_Btn_2.png");
        if (++progress_ < 3) return;
        // No key may work during the half-second wait: another press would cancel the timer that
        // closes the gate and runs the action.
        for (engine::Button* k : keys_) k->setTouchEnabled(false);
        // The action runs once the gate has closed, so it may remove what lies under it.
        std::function<void()> passed = passed_;
        scheduleOnce(
            [this, passed](float) {
                close();
                if (passed) passed();
            },
            kCloseAfter, kAutoClose);
    } else {
        playCue("Tap_9.mp3");
        key->loadTextures("Pwd_Btn_3.png", "Pwd_Btn_3.png");
        for (engine::Button* k : keys_) k->setTouchEnabled(false);
        scheduleOnce([this](float) { close(); }, kCloseAfter, kAutoClose);
    }
}

// Only the first call counts, as a timer and a touch may both ask. The pointers to the keys and
// the panel are dropped before the removal, which can end the gate's life and so comes last.
void PhotoGate::close() {
    if (closed_) return;
    closed_ = true;
    keys_.clear();
    panel_ = nullptr;
    removeFromParent();
}

}  // namespace game
