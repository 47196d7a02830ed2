/*
 * Turns finger strokes into sewing steps. The touch handlers record where a stroke began and where
 * it is now; update compares the two each frame and, when the direction suits the current row of
 * kStitchTable, calls Machine_Start. That moves the cloth and the thread stencils together and
 * schedules Machine_Stop, which ends the shaking and shows the next hint or finishes. Since step_
 * goes up at the start of a segment, Machine_Stop has to look back to find the one just sewn.
 */
#include "game/scenes/sewing/Machine_Screen.h"

#include <cmath>

#include "engine/action/Action.h"
#include "game/app/GameState.h"
#include "game/app/Palette.h"
#include "game/kit/Names.h"
#include "game/kit/SoundCues.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Machine_Screen);

namespace {

constexpr engine::Color3B kSewnDot{0, 255, 0};
constexpr engine::Vec2 kMachineBodyAt{390, 1140};
constexpr engine::Vec2 kSparkleAt{149, 35};
// Played forwards and then negated, so one full shake ends where it began.
constexpr engine::Vec2 kShake{0, -5};
constexpr float kShakeTime = 0.1f;

}  // namespace

bool Machine_Screen::init() {
    if (!PlayScene::init()) return false;
    KitSettings k = kitFormFor("Machine_Screen");
    k.background = "";  // built below with the canvas factors as its scale
    k.contentLayer = false;
    k.backTarget = "Machine_Set";
    k.nextTarget = "DressUp";
    beginKit(k);
    const engine::Vec2 f = canvasFactors_;
    // Cloth, stencils and fills are all hung on this one scaled point; it is what keeps the thread
    // in line with the cloth.
    const engine::Vec2 needle{kNeedlePoint.x * f.x, kNeedlePoint.y * f.y};

    // 1. Starting values.
    step_ = 1;
    swipe_ = false;
    duration_ = 2.0f;
    offset_ = {0, 0};
    // 2. Palettes.
    for (const auto& c : kPalette) palette_.push_back(tint(c));
    threadPalette_.assign(palette_.begin(), palette_.begin() + kThreadColors);
    // RILL_CLR is the reel index stored by Machine_Set; it has to be below kThreadColors, the
    // length of this palette.
    const engine::Color3B thread = threadPalette_[RILL_CLR];

    // 3. The content, in order.
    background_ = engine::Sprite::create("MSN_BG.png");
    background_->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
    background_->setScale(f.x, f.y);
    addChild(background_, 0);

    cloth_ = engine::Sprite::create("MSN_Cloth.png");
    // Hung by its top edge, the cloth begins just below the needle.
    cloth_->setAnchorPoint({0.5f, 1});
    cloth_->setPosition(needle);
    cloth_->setScale(f.x, f.y);
    cloth_->setColor(palette_[STORE_RGB]);
    addChild(cloth_, 0);
    dashedLine_ = engine::Sprite::create("MSN_DLine_1.png");
    dashedLine_->setAnchorPoint({0.5f, 0});
    dashedLine_->setPosition(357.5f, 0);
    // As a child of the cloth, the line moves and scales with it and needs no action of its own.
    cloth_->addChild(dashedLine_, 1);

    // The fill's anchor chooses the side it covers, each reaching up from the needle: this one is
    // centred, the next lies to the left and the third to the right.
    addReveal("MSN_Line_1.png", "MSN_Cloth.png", {0.5f, 0})->setColor(thread);
    addReveal("MSN_Line_L1.png", "MSN_Cloth_Line.png", {1, 0})->setColor(thread);
    addReveal("MSN_Line_R1.png", "MSN_Cloth_Line.png", {0, 0})->setColor(thread);

    for (int i = 0; i < kStitchSteps; ++i) {
        dots_[i] = engine::Sprite::create("Dot_Hint.png");
        dots_[i]->setPosition(engine::kParked);
        // Dot i marks segment i + 1 and rides on the dashed line, hence on the cloth.
        dashedLine_->addChild(dots_[i], 0);
        dots_[i]->setPosition(kStitchDots[i].x, kStitchDots[i].y);
    }

    body_ = engine::Sprite::create("MSN_Machine_0.png");
    body_->setAnchorPoint({0.5f, 1});
    body_->setPosition(kMachineBodyAt);
    addChild(body_, 3);
    const engine::Vec2 centre{body_->getContentSize().width / 2, body_->getContentSize().height / 2};
    // Puts a machine part on the middle of the body and returns it, so that the caller can tint it
    // or add it to the shaking list.
    auto part = [&](int n, int z) {
        auto* s = engine::Sprite::create(numbered("MSN_Machine_%d.png", n));
        s->setPosition(centre);
        body_->addChild(s, z);
        return s;
    };
    part(1, 3);
    auto* part2 = part(2, 0);
    sparkle_ = makeParticles("Pin_Part.plist");
    sparkle_->setPosition(kSparkleAt);
    sparkle_->setVisible(false);
    // Attached to a shaking part, so the sparkle shakes along with it.
    part2->addChild(sparkle_, 0);
    auto* part3 = part(3, 3);
    part3->setColor(thread);
    part(4, 4);
    auto* part5 = part(5, 5);
    // Each part listed here must rest at the body's centre, because Machine_Stop puts them back
    // there.
    shaking_ = {part2, part3, part5};

    addHintHand(this);
    hintHand_->setScale(f.x, f.y);

    // 4. Buttons and touches.
    addKitButtons();
    addTouchListener();
    // 5. The hint for step 1, 6. the swipe reading.
    showHint(1);
    scheduleUpdate();
    return true;
}

