/*
 * Builds a play scene's common parts from one KitSettings (background, content layer, hint hand,
 * Back and Next), passes touches to the scene's handlers and runs the effects of a finished step.
 * beginKit has to come first, because it fills the settings, window size and canvas factors that
 * the other builders read. In the assist mode touches go through AssistTouches or are repeated
 * each frame, and a timer replays the last hint after a quiet spell. Complete_Method forgets that
 * hint and brings Next in; go then leaves for the target scene.
 */
#include "game/kit/PlayScene.h"

#include <algorithm>
#include <cstdio>

#include "engine/action/Action.h"
#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "game/app/GameState.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/Names.h"
#include "game/kit/SoundCues.h"

#include "engine/scene/ParticleSystem.h"

namespace game {

using engine::Vec2;

// The system comes back without a parent: the caller places it and adds it to a node.
engine::Node* makeParticles(const std::string& file) {
    // A missing or broken definition gives an empty system (logged once by the engine).
    return engine::ParticleSystem::create(file);
}

// A class name not listed keeps the KitSettings defaults, and so does each field a branch leaves
// alone. The order inside `complete` matters: PulseNext stands before SlideInNext, because
// starting a pulse stops all the button's actions and would cut off a slide already begun.
KitSettings kitFormFor(const std::string& sceneClass) {
    using C = CompleteStep;
    KitSettings s;
    if (sceneClass == "Dress_Select") {
        s.complete = {C::SlideInNext, C::VoiceCue};
    } else if (sceneClass == "Dress_Size") {
        s.assistTaps = true;
        s.hintRestCanvasFactors = true;
        s.complete = {C::PulseNext, C::SlideInNext};
    } else if (sceneClass == "Cloth_Selection") {
        s.assistTaps = true;
        // Far outside the canvas, so the hand is out of sight until a hint places it.
        s.hintPark = {500000, 500000};
        s.hintParkTimesFactors = true;
        s.hintTapButtonPair = true;
        s.hintTapPointTimesFactors = true;
        s.hintRestCanvasFactors = true;
        s.hintStopParkTimesFactors = true;
        s.complete = {C::SlideInNext, C::Sparkle};
    } else if (sceneClass == "Cloth_Cutting") {
        s.assistTaps = true;
        s.assistHoldMoves = true;
        // A negative backY counts down from the top edge: in a window 1024 high the button stands
        // at 724.
        s.backY = -300;
        s.complete = {C::PulseNext, C::SlideInNext, C::Sparkle};
    } else if (sceneClass == "Play_Level") {
        s.complete = {C::VoiceCue, C::CentreBurst, C::PulseNext, C::SlideInNext};
    } else if (sceneClass == "Machine_Set") {
        s.assistTaps = true;
        s.complete = {C::PulseNext, C::SlideInNext, C::Sparkle};
    } else if (sceneClass == "Machine_Screen") {
        s.hintPark = {500000, 500000};
        s.hintParkTimesFactors = true;
        s.complete = {C::PulseNext, C::SlideInNext, C::Sparkle};
    } else if (sceneClass == "Char_Come") {
        s.back = BackKind::Home;
        s.next = NextKind::None;
        s.contentLayerZ = 1;
        // With no steps and no Next button, Complete_Method only forgets the last hint here.
        s.complete = {};
    } else if (sceneClass == "DressUp") {
        s.next = NextKind::InPlace;
    }
    return s;
}

bool PlayScene::init() {
    return engine::Layer::init();
}

// --- skeleton

void PlayScene::beginKit(const KitSettings& settings) {
    kit_ = settings;
    stopLeftoverVoices();
    auto& d = engine::Director::instance();
    winSize_ = d.getWinSize();
    visibleSize_ = d.getVisibleSize();
    // Window units for one unit of the 768 x 1024 design canvas. A visible size of 1536 x 1024
    // gives factors 2 and 1, so canvas point (100, 100) lands on (200, 100).
    canvasFactors_ = {visibleSize_.width / 768.0f, visibleSize_.height / 1024.0f};
    if (!kit_.background.empty()) {
        background_ = engine::Sprite::create(kit_.background);
        background_->setAnchorPoint({0.5f, 0.5f});
        background_->setPosition(winSize_.width / 2, winSize_.height / 2);
        addChild(background_, 0);
    }
    if (kit_.contentLayer) {
        contentLayer_ = engine::Layer::create();
        if (kit_.contentLayerCentred) {
            // Scaled about the middle of the window, its lower-left corner still at the origin at rest.
            contentLayer_->setAnchorPoint({0.5f, 0.5f});
            contentLayer_->setPosition(winSize_.width / 2, winSize_.height / 2);
        } else {
            contentLayer_->setPosition(0, 0);
        }
        contentLayer_->setScale(1, SCALE_Y);
        addChild(contentLayer_, kit_.contentLayerZ);
    }
}

// Call after beginKit, which sets the park point and the factors. A null parent puts the hand on
// this scene. The anchor makes a position mean a point near the picture's upper left corner, so
// hint points are where that corner goes.
void PlayScene::addHintHand(engine::Node* parent) {
    hintHand_ = engine::Sprite::create("Hint_Hand.png");
    hintHand_->setAnchorPoint({0.1f, 0.9f});
    Vec2 park = kit_.hintPark;
    if (kit_.hintParkTimesFactors) park = {park.x * canvasFactors_.x, park.y * canvasFactors_.y};
    hintHand_->setPosition(park);
    (parent ? parent : this)->addChild(hintHand_, 15);
}

void PlayScene::addKitButtons() {
    const float w = winSize_.width, h = winSize_.height;
    if (kit_.back != BackKind::None) {
        const char* pic = kit_.back == BackKind::Home ? "BTN_Home.png" : "BTN_Back.png";
        backButton_ = engine::Button::create(pic, pic);
        backButton_->setPosition(60, kit_.backY < 0 ? h + kit_.backY : kit_.backY);
        backButton_->setScale(1, SCALE_Y);
        addChild(backButton_, 9);
        backButton_->addClickEventListener([this](engine::Button* b) { goBack(b); });
    }
    if (kit_.next != NextKind::None) {
        nextButton_ = engine::Button::create("BTN_Next.png", "BTN_Next.png");
        const bool inPlace = kit_.next == NextKind::InPlace;
        // A sliding Next waits 60 past the right edge, and SlideInNext moves it 120 to the left.
        // In a window 768 wide it goes from 828 to 708, the very spot an InPlace button has from
        // the start.
        nextButton_->setPosition(inPlace ? w - 60 : w + 60, h - 160);
        nextButton_->setScale(1, SCALE_Y);
        // A Next still outside the window takes no touches until SlideInNext turns it on.
        nextButton_->setTouchEnabled(inPlace);
        addChild(nextButton_, 9);
        nextButton_->addClickEventListener([this](engine::Button* b) { goNext(b); });
    }
}

void PlayScene::addTouchListener() {
    auto l = engine::EventListenerTouchOneByOne::create();
    // Touches seen here still reach the listeners after this one.
    l->setSwallowTouches(false);
    if (assistOn() && kit_.assistTaps) {
        AssistTouches::Scene s;
        s.began = [this](engine::Touch* t) { onTouchBegan(t, nullptr); };
        s.moved = [this](engine::Touch* t) { onTouchMoved(t, nullptr); };
        s.ended = [this](engine::Touch* t) { onTouchEnded(t, nullptr); };
        s.holding = [this] { return Assist_Holding(); };
        s.tapGoal = [this](Vec2 from, Vec2& goal) { return Assist_Tap_Goal(from, goal); };
        s.toolAt = [this](Vec2 at, Vec2& tool) { return Assist_Tool_At(at, tool); };
        assistTouches_ = std::make_unique<AssistTouches>(std::move(s));
        // The glide advances by the frame time. While touches are paused the step is skipped,
        // since a glide would send the scene events it must not get.
        schedule(
            [this](float dt) {
                if (!touchesPaused_) assistTouches_->step(dt, kit_.assistHoldMoves);
            },
            0, "assist_touches");
    } else if (assistOn() && kit_.assistHoldMoves) {
        // Used only without tap-to-carry, whose own step already repeats a held touch; running
        // both would move the touch twice a frame.
        schedule(
            [this](float) {
                if (touchesPaused_ || fingersDown_ == 0) return;
                // The handler gets a copy with `previous` equal to `location`, so a tool that
                // follows the difference stays put, and whatever the handler changes does not leak
                // into heldTouch_.
                engine::Touch t = heldTouch_;
                t.previous = t.location;
                onTouchMoved(&t, nullptr);
            },
            0, "assist_touches");
    }
    l->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
        touchSeen();
        ++fingersDown_;
        heldTouch_ = *t;
        if (assistTouches_)
            assistTouches_->began(*t);
        else
            onTouchBegan(t, e);
        return true;
    };
    l->onTouchMoved = [this](engine::Touch* t, engine::Event* e) {
        touchSeen();
        // Only the finger that came down last updates the held touch; moves of an earlier one are
        // still passed on below.
        if (t->id == heldTouch_.id) heldTouch_ = *t;
        if (assistTouches_)
            assistTouches_->moved(*t);
        else
            onTouchMoved(t, e);
    };
    l->onTouchEnded = [this](engine::Touch* t, engine::Event* e) {
        touchSeen();
        // pauseTouches sets the count to 0 while a finger may still be down, so an end that
        // arrives after a resume must not take it to -1.
        fingersDown_ = fingersDown_ > 0 ? fingersDown_ - 1 : 0;
        if (assistTouches_)
            assistTouches_->ended(*t);
        else
            onTouchEnded(t, e);
    };
    // The listener is tied to this node, which is the target pauseTouches and resumeTouches name.
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, this);
    if (assistOn()) schedule([this](float) { assistWatch(); }, 0.25f, "assist_watch");
}

