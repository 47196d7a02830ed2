/*
 * Draws a random customer into the shared STORE_ and RGB_ values, builds the doorway, doors,
 * figure and desk, then plays the visit from kSteps without needing any input. The shared values
 * have to be filled before CREATE_CHAR, because the figure is drawn from them. runStep drives the
 * timeline by chaining one timer to the next. The door layer's tag and doorTouch_ together decide
 * whether a tap may move the doors, and step 4 releases both.
 */
#include "game/scenes/customer/Char_Come.h"

#include <array>

#include "engine/action/Action.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "game/app/GameState.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"
#include "game/scenes/customer/CustomerFigure.h"
#include "game/scenes/customer/SpeechBubble.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Char_Come);

namespace {

using engine::Vec2;

// The clothes she may arrive in, by kind.
struct ClothesList {
    std::vector<int> tops, bottoms;
};
const ClothesList kClothesB{{6, 7, 8, 9}, {2, 3, 4, 10}};
const ClothesList kClothesG{{6, 7, 8, 9, 12, 13, 17}, {2, 3, 4, 10, 15, 16, 18}};

// The timeline: each step runs, then the next one comes after `nextAfter` seconds.
struct TimedStep {
    void (Char_Come::*run)();
    float nextAfter;
};
constexpr float kFirstStepAt = 1.0f;
// Counted from the start of the first timer, the steps run at 1, 3, 5, 7, 11.5 and 16.5 seconds.
// The first three gaps equal the 2 s of the slides and the walk, so one movement ends before the
// next begins. The gaps of 4.5 and 5 equal the lifetimes of the two bubbles.
constexpr std::array<TimedStep, 6> kSteps{{
    {&Char_Come::START_STEP_1, 2.0f},
    {&Char_Come::START_STEP_2, 2.0f},
    {&Char_Come::START_STEP_3, 2.0f},
    {&Char_Come::START_STEP_4, 4.5f},
    {&Char_Come::START_STEP_5, 5.0f},
    {&Char_Come::START_STEP_6, 0.0f},
}};

// The doors: each panel slides this far, over this long, both for the timed steps and for taps.
constexpr float kDoorSlide = 250;
constexpr float kDoorTime = 2.0f;

// The customer: a small figure in the doorway that walks down to the counter, growing to full size.
constexpr engine::Size kHolderSize{200, 800};
constexpr Vec2 kHolderStart{384, 450};
constexpr float kHolderStartScale = 0.7f;
constexpr Vec2 kWalkIn{0, -350};
constexpr float kWalkTime = 2.0f;

// The two lines of the dialogue, in the customer holder at z 10: hers points at her head; the tailor's,
// on the right by the counter (the bubble 454 to 754 across), points down to the tailor across it.
constexpr int kBubbleZ = 10;
const BubbleLook kRequest{
    "Excuse me, I need an impressive dress.", 33, false, kTailTip, kCustomerSpeaks, 25, 4.5f};
// After the walk the holder stands at (384, 100) in full size, so its left edge is at 384 - 100 =
// 284 and the tail's tip lands at 284 + 320 = 604 across and 300 up.
const BubbleLook kReply{"Sure, Let me take your measurements to make the dress for you.",
                        25,
                        true,
                        kTailTip,
                        {320, 200},
                        -25,
                        5.0f};

// The customer's request by kind, and the tailor's reply.
constexpr int kChatRequestB = 10, kChatRequestG = 1, kChatReply = 2;

}  // namespace

engine::Scene* Char_Come::scene() {
    return makeLayerScene<Char_Come>("Char_Come");
}
Char_Come* Char_Come::create() {
    return createInstance<Char_Come>();
}

bool Char_Come::init() {
    if (!PlayScene::init()) return false;
    doorTouch_ = false;

    KitSettings kit = kitFormFor("Char_Come");
    kit.background = "Play_BG_7.png";
    kit.backTarget = "HelloWorld";
    beginKit(kit);

    // the customer of this visit
    engine::RandomSource& rnd = engine::random();
    STORE_FACE = rnd.below(kFaces) + 1;
    // Integer division pairs the faces: 1 and 2 give body 1, 3 and 4 body 2, 5 and 6 body 3.
    STORE_BODY = (STORE_FACE + 1) / 2;
    STORE_SHOES = rnd.range(1, kShoes);
    SET_WEAR(STORE_FACE);
    RGB_TOP = rnd.below(12);
    RGB_BTM = rnd.below(12);

    engine::Sprite* overlay = engine::Sprite::create("Play_BG_8.png");
    overlay->setPosition(384, 512);
    background_->addChild(overlay, 1);

    const float H = winSize_.height;
    doorLayer_ = engine::Layer::create();
    doorLayer_->setTag(kDoorMoving);
    addChild(doorLayer_, 2);
    rightDoor_ = engine::Sprite::create("Door_1.png");
    rightDoor_->setAnchorPoint({0, 1});
    rightDoor_->setPosition(384, H);
    doorLayer_->addChild(rightDoor_);
    leftDoor_ = engine::Sprite::create("Door_1.png");
    leftDoor_->setFlippedX(true);
    leftDoor_->setAnchorPoint({1, 1});
    leftDoor_->setPosition(384, H);
    doorLayer_->addChild(leftDoor_);

    customerHolder_ = engine::Node::create();
    // The size must be set before CREATE_CHAR runs, which centres the figure on half the holder's
    // width, here 100.
    customerHolder_->setContentSize(kHolderSize);
    // The anchor is at the feet, so the growth from 0.7 to 1 during the walk goes upwards and does
    // not shift where she stands.
    customerHolder_->setAnchorPoint({0.5f, 0});
    customerHolder_->setPosition(kHolderStart);
    customerHolder_->setScale(kHolderStartScale);
    contentLayer_->addChild(customerHolder_, 0);
    CREATE_CHAR(customerHolder_);

    desk_ = engine::Sprite::create("Desk_Panel_1.png");
    desk_->setAnchorPoint({0.5f, 0});
    desk_->setPosition(384, 0);
    contentLayer_->addChild(desk_, 2);

    addKitButtons();
    addTouchListener();

    scheduleOnce([this](float) { runStep(0); }, kFirstStepAt, "START_STEP");
    return true;
}

