/*
 * Drives the measuring as a chain of touches and timed steps over one table, kMeasureSteps. A drag
 * that brings the finger dot onto the current target dot enters T1_Pause, which blocks touches and
 * unrolls the tape; T1_Act then sends a label flying, and T1_Resume shows its copy on the paper
 * and moves on. The counter measureStep_ runs from 1 to kSteps, so table and array lookups
 * subtract one. phase_ and dragging_ decide whether a touch counts, and T1_Resume ends the work by
 * setting phase_ to kDone.
 */
#include "game/scenes/order/Dress_Size.h"

#include <string>

#include "engine/action/Action.h"
#include "game/app/GameState.h"
#include "game/kit/Names.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"
#include "game/scenes/customer/CustomerFigure.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Dress_Size);

namespace {

using engine::Vec2;

// The four measurements, in order. Points are in the content layer; the label's place is in the paper's
// own coordinates; the flight target is multiplied by the canvas factors when the scene is built. The tape
// unrolls from the point by `run` (sideways with the flat tape, upwards with the upright one).
struct MeasureStep {
    Vec2 point;
    Vec2 labelOnPaper;
    Vec2 flightTarget;
    // The tape box and the stencil both travel by this amount, so it sets the visible tape length
    // and the label's starting place: in the first row 300 + 220 puts both at x 520.
    Vec2 run;
    bool upright;
};
// The upright row has to stay last. T1_Pause swaps the tape pictures and the stencil's anchor for
// it, and nothing here swaps them back for a flat row after it.
constexpr std::array<MeasureStep, Dress_Size::kSteps> kMeasureSteps{{
    {{300, 520}, {160, 245}, {708, 780}, {220, 0}, false},
    {{320, 450}, {160, 192}, {708, 728}, {200, 0}, false},
    {{320, 300}, {160, 142}, {708, 674}, {200, 0}, false},
    {{320, 320}, {160, 97}, {708, 626}, {0, 280}, true},
}};

// The tape's pictures: flat for the sideways steps, upright for the last one.
struct TapeLook {
    const char* tape;
    const char* box;
};
constexpr TapeLook kFlatTape{"DS_Tap.png", "DS_Tap_Box.png"};
constexpr TapeLook kUprightTape{"DS_Tap2.png", "DS_Tap_Box2.png"};
// The flat tape lies this far right of the point, under the stencil that slides over it.
constexpr float kFlatTapeOffset = 200;

// Where the tool lies on the desk, and where the hint starts.
constexpr Vec2 kToolHome{384, 150};

// The paper in the top-right corner.
constexpr Vec2 kPaperAt{650, 900};

// Times of a measurement: the tape unrolls, then the label flies.
constexpr float kTapeTime = 2.0f, kLabelTime = 1.0f;

// The customer stands on the desk.
constexpr engine::Size kHolderSize{200, 800};
constexpr Vec2 kHolderAt{384, 100};

constexpr const char* kLabelPicture = "DS_CM_%d.png";
constexpr const char* kMeasureCue = "Map_Snd_%d.mp3";
constexpr const char* kToolSound = "Swipe_S.mp3";
constexpr int kChatMeasuring = 6;

// Keys of the scheduled steps.
constexpr const char* kActKey = "T1_Act";
constexpr const char* kResumeKey = "T1_Resume";

}  // namespace

engine::Scene* Dress_Size::scene() {
    return makeLayerScene<Dress_Size>("Dress_Size");
}
Dress_Size* Dress_Size::create() {
    return createInstance<Dress_Size>();
}

void Dress_Size::CREATE_CHAR(engine::Node* holder) {
    CharOptions options;
    options.shoes = false;
    // The qualifier is needed: inside the class the plain name finds this one-argument member,
    // which hides the free function that takes the options.
    game::CREATE_CHAR(holder, options);
}