void PlayScene::touchSeen() {
    lastTouch_ = engine::Director::instance().time();
}

// Runs every quarter of a second, so a hint returns between about 3 and 3.25 s after the last
// activity. A touch that is down, carried or gliding, or a pause, keeps restarting that time.
void PlayScene::assistWatch() {
    const double now = engine::Director::instance().time();
    const bool busy = touchesPaused_ || fingersDown_ > 0 || (assistTouches_ && assistTouches_->busy());
    if (busy) lastTouch_ = now;
    if (busy || now - lastTouch_ < kIdleHint) return;
    // Restarted even when nothing gets shown, so the scene's own hint is asked for at most once
    // per kIdleHint.
    lastTouch_ = now;
    // The scene's own hint goes first; when it returns true, or a hint is already on screen, the
    // remembered one is not started again.
    if (Assist_Idle_Hint() || hintShown_) return;
    if (lastHint_.kind == 1) Point_Move_Start(lastHint_.a, lastHint_.b);
    if (lastHint_.kind == 2) Point_Scale_Start(lastHint_.a);
}

// The scene gets no end event for a touch that was down: the finger count and any carry or glide
// are simply dropped. A scene that holds something has to let go of it itself.
void PlayScene::pauseTouches() {
    touchesPaused_ = true;
    fingersDown_ = 0;
    if (assistTouches_) assistTouches_->forget();
    engine::Director::instance().getEventDispatcher().pauseEventListenersForTarget(this);
}