// Builds a pair in which the fill stands still and the stencil moves. The stencil hangs below the
// needle and the fill stands above it, so at first they do not overlap; thread appears as the
// stencil rises past the needle. The fill is returned for tinting.
engine::Sprite* Machine_Screen::addReveal(const char* stencilPic, const char* fillPic,
                                          engine::Vec2 fillAnchor) {
    const engine::Vec2 f = canvasFactors_;
    const engine::Vec2 needle{kNeedlePoint.x * f.x, kNeedlePoint.y * f.y};
    auto* stencil = engine::Sprite::create(stencilPic);
    stencil->setAnchorPoint({0.5f, 1});
    stencil->setPosition(needle);
    stencil->setScale(f.x, f.y);
    auto* clip = engine::ClippingNode::create(stencil);
    clip->setAnchorPoint({0.5f, 0.5f});
    clip->setPosition(0, 0);
    clip->setInverted(false);
    clip->setAlphaThreshold(0);
    addChild(clip, 0);
    auto* fill = engine::Sprite::create(fillPic);
    fill->setAnchorPoint(fillAnchor);
    fill->setPosition(needle);
    fill->setScale(f.x, f.y);
    clip->addChild(fill);
    // Machine_Start moves the stencils in this list; one left out would stay behind the cloth.
    stencils_.push_back(stencil);
    return fill;
}

void Machine_Screen::showHint(int step) {
    const StitchStep& s = kStitchTable[step - 1];
    Point_Move_Start(s.hintFrom.x, s.hintFrom.y, s.hintTo.x, s.hintTo.y);
}

void Machine_Screen::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // Both ends start equal, so the measured distance is zero until the finger moves.
    swipeStart_ = swipeCurrent_ = touchPoint(touch);
    swipe_ = true;
    fingerDown_ = 1;
}

void Machine_Screen::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (fingerDown_ == 1) swipeCurrent_ = touchPoint(touch);
}

void Machine_Screen::onTouchEnded(engine::Touch*, engine::Event*) {
    // In the assist mode a tap runs the next stretch too.
    if (assistOn() && fingerDown_ == 1 && swipe_ && step_ <= kStitchSteps) {
        // Disarmed before the start, so update cannot use the same stroke again. In turn, a stroke
        // update has already used arrives here with swipe_ false and does not sew a second segment
        // on release.
        swipe_ = false;
        fingerDown_ = 0;
        return Machine_Start();
    }
    if (fingerDown_ == 1) {
        swipe_ = false;
        fingerDown_ = 0;
    }
}