bool Dress_Size::init() {
    if (!PlayScene::init()) return false;
    phase_ = kMeasuring;
    // Set before the hint at the end of init, which looks up row measureStep_ - 1; a zero would
    // index before the table.
    measureStep_ = 1;

    KitSettings kit = kitFormFor("Dress_Size");
    kit.background = "Play_BG_2.png";
    kit.backTarget = "Dress_Select";
    kit.nextTarget = "Cloth_Selection";
    beginKit(kit);
    Bridge_Mp3::ITEM_Method(kChatMeasuring);

    // Just the flight targets take the canvas factors; the measuring points and label places are
    // used as written in the table. With a factor of 1.5, x 708 would become 1062.
    const Vec2 rf = canvasFactors_;
    for (int s = 0; s < kSteps; ++s)
        flightTargets_[s] = {kMeasureSteps[s].flightTarget.x * rf.x, kMeasureSteps[s].flightTarget.y * rf.y};

    customerHolder_ = engine::Node::create();
    customerHolder_->setContentSize(kHolderSize);
    customerHolder_->setAnchorPoint({0.5f, 0});
    customerHolder_->setPosition(kHolderAt);
    contentLayer_->addChild(customerHolder_, 0);
    CREATE_CHAR(customerHolder_);

    tapeStencil_ = engine::Sprite::create(kFlatTape.tape);
    // Anchored by its right edge, the stencil starts wholly to the left of the measuring point, so
    // moving it right uncovers the tape from the point outwards.
    tapeStencil_->setAnchorPoint({1, 0});
    tapeStencil_->setPosition(engine::kParked);
    tapeClip_ = engine::ClippingNode::create(tapeStencil_);
    tapeClip_->setInverted(false);
    tapeClip_->setAlphaThreshold(0);
    tapeClip_->setAnchorPoint({0.5f, 0.5f});
    tapeClip_->setPosition(0, 0);
    // Depth 1 puts the tape over the customer and the paper at 0 but under the desk at 2; the box
    // at 3 covers the tape's moving end.
    contentLayer_->addChild(tapeClip_, 1);
    tape_ = engine::Sprite::create(kFlatTape.tape);
    tape_->setAnchorPoint({0.5f, 0});
    tape_->setPosition(engine::kParked);
    tapeClip_->addChild(tape_);

    tapeBox_ = engine::Sprite::create(kFlatTape.box);
    tapeBox_->setAnchorPoint({0.5f, 0.3f});
    tapeBox_->setPosition(engine::kParked);
    contentLayer_->addChild(tapeBox_, 3);

    paper_ = engine::Sprite::create("DS_Paper.png");
    paper_->setAnchorPoint({0.5f, 1});
    paper_->setPosition(kPaperAt);
    contentLayer_->addChild(paper_, 0);

    desk_ = engine::Sprite::create("Desk_Panel_2.png");
    desk_->setAnchorPoint({0.5f, 0});
    desk_->setPosition(384, 0);
    contentLayer_->addChild(desk_, 2);

    tool_ = engine::Sprite::create("DS_Tool_1.png");
    tool_->setPosition(kToolHome);
    contentLayer_->addChild(tool_, 2);
    // A second picture follows the finger while tool_ keeps its place on the desk, so the pick-up
    // test in onTouchBegan has a fixed box to check.
    draggedTool_ = engine::Sprite::create("DS_Tool_1.png");
    draggedTool_->setPosition(engine::kParked);
    contentLayer_->addChild(draggedTool_, 2);
    // The dot's bounding box, not the tool picture's, decides whether the point is reached, so the
    // size of the tool art has no effect on the hit.
    fingerDot_ = engine::Sprite::create("dott_sprite.png");
    fingerDot_->setPosition(engine::kParked);
    contentLayer_->addChild(fingerDot_, -1);

    for (int s = 0; s < kSteps; ++s) {
        targetDots_[s] = engine::Sprite::create("dott_sprite.png");
        targetDots_[s]->setPosition(kMeasureSteps[s].point);
        // Invisible, yet its bounding box still serves the overlap test in onTouchMoved.
        targetDots_[s]->setOpacity(0);
        contentLayer_->addChild(targetDots_[s], -1);
        paperLabels_[s] = engine::Sprite::create(numbered(kLabelPicture, s + 1));
        paperLabels_[s]->setAnchorPoint({0.5f, 0});
        paperLabels_[s]->setVisible(false);
        // Being children of the paper, the labels are placed in its coordinates and would follow
        // it if it were moved.
        paper_->addChild(paperLabels_[s]);
    }
    for (int s = 0; s < kSteps; ++s) paperLabels_[s]->setPosition(kMeasureSteps[s].labelOnPaper);

    addHintHand(contentLayer_);
    addKitButtons();
    addTouchListener();

    hintToCurrentPoint();
    SCALE_START(1, tool_);
    return true;
}

void Dress_Size::hintToCurrentPoint() {
    // Needs measureStep_ between 1 and kSteps, which is why T1_Resume calls it just when another
    // step remains.
    Point_Move_Start(kToolHome, kMeasureSteps[measureStep_ - 1].point);
}

void Dress_Size::onTouchBegan(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    // The tool lies in the content layer, so it is hit where it is drawn.
    const Vec2 p = touchPointIn(touch, contentLayer_);
    if (phase_ != kMeasuring || !tool_->getBoundingBox().containsPoint(p)) return;
    playCue("Sparkle_S_4.mp3");
    Point_Hint_Stop();
    // The hint changes from showing the way to marking the goal as soon as the tool is held.
    Point_Scale_Start(kMeasureSteps[measureStep_ - 1].point);
    dragging_ = 1;
}

void Dress_Size::onTouchMoved(engine::Touch* touch, engine::Event*) {
    const Vec2 p = touchPointIn(touch, contentLayer_);
    touchPoint_ = touchPointIn(touch, this);
    if (phase_ != kMeasuring || dragging_ != 1) return;
    // Hidden at the first move rather than at the touch, so a tap without movement leaves the tool
    // on the desk.
    tool_->setVisible(false);
    draggedTool_->setPosition(p);
    fingerDot_->setPosition(p);
    // T1_Pause clears dragging_, so later moves of the same finger stop at the check above and
    // cannot start the tape twice.
    if (fingerDot_->getBoundingBox().intersectsRect(targetDots_[measureStep_ - 1]->getBoundingBox()))
        T1_Pause();
}

