/*
 * Runs the cloth tasks as a state machine: phase_ names the task in progress, dragging_ the task
 * whose piece is held, and moves and releases count only while the two agree. init builds all
 * sprites up front and hides or parks those not needed yet. Colouring the cloth and pulling the
 * tape to its last line bring up the step button, which opens the next task; dropping the tape
 * case leads straight on to the tape. The marking run pauses touches and works by timers until
 * T2_Resume sets kDone.
 */
#include "game/scenes/order/Cloth_Selection.h"

#include <string>

#include "engine/action/Action.h"
#include "game/app/GameState.h"
#include "game/kit/Names.h"
#include "game/kit/SceneFactory.h"
#include "game/kit/SoundCues.h"
#include "game/scenes/customer/SpeechBubble.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Cloth_Selection);

namespace {

using engine::Vec2;

// The swatch grid: four columns, three rows, filled row by row from the top left.
Vec2 swatchPoint(int i) {
    // The integer division gives the row and the remainder the column. Swatch 6 is in column 2,
    // row 1, which puts it at (460, 600).
    return {110.0f + 175.0f * static_cast<float>(i % 4), 790.0f - 190.0f * static_cast<float>(i / 4)};
}

// The dot at the end of each cutting line, along the tape (line k+1 at index k).
constexpr std::array<float, Cloth_Selection::kLines> kLineDotX{116, 167, 219, 271, 323,
                                                               374, 426, 477, 530, 581};
// Equal to kSliderDotY, so the slider dot meets each of these dots as it travels along the tape.
constexpr float kLineDotY = 100;

// The tape: its handle rides along y 75 (and the slider dot along y 100) between these x; the bar fills
// x / 7 percent, so the filled end stays under the handle.
constexpr float kTapeMinX = 80, kTapeMaxX = 680;
constexpr float kTapeHandleY = 75, kSliderDotY = 100;
// An x of 350 gives 50 percent. The handle's range from 80 to 680 gives about 11.4 to 97.1, so the
// bar never gets a value outside 0 to 100.
constexpr float kTapePercentPerX = 1.0f / 7.0f;
constexpr float kTapeStartPercent = 10;

// Where the picked-up tools wait on the side panel.
constexpr Vec2 kPanelToolAt{700, 512};
// The tape handle's opacity while it only marks where the case goes.
constexpr int kDropTargetOpacity = 100;
// The marking tool's hit dot sits this far above the finger.
constexpr float kMarkingDotLift = 50;
// The end of the tenth line, where the tap hint points during the marking.
constexpr Vec2 kMarkingHintAt{580, 100};

// The hints of the tasks.
constexpr Vec2 kColourHintFrom{285, 600}, kColourHintTo{384, 200};
constexpr Vec2 kCaseHintTo{80, 100};
constexpr Vec2 kTapeHintFrom{80, 150}, kTapeHintTo{600, 150};

// The marking run: 2 s of tracing while the line blinks every 0.1 s.
constexpr float kMarkingTime = 2.0f, kBlinkInterval = 0.1f, kToolFrameTime = 0.1f;
// Relative to the line's end: from the tenth dot at (581, 100) the tool finishes at (501, 300).
constexpr Vec2 kMarkingStroke{-80, 200};
constexpr Vec2 kMarkingToolAnchor{0.4f, 0.8f};

// Parking multiples of the canvas factors.
constexpr float kToolPark = 50000000, kDotPark = 500000;

const BubbleLook kChatBubble{"Choose the color of the dress.", 35, true, {1, 0}, {768, 480}, -25, 0};
constexpr int kChatClothChoice = 4;

constexpr const char* kBlinkKey = "Line_Action";
constexpr const char* kResumeKey = "T2_Resume";

}  // namespace

engine::Scene* Cloth_Selection::scene() {
    return makeLayerScene<Cloth_Selection>("Cloth_Selection");
}
Cloth_Selection* Cloth_Selection::create() {
    return createInstance<Cloth_Selection>();
}