void Char_Come::runStep(std::size_t i) {
    (this->*kSteps[i].run)();
    // The step index is copied into the timer. The last step has no successor, so its nextAfter is
    // not used and kSteps is not read past its end.
    if (i + 1 < kSteps.size())
        scheduleOnce([this, i](float) { runStep(i + 1); }, kSteps[i].nextAfter, "START_STEP");
}

void Char_Come::SET_WEAR(int face) {
    const ClothesList& list = isKindB(face) ? kClothesB : kClothesG;
    tops_ = list.tops;
    bottoms_ = list.bottoms;
    engine::random().shuffle(tops_);
    engine::random().shuffle(bottoms_);
    STORE_TOP = tops_.front();
    STORE_BTM = bottoms_.front();
    STORE_WEAR = 1;
}

void Char_Come::CREATE_CHAR(engine::Node* holder) {
    game::CREATE_CHAR(holder, CharOptions{});
}

// A positive distance opens the doors and a negative one closes them, the left panel mirroring the
// right. The moves are relative, so a new slide must wait for the last one to end or the panels
// come to rest in the wrong place.
void Char_Come::slideDoors(float rightBy, float duration) {
    rightDoor_->runAction(engine::MoveBy::create(duration, {rightBy, 0}));
    leftDoor_->runAction(engine::MoveBy::create(duration, {-rightBy, 0}));
}

void Char_Come::START_STEP_1() {
    slideDoors(kDoorSlide, kDoorTime);
}

void Char_Come::START_STEP_2() {
    customerHolder_->runAction(engine::Spawn::create(
        {engine::MoveBy::create(kWalkTime, kWalkIn), engine::ScaleTo::create(kWalkTime, 1.0f)}));
}

void Char_Come::START_STEP_3() {
    // She has come through the doorway by now, so the door layer drops from z 2 to 0 before the
    // panels close behind her.
    doorLayer_->setLocalZOrder(0);
    slideDoors(-kDoorSlide, kDoorTime);
}

void Char_Come::START_STEP_4() {
    // The closing slide of step 3 took the whole 2 s gap, so the doors are at rest and can be
    // handed over to taps.
    doorLayer_->setTag(kDoorClosed);
    doorTouch_ = true;
    customerHolder_->addChild(makeSpeechBubble(kRequest), kBubbleZ);
    Bridge_Mp3::ITEM_Method(isKindB(STORE_FACE) ? kChatRequestB : kChatRequestG);
}

void Char_Come::START_STEP_5() {
    customerHolder_->addChild(makeSpeechBubble(kReply), kBubbleZ);
    Bridge_Mp3::ITEM_Method(kChatReply);
}

void Char_Come::START_STEP_6() {
    replaceWith("Dress_Select", 0.5f);
}

void Char_Come::DOOR_MTD(int type) {
    if (type == 1) doorLayer_->setTag(kDoorOpen);
    if (type == 2) doorLayer_->setTag(kDoorClosed);
}

void Char_Come::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!doorTouch_) return;
    const Vec2 p = touchPointIn(touch, doorLayer_);
    if (!rightDoor_->getBoundingBox().containsPoint(p) && !leftDoor_->getBoundingBox().containsPoint(p))
        return;
    const int state = doorLayer_->getTag();
    if (state != kDoorClosed && state != kDoorOpen) return;
    // The moving state refuses further taps until DOOR_MTD runs. The delay below lasts as long as
    // the slide, so the state changes as the panels stop.
    doorLayer_->setTag(kDoorMoving);
    const bool opening = state == kDoorClosed;
    slideDoors(opening ? kDoorSlide : -kDoorSlide, kDoorTime);
    runAction(
        engine::Sequence::create({engine::DelayTime::create(kDoorTime),
                                  engine::CallFunc::create([this, opening] { DOOR_MTD(opening ? 1 : 2); })}));
}

}  // namespace game