void Dress_Size::onTouchEnded(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    // After a hit dragging_ is already 0, so lifting the finger then neither plays the put-back
    // sound nor shows the tool again. After a miss measureStep_ is unchanged and the next drag
    // aims at the same point.
    if (phase_ != kMeasuring || dragging_ != 1) return;
    Point_Hint_Stop();
    playCue("Sparkle_S_7.mp3");
    parkDrag();
    dragging_ = 0;
}

void Dress_Size::parkDrag() {
    tool_->setVisible(true);
    tool_->setPosition(kToolHome);
    draggedTool_->setPosition(engine::kParked);
    fingerDot_->setPosition(engine::kParked);
}

void Dress_Size::T1_Pause() {
    const MeasureStep& step = kMeasureSteps[measureStep_ - 1];
    // Touches stay off for the three seconds of the whole chain (2 for the tape, 1 for the label),
    // until T1_Resume turns them on; measureStep_ therefore keeps its value across both timers.
    pauseTouches();
    Point_Hint_Stop();
    Start_Sound(kToolSound);
    draggedTool_->setPosition(engine::kParked);
    fingerDot_->setPosition(engine::kParked);
    dragging_ = 0;

    tapeStencil_->setPosition(step.point);
    tapeBox_->setPosition(step.point);
    if (!step.upright) {
        // The tape itself does not move. For the first step it lies centred on x 500 while the
        // stencil's right edge runs from 300 to 520, showing more and more of it.
        tape_->setPosition(step.point.x + kFlatTapeOffset, step.point.y);
    } else {
        tapeStencil_->setTexture(kUprightTape.tape);
        tape_->setTexture(kUprightTape.tape);
        tapeBox_->setTexture(kUprightTape.box);
        // Now the top edge is the moving one: it starts at the point, below the tape's foot, and
        // rises from y 320 to 600, so the tape appears from the bottom up.
        tapeStencil_->setAnchorPoint({0.5f, 1});
        tape_->setPosition(step.point);
    }
    // Box and stencil share time and distance, which keeps the box on the edge where the tape is
    // being uncovered.
    tapeBox_->runAction(engine::MoveBy::create(kTapeTime, step.run));
    tapeStencil_->runAction(engine::MoveBy::create(kTapeTime, step.run));
    scheduleOnce([this](float dt) { T1_Act(dt); }, kTapeTime, kActKey);
}

void Dress_Size::T1_Act(float) {
    const int s = measureStep_;
    Stop_Sound();
    playCue(numbered(kMeasureCue, s));
    flyingLabel_ = engine::Sprite::create(numbered(kLabelPicture, s));
    flyingLabel_->setAnchorPoint({0.5f, 0});
    // The box has finished its run, so the label starts at the tape's far end: (520, 520) in the
    // first step, (320, 600) in the last.
    flyingLabel_->setPosition(tapeBox_->getPosition());
    flyingLabel_->setScale(0);
    contentLayer_->addChild(flyingLabel_, 0);
    flyingLabel_->runAction(
        engine::Spawn::create({engine::ScaleTo::create(kLabelTime, 1.0f),
                               engine::MoveTo::create(kLabelTime, flightTargets_[s - 1])}));
    scheduleOnce([this](float dt) { T1_Resume(dt); }, kLabelTime, kResumeKey);
}

void Dress_Size::T1_Resume(float) {
    const int s = measureStep_;
    resumeTouches();
    if (flyingLabel_) flyingLabel_->removeFromParent();
    // Cleared along with the removal, so the member does not keep pointing at a sprite that has
    // left the scene.
    flyingLabel_ = nullptr;
    // The fixed label appears in the same call that removes the flying one, so the two look like a
    // single label landing.
    paperLabels_[s - 1]->setVisible(true);
    if (s == kSteps) {
        SCALE_STOP(1, tool_);
        Complete_Method();
        // From here the three touch handlers leave at their phase check, and measureStep_ stays at
        // kSteps, a valid row.
        phase_ = kDone;
    } else {
        measureStep_ = s + 1;
        hintToCurrentPoint();
    }
    Clean_Part_Method();
    tapeStencil_->setPosition(engine::kParked);
    tape_->setPosition(engine::kParked);
    tapeBox_->setPosition(engine::kParked);
    // The drag hid the tool and T1_Pause does not bring it back, so without this it could not be
    // seen for the next step.
    tool_->setVisible(true);
}


// --- the assist mode: the tool is tapped, then its place on the customer

bool Dress_Size::Assist_Holding() const {
    // True from the pick-up until the release or the hit, since both of those reset dragging_.
    return phase_ == kMeasuring && dragging_ == 1;
}

}  // namespace game