// Multiplies one large number by both canvas factors. At factors of 1, kToolPark gives 50000000 on
// each axis, far outside the canvas, so a parked piece is neither seen nor hit.
Vec2 Cloth_Selection::parkedTimesFactors(float at) const {
    return {at * canvasFactors_.x, at * canvasFactors_.y};
}

bool Cloth_Selection::init() {
    if (!PlayScene::init()) return false;
    // The state begins at the first task. dragging_ stays 0, which equals no Phase value, so moves
    // are ignored until a piece is taken.
    selectedLine_ = 0;
    stepPresses_ = 0;
    phase_ = kColour;
    blink_ = true;

    KitSettings kit = kitFormFor("Cloth_Selection");
    // In the assist mode Back stands higher, clear of the first swatch.
    if (assistOn()) kit.backY = -60;
    kit.background = "Play_BG_3.png";
    kit.contentLayer = false;
    kit.backTarget = "Dress_Size";
    kit.nextTarget = "Cloth_Cutting";
    // The settings are handed over here, so every field has to be set before this call.
    beginKit(kit);
    Bridge_Mp3::ITEM_Method(kChatClothChoice);

    const float W = winSize_.width;
    const Vec2 rf = canvasFactors_;

    for (int i = 0; i < kSwatches; ++i) {
        swatches_[i] = engine::Sprite::create("CS_Color_Desk.png");
        swatches_[i]->setColor(paletteTint(i));
        swatches_[i]->setAnchorPoint({0.5f, 0});
        swatches_[i]->setPosition(swatchPoint(i));
        swatches_[i]->setScale(1, SCALE_Y);
        addChild(swatches_[i], 0);
        // Each swatch has a copy in the same tint, which follows the finger while the swatch
        // itself is hidden. It lies at level 10, above the cloth at 2, and its low anchor keeps
        // most of the picture above the finger.
        swatchCopies_[i] = engine::Sprite::create("CS_Color_Desk.png");
        swatchCopies_[i]->setColor(paletteTint(i));
        swatchCopies_[i]->setAnchorPoint({0.5f, 0.1f});
        swatchCopies_[i]->setPosition(engine::kParked);
        swatchCopies_[i]->setScale(1, SCALE_Y);
        addChild(swatchCopies_[i], 10);
    }

    bigCloth_ = engine::Sprite::create("CS_Big_Cloth_1.png");
    bigCloth_->setAnchorPoint({0.5f, 0});
    bigCloth_->setPosition(384, 100);
    addChild(bigCloth_, 2);
    clothOverlay_ = engine::Sprite::create("CS_Big_Cloth_2.png");
    const engine::Size cs = bigCloth_->getContentSize();
    // The overlay is a child of the cloth, so its position counts from the cloth's own corner, and
    // half the cloth's size centres it.
    clothOverlay_->setPosition(cs.width / 2, cs.height / 2);
    bigCloth_->addChild(clothOverlay_);

    tapeBar_ = engine::ProgressBar::create("CS_Major_Tap.png", kTapeStartPercent);
    tapeBar_->setDirection(engine::ProgressBar::Direction::Left);
    tapeBar_->setPosition(350, 90);
    tapeBar_->setVisible(false);
    addChild(tapeBar_, 2);

    tapeHandle_ = engine::Sprite::create("CS_Major_Box.png");
    tapeHandle_->setAnchorPoint({0.5f, 0});
    tapeHandle_->setPosition(kTapeMinX, kTapeHandleY);
    tapeHandle_->setScale(1, SCALE_Y);
    tapeHandle_->setVisible(false);
    addChild(tapeHandle_, 3);

    sliderDot_ = engine::Sprite::create("dottttttt.png");
    sliderDot_->setPosition(kTapeMinX, kSliderDotY);
    // This dot and the line dots below serve as hit boxes and positions, not as pictures to look
    // at, hence the level of -1.
    addChild(sliderDot_, -1);

    for (int k = 0; k < kLines; ++k) {
        cuttingLines_[k] = engine::Sprite::create(numbered("CS_Cutting_Line_%d.png", k + 1));
        cuttingLines_[k]->setAnchorPoint({0.5f, 0});
        cuttingLines_[k]->setPosition(350, 115);
        cuttingLines_[k]->setVisible(false);
        addChild(cuttingLines_[k], 2);
        lineDots_[k] = engine::Sprite::create("dottttttt.png");
        lineDots_[k]->setPosition(kLineDotX[k], kLineDotY);
        addChild(lineDots_[k], -1);
    }

    sidePanel_ = engine::Sprite::create("CS_Side_Panel.png");
    sidePanel_->setAnchorPoint({1, 0.5f});
    sidePanel_->setPosition(768 * rf.x, 512 * rf.y);
    sidePanel_->setScale(rf.x, rf.y);
    sidePanel_->setVisible(false);
    addChild(sidePanel_, 2);

    // Each tool is made twice: one waits on the side panel and one follows the finger. Both start
    // parked; stepButtonPressed brings in the waiting one when its task opens.
    auto panelTool = [&](const char* picture, Vec2 anchor) {
        engine::Sprite* s = engine::Sprite::create(picture);
        s->setAnchorPoint(anchor);
        s->setPosition(parkedTimesFactors(kToolPark));
        s->setScale(1, SCALE_Y);
        addChild(s, 2);
        return s;
    };
    tapeCase_ = panelTool("CS_Major_Box.png", {0.5f, 0.5f});
    draggedCase_ = panelTool("CS_Major_Box.png", {0.5f, 0.5f});
    markingTool_ = panelTool("CC_Tool_Desk_5.png", {0.5f, 0.5f});
    // Anchored near its lower end, so the picture stands above the finger during the drag.
    // T2_Pause changes this anchor for the tracing.
    draggedTool_ = panelTool("CC_Tool_Desk_5.png", {0.5f, 0.1f});

    fingerDot_ = engine::Sprite::create("dott_sprite.png");
    fingerDot_->setPosition(parkedTimesFactors(kDotPark));
    fingerDot_->setScale(1, SCALE_Y);
    addChild(fingerDot_, -1);

    addHintHand(this);
    hintHand_->setScale(1, SCALE_Y);

    chatLayer_ = engine::Layer::create();
    chatLayer_->setPosition(0, 0);
    chatLayer_->setScale(1, SCALE_Y);
    addChild(chatLayer_, 10);
    BubbleLook bubble = kChatBubble;
    // The constant's x of 768 gives way to the actual canvas width, which keeps the bubble at the
    // right edge.
    bubble.position = {W, kChatBubble.position.y};
    chatLayer_->addChild(makeSpeechBubble(bubble), 10);

    addKitButtons();
    stepButton_ = engine::Button::create("BTN_Next.png", "BTN_Next.png");
    stepButton_->setPosition(W - 60, 60);
    stepButton_->setScale(1, SCALE_Y);
    addChild(stepButton_, 9);
    stepButton_->addClickEventListener([this](engine::Button*) { stepButtonPressed(); });
    addItemButton(stepButton_);
    // The button stays hidden and dead until the first swatch has coloured the cloth.
    showStepButton(false);
    SCALE_START(stepButton_);
    SCALE_START(nextButton_);
    addTouchListener();

    // The hint starts at (285, 600), which is the place of swatch 5 in the grid, and ends on the
    // cloth.
    Point_Move_Start(kColourHintFrom, kColourHintTo);
    return true;
}