void Machine_Screen::update(float) {
    if (!swipe_) return;
    // A stroke counts once it passes a twentieth of the width: more than 38.4 on a width of 768.
    const double T = 0.05 * static_cast<double>(visibleSize_.width);
    // Start minus current, so a positive dx is a move to the left: from 400 to 350 gives 50,
    // beyond 38.4, and reads as kSwipeLeft.
    const double dx = static_cast<double>(swipeStart_.x) - swipeCurrent_.x;
    const double dy = static_cast<double>(swipeStart_.y) - swipeCurrent_.y;
    if (assistOn() && (std::fabs(dx) > T || std::fabs(dy) > T)) {
        swipe_ = false;
        if (step_ <= kStitchSteps) Machine_Start();  // in the assist mode any direction will do
        return;
    }
    int seen = 0;
    if (dx > T)
        seen = kSwipeLeft;  // the horizontal test comes first
    else if (dx < -T)
        seen = kSwipeRight;
    else if (dy < -T)
        seen = kSwipeUp;
    // A short stroke, or one straight down, stays armed and is measured again next frame, so it
    // may still turn into a valid one.
    if (!seen) return;
    swipe_ = false;  // a stroke in the wrong direction is used up too
    // swipes is a bit mask, so a row can accept several directions. The step test comes first and
    // keeps the lookup inside the table when step_ is past the end.
    if (step_ <= kStitchSteps && (kStitchTable[step_ - 1].swipes & seen)) Machine_Start();
}

void Machine_Screen::Machine_Start() {
    pauseTouches();
    // The sewing sound, one copy at most.
    if (MUSIC == 1 && VocalSoundFlag == 0) {
        VocalSoundFlag = 1;
        VocalSound = playCue("Twizzer.mp3", true);
    }
    sparkle_->setVisible(true);
    const engine::Vec2 f = canvasFactors_;
    hintHand_->setScale(f.x, f.y);
    // The hand may be in the middle of its hint, so its actions are stopped before it is parked
    // out of the way.
    hintHand_->stopAllActions();
    hintHand_->setPosition(engine::kParked.x * f.x, engine::kParked.y * f.y);
    for (auto* p : shaking_)
        p->runAction(engine::RepeatForever::create(engine::Sequence::create(
            {engine::MoveBy::create(kShakeTime, kShake), engine::MoveBy::create(kShakeTime, -kShake)})));
    // The row is read before step_ goes up; the other way round, the first segment would use the
    // second row.
    const StitchStep& row = kStitchTable[step_ - 1];
    ++step_;
    duration_ = row.seconds;
    offset_ = {row.offset.x, row.offset.y};
    // Table offsets are in a 768 by 1024 space. An offset of 50 in y on a height of 1280 becomes
    // 62.5.
    const engine::Vec2 by{offset_.x * visibleSize_.width / 768, offset_.y * visibleSize_.height / 1024};
    cloth_->runAction(engine::MoveTo::create(duration_, cloth_->getPosition() + by));
    // The same distance and time as the cloth; any difference would let the thread drift off the
    // dashed line.
    for (auto* s : stencils_) s->runAction(engine::MoveTo::create(duration_, s->getPosition() + by));
    scheduleOnce([this](float dt) { Machine_Stop(dt); }, duration_, "Machine_Stop");
}

void Machine_Screen::Machine_Stop(float) {
    resumeTouches();
    const engine::Vec2 centre{body_->getContentSize().width / 2, body_->getContentSize().height / 2};
    for (auto* p : shaking_) {
        p->stopAllActions();
        // The shake is cut off at an arbitrary moment, so without this reset the parts could creep
        // downwards from segment to segment.
        p->setPosition(centre);
    }
    Stop_Sound();
    sparkle_->setVisible(false);
    playCue("Tap_5.mp3");
    // step_ is already one ahead: after the first segment it is 2 and dot 0 turns green, after the
    // last it is 16 and dot 14 does.
    dots_[step_ - 2]->setColor(kSewnDot);
    if (step_ <= kStitchSteps)
        showHint(step_);
    else
        Complete_Method();
}

}  // namespace game