void PlayScene::resumeTouches() {
    touchesPaused_ = false;
    // Counts as activity, so the idle time spent paused does not bring a hint at once.
    touchSeen();
    engine::Director::instance().getEventDispatcher().resumeEventListenersForTarget(this);
}

// --- go callbacks

void PlayScene::go(engine::Button* button, const std::string& target, float fade) {
    Bridge_Mp3::Tap_Method(1);
    pressBounce(button);
    // Off before the switch, so a second tap during the fade cannot start another one.
    button->setTouchEnabled(false);
    // With no target, or when the switch fails, the scene stays: the button works again and the
    // scheduled steps go on.
    if (target.empty() || !replaceWith(target, fade)) {
        button->setTouchEnabled(true);
        return;
    }
    // This scene keeps running through the fade; its pending steps must not fire any more (a step that
    // leaves for another scene would overtake the one the child asked for).
    unscheduleAllCallbacks();
}

void PlayScene::goBack(engine::Button* button) {
    go(button, kit_.backTarget, kit_.fade);
}

void PlayScene::goNext(engine::Button* button) {
    go(button, kit_.nextTarget, kit_.fade);
}

// --- pulse

void PlayScene::SCALE_START(engine::Node* node) {
    buttonPulse(node);
}

// Dips and returns to (1, SCALE_Y) in 0.4 s. Other actions keep running, so a button still sliding
// in finishes its move.
void pressBounce(engine::Node* button) {
    button->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.2f, 0.8f, SCALE_Y - 0.2f), engine::ScaleTo::create(0.2f, 1.0f, SCALE_Y)}));
}