// Touch and visibility change together, because Assist_Idle_Hint takes a visible button to mean
// that the current task is done.
void Cloth_Selection::showStepButton(bool on) {
    stepButton_->setTouchEnabled(on);
    stepButton_->setVisible(on);
}

// --- the step button

void Cloth_Selection::stepButtonPressed() {
    Bridge_Mp3::Tap_Method(1);
    // Hidden at once, so one finished task gives one press. The next task has to show the button
    // again.
    showStepButton(false);
    // stepPresses_ decides which task opens: the first press starts the tape case, the second the
    // marking. A later press would only hide the button.
    if (stepPresses_ == 0) {
        stepPresses_ = 1;
        tapeCase_->setPosition(kPanelToolAt);
        SCALE_START(tapeCase_);
        tapeHandle_->setVisible(true);
        // The handle appears faintly at the tape's start as the place to drop the case;
        // tapeCaseMoved gives it full opacity.
        tapeHandle_->setOpacity(kDropTargetOpacity);
        sidePanel_->setVisible(true);
        Point_Move_Start(kPanelToolAt, kCaseHintTo);
        phase_ = kTapeCase;
    } else if (stepPresses_ == 1) {
        stepPresses_ = 2;
        markingTool_->setPosition(kPanelToolAt);
        SCALE_START(markingTool_);
        sidePanel_->setVisible(true);
        // The tape and its handle go, but the selected cutting line stays visible, as the marking
        // tool has to trace it.
        tapeBar_->setVisible(false);
        tapeHandle_->setVisible(false);
        phase_ = kMarking;
    }
}

// --- touches

void Cloth_Selection::onTouchBegan(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    // The began handlers set dragging_ only when the finger lands on their piece. In kDone no case
    // matches and the touch does nothing.
    switch (phase_) {
        case kColour:
            return colourBegan();
        case kTapeCase:
            return tapeCaseBegan();
        case kTape:
            return tapeBegan();
        case kMarking:
            return markingBegan();
        default:
            return;
    }
}

void Cloth_Selection::onTouchMoved(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    // A drag belongs to the phase it began in. When the case lands, phase_ becomes kTape and
    // dragging_ 0, so the rest of that same movement cannot pull the tape; the finger has to come
    // down again on the handle.
    if (dragging_ != phase_) return;
    switch (phase_) {
        case kColour:
            return colourMoved();
        case kTapeCase:
            return tapeCaseMoved();
        case kTape:
            return tapeMoved();
        case kMarking:
            return markingMoved();
        default:
            return;
    }
}

void Cloth_Selection::onTouchEnded(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    // A drop that already succeeded has cleared dragging_, so lifting the finger afterwards
    // neither plays the put-back sound nor restores the piece.
    if (dragging_ != phase_) return;
    switch (phase_) {
        case kColour:
            return colourEnded();
        case kTapeCase:
            return tapeCaseEnded();
        case kTape:
            dragging_ = 0;
            return;  // letting go of the tape keeps it where it is, silently
        case kMarking:
            return markingEnded();
        default:
            return;
    }
}

// --- phase 1: colour

void Cloth_Selection::colourBegan() {
    for (int i = 0; i < kSwatches; ++i) {
        if (!swatches_[i]->getBoundingBox().containsPoint(touchPoint_)) continue;
        Point_Hint_Stop();
        chatLayer_->removeAllChildren();
        playCue("Sparkle_S_4.mp3");
        // Stored as soon as the swatch is touched, since the move and end handlers find the swatch
        // and its copy through this index.
        STORE_RGB = i;
        dragging_ = kColour;
        return;
    }
}

void Cloth_Selection::colourMoved() {
    engine::Sprite* swatch = swatches_[STORE_RGB];
    engine::Sprite* copy = swatchCopies_[STORE_RGB];
    swatch->setVisible(false);
    copy->setPosition(touchPoint_);
    // The copy's box only has to touch the cloth's box; the finger itself need not reach the
    // cloth.
    if (!copy->getBoundingBox().intersectsRect(bigCloth_->getBoundingBox())) return;
    bigCloth_->setColor(paletteTint(STORE_RGB));
    clothOverlay_->setColor(paletteTint(STORE_RGB));
    Clean_Part_Method();
    swatch->setVisible(true);
    copy->setPosition(engine::kParked);
    // phase_ stays kColour, so another swatch can still recolour the cloth until the step button
    // is pressed.
    showStepButton(true);
    dragging_ = 0;
}

// Reached only when the copy was let go before touching the cloth: it is parked and the swatch
// shows again in the grid.
void Cloth_Selection::colourEnded() {
    playCue("Sparkle_S_7.mp3");
    swatches_[STORE_RGB]->setVisible(true);
    swatchCopies_[STORE_RGB]->setPosition(engine::kParked);
    dragging_ = 0;
}

// --- phase 2: the tape case