void buttonPulse(engine::Node* node) {
    // Stops moves as well as scaling, so start a pulse before a slide. Resetting the scale keeps a
    // pulse cut off halfway from leaving the node small.
    node->stopAllActions();
    node->setScale(1, SCALE_Y);
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::ScaleTo::create(0.2f, 0.9f, SCALE_Y - 0.1f),
                                  engine::ScaleTo::create(0.2f, 1.0f, SCALE_Y)})));
}

// Type 2 pulses around (1, SCALE_Y) and type 1 around an even scale of 1; any other type only
// stops the node's actions. Stop with the same type, or the node rests at the wrong height.
void PlayScene::SCALE_START(int type, engine::Node* node) {
    if (type == 2) return SCALE_START(node);
    node->stopAllActions();
    if (type != 1) return;
    node->setScale(1);
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.2f, 0.9f), engine::ScaleTo::create(0.2f, 1.0f)})));
}

void PlayScene::SCALE_STOP(engine::Node* node) {
    node->stopAllActions();
    node->setScale(1, SCALE_Y);
}

void PlayScene::SCALE_STOP(int type, engine::Node* node) {
    node->stopAllActions();
    if (type == 2) node->setScale(1, SCALE_Y);
    if (type == 1) node->setScale(1);
}

// --- hint hand

void PlayScene::Point_Move_Start(Vec2 from, Vec2 to) {
    if (!hintHand_) return;
    // Kept for assistWatch, which replays these points as they are; they are already in window
    // units.
    lastHint_ = {1, from, to};
    hintShown_ = true;
    hintHand_->stopAllActions();
    hintHand_->setPosition(from);
    // Glides for 2 s, jumps back to the start and repeats until stopped.
    hintHand_->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::MoveTo::create(2.0f, to), engine::Place::create(from)})));
}

// Takes canvas units, whereas the Vec2 form takes the points unscaled. With factors 2 and 1, (100,
// 300) becomes (200, 300).
void PlayScene::Point_Move_Start(float x1, float y1, float x2, float y2) {
    Point_Move_Start({x1 * canvasFactors_.x, y1 * canvasFactors_.y},
                     {x2 * canvasFactors_.x, y2 * canvasFactors_.y});
}

void PlayScene::Point_Scale_Start(Vec2 at) {
    if (!hintHand_) return;
    // Saved before the factors are applied, because a replay comes through here again. With a
    // factor of 2, x 100 shows at 200 each time; saving 200 would replay it at 400.
    lastHint_ = {2, at, at};
    hintShown_ = true;
    hintHand_->stopAllActions();
    if (kit_.hintTapPointTimesFactors) at = {at.x * canvasFactors_.x, at.y * canvasFactors_.y};
    hintHand_->setPosition(at);
    engine::FiniteTimeAction *down, *up;
    if (kit_.hintTapButtonPair) {
        down = engine::ScaleTo::create(0.5f, 0.9f, SCALE_Y - 0.1f);
        up = engine::ScaleTo::create(0.5f, 1.0f, SCALE_Y);
    } else {
        down = engine::ScaleTo::create(0.5f, 0.9f);
        up = engine::ScaleTo::create(0.5f, 1.0f);
    }
    hintHand_->runAction(engine::RepeatForever::create(engine::Sequence::create({down, up})));
}

// Hides the hand but keeps lastHint_, so the assist mode can show the same hint again while the
// step is unfinished.
void PlayScene::Point_Hint_Stop() {
    if (!hintHand_) return;
    hintShown_ = false;
    if (kit_.hintRestCanvasFactors)
        hintHand_->setScale(canvasFactors_.x, canvasFactors_.y);
    else
        hintHand_->setScale(1);
    hintHand_->stopAllActions();
    Vec2 park = engine::kParked;
    if (kit_.hintStopParkTimesFactors) park = {park.x * canvasFactors_.x, park.y * canvasFactors_.y};
    hintHand_->setPosition(park);
}