void Cloth_Selection::tapeCaseBegan() {
    if (!tapeCase_->getBoundingBox().containsPoint(touchPoint_)) return;
    playCue("Sparkle_S_4.mp3");
    Point_Hint_Stop();
    SCALE_START(tapeCase_);
    dragging_ = kTapeCase;
}

void Cloth_Selection::tapeCaseMoved() {
    // The waiting case is hidden while its double moves. After a successful drop it stays hidden,
    // because only tapeCaseEnded shows it again.
    tapeCase_->setVisible(false);
    draggedCase_->setPosition(touchPoint_);
    if (!draggedCase_->getBoundingBox().intersectsRect(tapeHandle_->getBoundingBox())) return;
    playCue("Sparkle_S_6.mp3");
    sidePanel_->setVisible(false);
    tapeBar_->setVisible(true);
    tapeHandle_->setOpacity(255);
    draggedCase_->setPosition(parkedTimesFactors(kToolPark));
    BTN_Part(tapeHandle_);
    // The one task change without the step button: the tape can be pulled as soon as the case is
    // in place.
    phase_ = kTape;
    dragging_ = 0;
    Point_Move_Start(kTapeHintFrom, kTapeHintTo);
}

void Cloth_Selection::tapeCaseEnded() {
    playCue("Sparkle_S_7.mp3");
    tapeCase_->setVisible(true);
    draggedCase_->setPosition(parkedTimesFactors(kToolPark));
    dragging_ = 0;
}

// --- phase 201: the tape

void Cloth_Selection::tapeBegan() {
    if (!tapeHandle_->getBoundingBox().containsPoint(touchPoint_)) return;
    Point_Hint_Stop();
    dragging_ = kTape;
}

void Cloth_Selection::tapeMoved() {
    const float x = touchPoint_.x;
    // Outside the range the move is dropped and the tape keeps its last length; the drag goes on
    // and takes effect again once the finger is back inside.
    if (!(x > kTapeMinX && x < kTapeMaxX)) return;
    tapeBar_->setPercent(x * kTapePercentPerX);
    tapeHandle_->setPosition(x, kTapeHandleY);
    sliderDot_->setPosition(x, kSliderDotY);
    // Looks for a line dot under the slider dot. At x 271 it sits exactly on the dot of index 3,
    // the fourth line. If two dots overlap it, the lower index wins, and between dots the last
    // line stays selected.
    for (int k = 0; k < kLines; ++k) {
        if (!lineDots_[k]->getBoundingBox().intersectsRect(sliderDot_->getBoundingBox())) continue;
        selectedLine_ = k;
        Show_Tap_Line();
        return;
    }
}

void Cloth_Selection::Show_Tap_Line() {
    for (engine::Sprite* line : cuttingLines_) line->setVisible(false);
    cuttingLines_[selectedLine_]->setVisible(true);
    // Pulling the tape back to a shorter line hides the button again, so the marking task always
    // begins with the tenth line selected.
    showStepButton(selectedLine_ == kLines - 1);
    playCue("Tap_8.mp3");
}

// --- phase 3: marking

void Cloth_Selection::markingBegan() {
    if (!markingTool_->getBoundingBox().containsPoint(touchPoint_)) return;
    playCue("Sparkle_S_4.mp3");
    Point_Hint_Stop();
    SCALE_START(markingTool_);
    // The hint now points at the end of the tenth line, the place where the tool has to go.
    Point_Scale_Start(kMarkingHintAt);
    dragging_ = kMarking;
}

void Cloth_Selection::markingMoved() {
    markingTool_->setVisible(false);
    draggedTool_->setPosition(touchPoint_);
    // The hit point is 50 above the finger, so a finger at (581, 50) puts it right on the tenth
    // line's dot at (581, 100).
    fingerDot_->setPosition(touchPoint_.x, touchPoint_.y + kMarkingDotLift);
    if (fingerDot_->getBoundingBox().intersectsRect(lineDots_[selectedLine_]->getBoundingBox())) T2_Pause();
}

// Handles a release before the line's end was reached: the tool is back on the panel and the task
// can be tried again.
void Cloth_Selection::markingEnded() {
    playCue("Sparkle_S_7.mp3");
    Point_Hint_Stop();
    markingTool_->setVisible(true);
    draggedTool_->setPosition(engine::kParked);
    fingerDot_->setPosition(engine::kParked);
    dragging_ = 0;
}

// --- the marking run

void Cloth_Selection::T2_Pause() {
    // Touches stop first; otherwise further moves over the dot would start the sound, the timers
    // and the stroke again.
    pauseTouches();
    Start_Sound("Twizzer.mp3");
    Point_Hint_Stop();
    sidePanel_->setVisible(false);
    schedule([this](float dt) { Line_Action(dt); }, kBlinkInterval, kBlinkKey);
    // With the anchor moved up to 0.8, the spot near the picture's top lies on the line's end, and
    // the body of the tool hangs below it.
    draggedTool_->setAnchorPoint(kMarkingToolAnchor);
    draggedTool_->setPosition(lineDots_[selectedLine_]->getPosition());
    Cut_Anim_Start();
    draggedTool_->runAction(engine::MoveBy::create(kMarkingTime, kMarkingStroke));
    // Set to the length of the stroke, so touches return as the tool arrives. The frame animation
    // and the blink have no end of their own and are stopped in T2_Resume.
    scheduleOnce([this](float dt) { T2_Resume(dt); }, kMarkingTime, kResumeKey);
}

void Cloth_Selection::Line_Action(float) {
    // Toggled every 0.1 s, which gives about twenty changes during the 2 s stroke.
    blink_ = !blink_;
    cuttingLines_[selectedLine_]->setVisible(blink_);
}

void Cloth_Selection::Cut_Anim_Start() {
    engine::Animation anim;
    anim.addSpriteFrameWithFile("CC_Tool_Up_5_1.png");
    anim.addSpriteFrameWithFile("CC_Tool_Up_5_2.png");
    anim.setDelayPerUnit(kToolFrameTime);
    // Runs beside the MoveBy on the same sprite: one swaps the pictures while the other moves it.
    draggedTool_->runAction(engine::RepeatForever::create(engine::Animate::create(anim)));
}

void Cloth_Selection::Cut_Anim_Stop() {
    // Ends the endless frame loop and whatever is left of the stroke; only then is the still
    // picture set, so no frame can replace it.
    draggedTool_->stopAllActions();
    draggedTool_->setTexture("CC_Tool_Up_5.png");
}

void Cloth_Selection::T2_Resume(float) {
    resumeTouches();
    Stop_Sound();
    Cut_Anim_Stop();
    markingTool_->setPosition(engine::kParked);
    draggedTool_->setPosition(engine::kParked);
    fingerDot_->setPosition(engine::kParked);
    unschedule(kBlinkKey);
    Complete_Method();
    // dragging_ still holds kMarking here, so the change of phase also makes any late move or
    // release of that drag count for nothing.
    phase_ = kDone;
}


// --- the assist mode: the swatch flies to the cloth and the tape runs to its tenth line once tapped; the
// tape case and the marking tool are tapped, then their place

bool Cloth_Selection::Assist_Holding() const {
    // Naming the four phases leaves out kDone, in which nothing can be held.
    return dragging_ == phase_ && (phase_ == kColour || phase_ == kTapeCase || phase_ == kTape || phase_ == kMarking);
}

// Gives the end point in world coordinates, whatever the start, hence the unnamed first parameter.
// For the tape it is (581, 75) in this scene's space, which lets tapeMoved find the tenth dot.
// False leaves goal untouched.
bool Cloth_Selection::Assist_Tap_Goal(Vec2, Vec2& goal) const {
    if (phase_ == kColour) {
        goal = bigCloth_->getParent()->convertToWorldSpace(bigCloth_->getPosition());
        return true;
    }
    if (phase_ == kTape) {
        goal = convertToWorldSpace({kLineDotX[kLines - 1], kTapeHandleY});
        return true;
    }
    return false;
}

bool Cloth_Selection::Assist_Idle_Hint() {
    // Once the tape reached its tenth line, or the colour is on the cloth, the step button is the way on.
    if (!stepButton_->isVisible()) return false;
    Point_Scale_Start(stepButton_->getPosition());
    return true;
}

}  // namespace game