// --- bursts and completion

void PlayScene::BTN_Part(engine::Node* sprite) {
    engine::Node* p = makeParticles("Button_Part.plist");
    // The position is in the sprite's parent's space but used in this scene's, so it fits sprites
    // whose parent is this scene or lies unshifted and unscaled on it.
    p->setPosition(sprite->getPosition());
    addChild(p, 100);
    lastButtonParticle_ = p;
}

void PlayScene::Clean_Part_Method() {
    lastHint_.kind = 0;  // the step is done: its hint is no help any more
    playCue("Sparkle_S_5.mp3");
    Vocal_Sound();
    engine::Node* p = makeParticles("Clear_Part.plist");
    p->setPosition(384 * winSize_.width / 1024, 512 * winSize_.height / 768);
    p->setScale(canvasFactors_.y);
    addChild(p, 100);
    lastCleanParticle_ = p;
}

void PlayScene::Complete_Method() {
    lastHint_.kind = 0;
    // In the assist mode Next always pulses, so the way on is plain.
    if (assistOn() && nextButton_ &&
        std::find(kit_.complete.begin(), kit_.complete.end(), CompleteStep::PulseNext) == kit_.complete.end())
        SCALE_START(nextButton_);
    // Steps start in list order without waiting for each other; the assist pulse above comes first
    // so that it cannot stop a slide.
    for (CompleteStep step : kit_.complete) {
        switch (step) {
            case CompleteStep::SlideInNext:
                if (nextButton_) {
                    // The move is relative, so it expects Next at its waiting place, 60 past the
                    // edge.
                    nextButton_->runAction(
                        engine::EaseBackOut::create(engine::MoveBy::create(1.0f, {-120, 0})));
                    nextButton_->setTouchEnabled(true);
                }
                break;
            case CompleteStep::PulseNext:
                if (nextButton_) SCALE_START(nextButton_);
                break;
            case CompleteStep::VoiceCue:
                Bridge_Mp3::Vocal_Sound();
                break;
            // Particles only, with no sound, unlike Sparkle, which also plays a cue and a praise
            // line.
            case CompleteStep::CentreBurst: {
                engine::Node* p = makeParticles("Clear_Part.plist");
                p->setPosition(winSize_.width / 2, winSize_.height / 2);
                addChild(p, 100);
                lastCleanParticle_ = p;
                break;
            }
            case CompleteStep::Sparkle:
                Clean_Part_Method();
                break;
        }
    }
}

// Covers the buttons only; the scene's own touch handlers go on until pauseTouches.
void PlayScene::TOUCH_DISABLE() {
    if (backButton_) backButton_->setTouchEnabled(false);
    if (nextButton_) nextButton_->setTouchEnabled(false);
    for (auto* b : itemButtons_) b->setTouchEnabled(false);
}

// Turns on every button, whatever its state was before TOUCH_DISABLE.
void PlayScene::TOUCH_ENABLE() {
    if (backButton_) backButton_->setTouchEnabled(true);
    if (nextButton_) nextButton_->setTouchEnabled(true);
    for (auto* b : itemButtons_) b->setTouchEnabled(true);
}

// --- sound methods

void PlayScene::Tap_Sound() {
    playCue("Tap_10.mp3");
}

void PlayScene::Vocal_Sound() {
    // The draw happens whether or not sound is on.
    const int r = engine::random().range(1, 9);
    praise(numbered("Vocal_S_%d.mp3", r));
}

void PlayScene::Start_Sound(const std::string& file) {
    // One such sound at a time: later calls are ignored until Stop_Sound clears the flag. With
    // MUSIC off the flag stays 0, so a call after it is switched on still plays.
    if (MUSIC != 1 || VocalSoundFlag != 0) return;
    VocalSoundFlag = 1;
    VocalSound = playCue(file, true);
}

void PlayScene::Stop_Sound() {
    VocalSoundFlag = 0;
    engine::Director::instance().audio().stopEffect(VocalSound);
}

}  // namespace game
