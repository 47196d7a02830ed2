/*
 * Runs the dress-cutting game as a chain of phases held in cuttingPhase_: spray, iron, trace the
 * outline with the pen, pin, pick up the scissors, cut, done. The touch handlers pass each touch
 * to the step for the current phase, and moves and releases count just while activeTool_ equals
 * that phase, so a step ends a gesture by changing either value. The dress's tables in cut_ give
 * K_ edges; the pen and the scissors work through them dot by dot, sharing the step methods, which
 * tracingMode_ switches between drawing lines and dropping waste pieces. Tools, dots, pins and
 * pieces are children of the cloth, so their positions compare directly.
 */
#include "game/scenes/cutting/Cloth_Cutting.h"

#include <cstdio>
#include <string>

#include "engine/action/Action.h"
#include "engine/core/Log.h"
#include "game/app/GameState.h"
#include "game/app/Palette.h"
#include "game/kit/Names.h"
#include "game/kit/SoundCues.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Cloth_Cutting);

using engine::Vec2;

namespace {

// The five tools, by the number in their picture names.
struct ToolRow {
    Vec2 desk;              // where the desk tool lies, in the scene layer
    Vec2 liftedAnchor;      // anchor of the tool in the hand
    // Added to the touch point to place the tool's finger dot, the box that fingerMeets tests
    // against dots, pins and cloth.
    Vec2 fingerOffset;      // the working point from the touch point
    const char* particles;  // on the lifted tool
    Vec2 particlesAt;       // in the lifted tool
    bool particlesRunning;  // false: hidden until the tool is picked up from the cloth
    const char* loop;       // the looping tool sound of its strokes
};
// Row 0 is empty so that tool numbers 1 to 5 index the table directly.
constexpr ToolRow kTools[6] = {
    {},
    {{184, 5}, {0.5f, 0.1f}, {-50, 130}, "Spray_Part.plist", {0, 141}, true, "Liquid_S.mp3"},
    {{584, 5}, {0.2f, 0.1f}, {0, 80}, "Iron_Part.plist", {60, 60}, true, "Dryer_SFX.mp3"},
    {{154, 5}, {0.9f, 0.1f}, {-70, 80}, "Pen_Part.plist", {14, 96}, false, "Mask.mp3"},
    {{414, 5}, {0.6f, 1.0f}, {0, -100}, "Pin_Part.plist", {9, 12}, true, nullptr},
    {{654, 5}, {0.5f, 0.1f}, {0, 120}, "Cut_Part.plist", {44, 138}, false, "Twizzer.mp3"},
};
// Show_Phase_2 moves every desk tool left by the same distance, so this value both parks tools 3
// to 5 and brings them in.
constexpr float kDeskOffscreen = 768;  // desk tools wait just right of the screen

// Where a tool lies on the cloth between strokes, from the last dot reached.
constexpr Vec2 kPenRest{70, -90};
constexpr Vec2 kScissorsRest{0, -120};

// Marks a dot as reached on screen; the logic itself goes by the dot's tag.
constexpr engine::Color3B kReachedGreen{0, 255, 0};

Vec2 toVec(cutting::CutPoint p) {
    return {p.x, p.y};
}

Vec2 centreOf(const engine::Node* n) {
    return {n->getContentSize().width / 2, n->getContentSize().height / 2};
}

engine::Sprite* addSprite(engine::Node* parent, const std::string& pic, Vec2 at, int z,
                          Vec2 anchor = {0.5f, 0.5f}) {
    engine::Sprite* s = engine::Sprite::create(pic);
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

}  // namespace

bool Cloth_Cutting::init() {
    if (!PlayScene::init()) return false;
    cuttingPhase_ = PHASE_SPRAY;
    activeTool_ = 0;
    tracingMode_ = 0;
    // These hold the index of the next dot to reach, which is also the number reached so far; the
    // rest positions use the value minus one.
    nextOutlineDot_ = nextCutDot_ = 0;

    KitSettings k = kitFormFor("Cloth_Cutting");
    k.background = "Play_BG_4.png";
    k.contentLayerCentred = true;
    k.contentLayerZ = 1;
    k.backTarget = "Cloth_Selection";
    k.nextTarget = "Play_Level";
    beginKit(k);

    // 1. the five counts of the dress
    cut_ = cutting::dressCut(STORE_WEAR);
    // K_ 0 means the dress has no tables. The scene still opens and can be sprayed and ironed;
    // onTouchBegan turns away touches in the phases after that.
    if (cut_.K == 0)
        engine::log(engine::LogLevel::Error, "Cloth_Cutting: no cutting tables for STORE_WEAR " +
                                                 std::to_string(STORE_WEAR) + " (dresses are 1 to 19)");
    outlineDotCount_ = cut_.outlineDots;
    pinCount_ = cut_.pins;
    cutDotCount_ = cut_.cutDots;
    pieceCount_ = cut_.pieces;
    lineCount_ = cut_.lines;
    K_ = cut_.K;

    // 2. desk positions and palette
    for (int t = 1; t <= 5; ++t) deskPositions_[t] = kTools[t].desk;
    for (std::size_t i = 0; i < kPalette.size(); ++i)
        colourPalette_[i] = {kPalette[i].r, kPalette[i].g, kPalette[i].b};
    // The remainder keeps the index within twelve colours: a stored value of 14 picks entry 2.
    const engine::Color3B clothColour = colourPalette_[static_cast<std::size_t>(STORE_RGB) % 12];

    // 3. the cloth
    cloth_ = addSprite(contentLayer_, "CC_Main_Cloth_1.png", {384, 190}, 2, {0.5f, 0});
    cloth_->setColor(clothColour);
    const Vec2 mid = centreOf(cloth_);

    // 4. outline dots with their numbers
    HDot_SET(STORE_WEAR);
    for (int i = 0; i < outlineDotCount_; ++i) {
        engine::Sprite* dot = addSprite(cloth_, "Dot_Hint.png", outlinePoints_[i], 3);
        dot->setVisible(false);
        // The tag holds the dot's own index until the dot is reached, when it becomes DOT_REACHED.
        // The trace checks it so that a dot counts once.
        dot->setTag(i);
        const engine::Size ds = dot->getContentSize();
        // The number is a child of its dot, so it shows and hides with it. Pictures count from 1:
        // dot 0 carries number 1.
        addSprite(dot, numbered("Num_Hint_%d.png", i + 1), {ds.width / 2, ds.height + 15}, 3);
        outlineDots_.push_back(dot);
    }

    // 5. pieces, then lines
    for (int i = 0; i < pieceCount_; ++i) {
        // Piece 0 is the part that stays; pieces 1 to K_ are the waste that falls away edge by
        // edge. All wait hidden until Release_Phase_2 swaps them in for the cloth.
        engine::Sprite* p = addSprite(cloth_, numbered("DC_Cloth_Cut_%d_%d.png", STORE_WEAR, i + 1), mid, 0);
        p->setVisible(false);
        p->setColor(clothColour);
        pieces_.push_back(p);
    }
    for (int j = 0; j < lineCount_; ++j) {
        // The first K_ lines are the pen's, one for each traced edge. From index K_ on come the
        // lines that guide the scissors; with K_ 3 those start at lines_[3].
        engine::Sprite* l = addSprite(cloth_, numbered("DC_Cloth_Line_%d_%d.png", STORE_WEAR, j + 1), mid, 1);
        l->setVisible(false);
        lines_.push_back(l);
    }

    // 6. pins: spot (the hit box, beneath the cloth), pin and spinning marker
    PDot_SET(STORE_WEAR);
    // Spots, pins and markers are filled together, so one index fits all three. The second bound
    // keeps the loop inside the fixed marker array.
    for (int i = 0; i < pinCount_ && i < static_cast<int>(pinMarkers_.size()); ++i) {
        engine::Sprite* spot = addSprite(cloth_, "Dot_Hint.png", pinPoints_[i], -1);
        spot->setTag(PIN_OPEN);
        pinSpots_.push_back(spot);
        engine::Sprite* pin = addSprite(cloth_, "CC_Pin_Cut_1.png", pinPoints_[i], 3, {0.5f, 0});
        pin->setVisible(false);
        pins_.push_back(pin);
        // The marker waits parked and already animated; Pin_Hint_Start moves it onto its spot when
        // the pin tool is picked up.
        engine::Sprite* marker = addSprite(cloth_, "Stone_Hint.png", engine::kParked, 5);
        marker->runAction(engine::RepeatForever::create(engine::RotateBy::create(5, 360)));
        marker->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::ScaleTo::create(1, 0.5f), engine::ScaleTo::create(1, 1)})));
        pinMarkers_[i] = marker;
    }

    // 7. cut dots
    CDot_SET(STORE_WEAR);
    for (int i = 0; i < cutDotCount_; ++i) {
        engine::Sprite* dot = addSprite(cloth_, "Dot_Hint.png", cutPoints_[i], 3);
        dot->setVisible(false);
        dot->setTag(i);
        cutDots_.push_back(dot);
    }

    // 8. crumple and water overlays
    crumpleOverlay_ = addSprite(cloth_, "CC_Cloth_Crush_1.png", mid, 0);
    crumpleOverlay_->setColor(clothColour);
    // The tags of the two overlays count rubbing moves: the water overlay's for spraying, this
    // one's for ironing. Because the count lives there, lifting the finger midway loses no
    // progress.
    crumpleOverlay_->setTag(0);
    waterOverlay_ = addSprite(cloth_, "CC_Cloth_Water.png", {320.5f, 323}, 1);
    waterOverlay_->setOpacity(0);
    waterOverlay_->setTag(0);

    // 9. the tools: on the desk (waiting off-screen), in the hand (parked) and their finger dots
    for (int t = 1; t <= 5; ++t) {
        engine::Sprite* desk = addSprite(this, numbered("CC_Tool_Desk_%d.png", t),
                                         deskPositions_[t] + Vec2{kDeskOffscreen, 0}, 0, {0.5f, 0});
        desk->setScale(1, SCALE_Y);
        deskTools_[t] = desk;
        // Lifted tools hang on the cloth, not on the scene layer like the desk tools, so they can
        // be set straight to dot positions. Their z of 5 puts them above the dots and pins.
        liftedTools_[t] = addSprite(cloth_, numbered("CC_Tool_Up_%d.png", t), engine::kParked, 5);
        engine::Sprite* finger = addSprite(cloth_, "dott_sprite.png", engine::kParked, 5);
        // Transparent because the finger dot serves as a hit box; what the player sees is the
        // lifted tool.
        finger->setOpacity(0);
        fingerDots_[t] = finger;
    }
    // Spraying and ironing come first, so their tools start on the desk while the other three wait
    // to the right.
    deskTools_[1]->setPosition(deskPositions_[1]);
    deskTools_[2]->setPosition(deskPositions_[2]);
    for (int t = 1; t <= 5; ++t) liftedTools_[t]->setAnchorPoint(kTools[t].liftedAnchor);

    // 10. tool particles, hint hand, progress bar, buttons, touches
    std::array<engine::Node**, 6> particles{nullptr,        &sprayParticles_, &ironParticles_,
                                            &penParticles_, &pinParticles_,   &cutParticles_};
    // Each entry of the array points to a member, so the loop fills the named particle fields that
    // the touch handlers use later.
    for (int t = 1; t <= 5; ++t) {
        engine::Node* p = makeParticles(kTools[t].particles);
        p->setPosition(kTools[t].particlesAt);
        p->setVisible(kTools[t].particlesRunning);
        liftedTools_[t]->addChild(p, 0);
        *particles[t] = p;
    }
    addHintHand(cloth_);
    progressBack_ = addSprite(this, "PBar_Back.png", {50, 500}, 5);
    // The bar is turned a quarter, so its own x axis runs vertically on screen; that is why
    // SCALE_Y goes into x here and into y for the desk tools.
    progressBack_->setScale(SCALE_Y, 1);
    progressBack_->setRotation(-90);
    progressBack_->setVisible(false);
    progressBar_ = engine::ProgressBar::create("PBar_Front.png", 0);
    progressBar_->setDirection(engine::ProgressBar::Direction::Left);
    progressBar_->setPosition(centreOf(progressBack_));
    progressBack_->addChild(progressBar_, 0);
    addKitButtons();
    addTouchListener();

    // 11. the first task starts at once
    pulseDeskTool(1);
    return true;
}

// --- point tables

// Each appends the points of `dress`; a dress outside 1 to 19 has none.
void Cloth_Cutting::HDot_SET(int dress) {
    for (const auto& p : cutting::dressCut(dress).outline) outlinePoints_.push_back(toVec(p));
}

void Cloth_Cutting::PDot_SET(int dress) {
    for (const auto& p : cutting::dressCut(dress).pinPoints) pinPoints_.push_back(toVec(p));
}

void Cloth_Cutting::CDot_SET(int dress) {
    for (const auto& p : cutting::dressCut(dress).cut) cutPoints_.push_back(toVec(p));
}

// Returns the number k of the edge that ends at outline dot i, or 0 when the dot lies inside an
// edge. The search leaves out s[0], where the trace starts, and s[K_]; the trace's end is handled
// by its caller. With K_ 3 and s = 0, 4, 9, 12, dot 4 gives 1, dot 9 gives 2 and dot 12 gives 0.
int Cloth_Cutting::edgeCutAtOutline(int i) const {
    for (int k = 1; k < K_; ++k)
        if (cut_.s[k] == i) return k;
    return 0;
}

// The same search over the cut dots, with the scissors' edge table c.
int Cloth_Cutting::edgeCutAtCut(int i) const {
    for (int k = 1; k < K_; ++k)
        if (cut_.c[k] == i) return k;
    return 0;
}

// --- hint runs

void Cloth_Cutting::hintRun(const std::vector<Vec2>& points, int count, int start) {
    // Moves the hint hand along `count` dots from `start`, over and over. An out-of-range start
    // leaves the hand as it was; a run that is too long, or has no move time, leaves it standing
    // on the first dot.
    if (!hintHand_ || start < 0 || start >= static_cast<int>(points.size())) return;
    hintHand_->stopAllActions();
    hintHand_->setPosition(points[start]);
    const float d = cutting::hintMoveSeconds(count);
    if (d <= 0 || start + count > static_cast<int>(points.size())) return;
    std::vector<engine::FiniteTimeAction*> run;
    for (int i = start + 1; i < start + count; ++i) run.push_back(engine::MoveTo::create(d, points[i]));
    // A move of zero seconds jumps the hand back to the start before the loop repeats. With start
    // 4 and count 6 it glides over dots 5 to 9, then jumps to 4.
    run.push_back(engine::MoveTo::create(0, points[start]));
    hintHand_->runAction(engine::RepeatForever::create(engine::Sequence::create(run)));
}

void Cloth_Cutting::HDOT_MOVE(int count, int start) {
    hintRun(outlinePoints_, count, start);
}

void Cloth_Cutting::CDOT_MOVE(int count, int start) {
    hintRun(cutPoints_, count, start);
}

// --- tools

void Cloth_Cutting::placeFinger(int tool, Vec2 at) {
    // In the assist mode the tool works right under the finger (its picture sits off it instead).
    const Vec2 offset = kTools[tool].fingerOffset;
    // Tool and finger dot stay the same offset apart in both modes; what changes is which of them
    // sits under the finger. For the pen, with offset (-70, 80) and a touch at (300, 200), the dot
    // goes to (230, 280) normally; in the assist mode the dot is at (300, 200) and the pen at
    // (370, 120).
    liftedTools_[tool]->setPosition(assistOn() ? at - offset : at);
    fingerDots_[tool]->setPosition(assistOn() ? at : at + offset);
}

// Both boxes on screen: the finger dots live in the cloth, while the cloth's own box is in the content layer.
bool Cloth_Cutting::fingerMeets(int tool, const engine::Node* target) const {
    return fingerDots_[tool]->getWorldBoundingBox().intersectsRect(target->getWorldBoundingBox());
}

void Cloth_Cutting::hideToolParticles() {
    penParticles_->setVisible(false);
    cutParticles_->setVisible(false);
}

// --- touches

void Cloth_Cutting::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // Desk tools are children of the scene layer and lifted tools of the cloth, so the touch is
    // needed in both coordinate systems.
    const Vec2 onDesk = touchPointIn(touch, this);
    const Vec2 onCloth = touchPointIn(touch, cloth_);
    auto touchesDesk = [&](int tool) { return deskTools_[tool]->getBoundingBox().containsPoint(onDesk); };
    auto touchesLifted = [&](int tool) {
        return liftedTools_[tool]->getBoundingBox().containsPoint(onCloth);
    };
    // Without the dress's tables (a dress number outside 1 to 19) there is nothing to trace, pin or cut.
    if (K_ == 0 && cuttingPhase_ > PHASE_IRON) return;
    switch (cuttingPhase_) {
        case PHASE_SPRAY:
        case PHASE_IRON:
            if (touchesDesk(cuttingPhase_)) {
                Bridge_Mp3::Effect_Method(4);
                // Setting the active tool to the phase is what lets the following moves and the
                // release through.
                activeTool_ = cuttingPhase_;
            }
            break;
        case PHASE_PEN:
            if (touchesDesk(3)) {
                Bridge_Mp3::Effect_Method(4);
                activeTool_ = 3;
                // The pulse ends while the pen is held. If the finger lifts before the first dot
                // is reached, onTouchEnded starts it again.
                stopDeskTool(3);
                Point_Scale_Start(outlinePoints_[0]);
            }
            break;
        case PHASE_PIN:
            if (touchesDesk(4)) {
                Bridge_Mp3::Effect_Method(4);
                Pin_Hint_Start();
                stopDeskTool(4);
                activeTool_ = 4;
            }
            break;
        case PHASE_SCISSORS:
            if (touchesDesk(5)) {
                Bridge_Mp3::Effect_Method(4);
                Point_Scale_Start(cutPoints_[0]);
                activeTool_ = 5;
            }
            break;
        case PHASE_PEN_TRACE:
            if (touchesLifted(3)) {
                Bridge_Mp3::Effect_Method(4);
                penParticles_->setVisible(true);
                Point_Hint_Stop();
                // While tracing, the active tool takes the phase's value instead of the tool
                // number 3. A finger still down from reaching the first dot therefore does not
                // carry on tracing; the pen must be touched again.
                activeTool_ = PHASE_PEN_TRACE;
            }
            break;
        case PHASE_CUT:
            if (touchesLifted(5)) {
                Bridge_Mp3::Effect_Method(4);
                cutParticles_->setVisible(true);
                Point_Hint_Stop();
                activeTool_ = PHASE_CUT;
                Cut_Anim_Start();
            }
            break;
        default:
            break;
    }
}

void Cloth_Cutting::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // Drops moves made with no tool in hand, and those left over from a gesture whose step has
    // already moved the phase on.
    if (activeTool_ != cuttingPhase_) return;
    const Vec2 at = touchPointIn(touch, cloth_);
    switch (cuttingPhase_) {
        case PHASE_SPRAY:
        case PHASE_IRON:
            rubMove(cuttingPhase_, at);
            break;
        case PHASE_PEN:
            penMove(at);
            break;
        case PHASE_PEN_TRACE:
            penTraceMove(at);
            break;
        case PHASE_PIN:
            pinMove(at);
            break;
        case PHASE_SCISSORS:
            scissorsMove(at);
            break;
        case PHASE_CUT:
            cutMove(at);
            break;
        default:
            break;
    }
}

void Cloth_Cutting::onTouchEnded(engine::Touch*, engine::Event*) {
    // A step that completes a phase or an edge leaves activeTool_ different from the phase, so
    // this release code is skipped. Such a step has to stop the sound and put the tool away
    // itself.
    if (activeTool_ != cuttingPhase_) return;
    switch (cuttingPhase_) {
        case PHASE_SPRAY:
        case PHASE_IRON: {
            const int tool = cuttingPhase_;
            Stop_Sound();
            Bridge_Mp3::Effect_Method(7);
            progressBack_->setVisible(false);
            deskTools_[tool]->setVisible(true);
            park(liftedTools_[tool]);
            park(fingerDots_[tool]);
            break;
        }
        case PHASE_PEN:
            Point_Hint_Stop();
            pulseDeskTool(3);
            Bridge_Mp3::Effect_Method(7);
            deskTools_[3]->setVisible(true);
            park(liftedTools_[3]);
            park(fingerDots_[3]);
            break;
        case PHASE_PIN:
            Pin_Hint_Stop();
            pulseDeskTool(4);
            Bridge_Mp3::Effect_Method(7);
            deskTools_[4]->setVisible(true);
            park(liftedTools_[4]);
            park(fingerDots_[4]);
            break;
        case PHASE_SCISSORS:
            Point_Hint_Stop();
            Bridge_Mp3::Effect_Method(7);
            deskTools_[5]->setVisible(true);
            park(liftedTools_[5]);
            park(fingerDots_[5]);
            break;
        case PHASE_PEN_TRACE:
            Stop_Sound();
            Bridge_Mp3::Effect_Method(7);
            penParticles_->setVisible(false);
            // penMove sets the next dot to 1 before this phase begins, so the index minus one is
            // valid. The pen is left beside the last reached dot, where it can be picked up again.
            liftedTools_[3]->setPosition(outlinePoints_[nextOutlineDot_ - 1] + kPenRest);
            park(fingerDots_[3]);
            break;
        case PHASE_CUT:
            Stop_Sound();
            cutParticles_->setVisible(false);
            Bridge_Mp3::Effect_Method(7);
            // Ends the snipping and restores the still picture, since the animation may stop on
            // either of its two frames.
            Cut_Anim_Stop();
            liftedTools_[5]->setPosition(cutPoints_[nextCutDot_ - 1] + kScissorsRest);
            park(fingerDots_[5]);
            break;
        default:
            break;
    }
    activeTool_ = 0;
}

// --- spraying and ironing

void Cloth_Cutting::rubMove(int tool, Vec2 at) {
    const bool spraying = tool == 1;
    // Spraying counts on the water overlay and wets it; ironing counts on the crumple overlay and dries both.
    engine::Sprite* counter = spraying ? waterOverlay_ : crumpleOverlay_;
    deskTools_[tool]->setVisible(false);
    placeFinger(tool, at);
    Start_Sound(kTools[tool].loop);
    // Each move event that overlaps the cloth counts as one step, however far the finger went. At
    // RUB_MOVES the counting stops.
    if (fingerMeets(tool, cloth_) && counter->getTag() != RUB_MOVES) {
        progressBack_->setVisible(true);
        counter->setTag(counter->getTag() + 1);
        // The division is between integers, so the bar rises one percent every two moves: tags 50
        // and 51 both show 25.
        progressBar_->setPercent(static_cast<float>(counter->getTag() / 2));
        if (spraying) {
            waterOverlay_->setOpacity(static_cast<std::uint8_t>(waterOverlay_->getOpacity() + 1));
        } else {
            waterOverlay_->setOpacity(static_cast<std::uint8_t>(waterOverlay_->getOpacity() - 1));
            crumpleOverlay_->setOpacity(static_cast<std::uint8_t>(crumpleOverlay_->getOpacity() - 1));
        }
        // Everything below runs once, on the move that brings the count to RUB_MOVES.
        if (counter->getTag() != RUB_MOVES) return;
        Stop_Sound();
        cloth_->setTexture(spraying ? "CC_Main_Cloth_2.png" : "CC_Main_Cloth_3.png");
        progressBack_->setVisible(false);
        if (spraying) {
            // Jumps to fully wet whatever the count had built up, so ironing dries down from 255:
            // ten ironing moves leave 245.
            waterOverlay_->setOpacity(255);
        } else {
            waterOverlay_->setOpacity(0);
            crumpleOverlay_->setOpacity(0);
        }
        stopDeskTool(tool);
        pulseDeskTool(tool + 1);
        Clean_Part_Method();
        deskTools_[tool]->setVisible(true);
        park(liftedTools_[tool]);
        park(fingerDots_[tool]);
        if (spraying) {
            cuttingPhase_ = PHASE_IRON;  // the active tool stays 1 until desk tool 2 is touched
        } else {
            cuttingPhase_ = PHASE_PEN;
            activeTool_ = 0;
            // For this second the phase is already PHASE_PEN, but the pen is still off-screen and
            // cannot be touched.
            scheduleOnce([this](float dt) { Show_Phase_2(dt); }, 1.0f, "Show_Phase_2");
        }
    }
}

// --- desk change

void Cloth_Cutting::Show_Phase_2(float) {
    // Touches stay off while the desk slides. Tools 1 and 2 leave to the left (184 - 768 = -584),
    // while the pen, waiting at 154 + 768 = 922, arrives at 154.
    pauseTouches();
    for (int t = 1; t <= 5; ++t)
        deskTools_[t]->runAction(
            engine::EaseBackOut::create(engine::MoveBy::create(1.0f, {-kDeskOffscreen, 0})));
    scheduleOnce([this](float dt) { Release_Phase_2(dt); }, 1.0f, "Release_Phase_2");
}

void Cloth_Cutting::Release_Phase_2(float) {
    resumeTouches();
    // The uncut cloth is made transparent, not hidden, because pieces, dots and tools are its
    // children. The pieces together take its place.
    cloth_->setOpacity(0);
    for (auto* p : pieces_) p->setVisible(true);
}

// --- pen

void Cloth_Cutting::penMove(Vec2 at) {
    placeFinger(3, at);
    tracingMode_ = MODE_PEN;
    // Repeats on each move until the first dot is reached; showing dots that already show changes
    // nothing.
    if (nextOutlineDot_ == 0) Show_Cutting_Step_1();
    engine::Sprite* first = outlineDots_[0];
    if (fingerMeets(3, first) && first->getTag() == 0) {
        Bridge_Mp3::Effect_Method(6);
        first->setColor(kReachedGreen);
        first->setTag(DOT_REACHED);
        nextOutlineDot_ = 1;
        // Leaves activeTool_ at the pen's number, so the current gesture ends here. That is why
        // the pen is laid down and its finger dot parked at once instead of on release.
        cuttingPhase_ = PHASE_PEN_TRACE;
        Point_Hint_Stop();
        liftedTools_[3]->setPosition(outlinePoints_[0] + kPenRest);
        park(fingerDots_[3]);
        // Both ends of the edge belong to the run, hence the + 1: from dot 0 to dot 4 the hand
        // visits 5 dots.
        HDOT_MOVE(cut_.s[1] - cut_.s[0] + 1, cut_.s[0]);
    }
}

void Cloth_Cutting::penTraceMove(Vec2 at) {
    placeFinger(3, at);
    Start_Sound(kTools[3].loop);
    // Just the next dot is tested, so the dots must be reached in order and one move event reaches
    // at most one.
    const int i = nextOutlineDot_;
    if (i >= outlineDotCount_) return;
    engine::Sprite* dot = outlineDots_[i];
    if (!fingerMeets(3, dot) || dot->getTag() != i) return;
    dot->setColor(kReachedGreen);
    dot->setTag(DOT_REACHED);
    nextOutlineDot_ = i + 1;
    // An edge end inside the outline lays the pen down and moves the hint to the next edge, which
    // begins at this same dot. The last dot is no such edge end and closes the outline.
    if (const int k = edgeCutAtOutline(i)) {
        HDOT_MOVE(cut_.s[k + 1] - cut_.s[k] + 1, cut_.s[k]);
        Show_Cutting_Step(k + 1);
    } else if (i == outlineDotCount_ - 1) {
        SHOW_CUT_END();
    }
}

// --- pins

void Cloth_Cutting::pinMove(Vec2 at) {
    // The pins can go in any order, so each open spot is tested.
    placeFinger(4, at);
    for (std::size_t i = 0; i < pinSpots_.size(); ++i) {
        if (!fingerMeets(4, pinSpots_[i]) || pinSpots_[i]->getTag() != PIN_OPEN) continue;
        playCue("Tap_6.mp3");
        pinSpots_[i]->setTag(PIN_PLACED);
        pins_[i]->setVisible(true);
        pinMarkers_[i]->setVisible(false);
        pinMarkers_[i]->stopAllActions();
        Pin_Hint_Stop();
        park(liftedTools_[4]);
        park(fingerDots_[4]);
        // Ends the gesture, so each pin needs the tool to be picked up from the desk again.
        activeTool_ = 0;
        // The pulse must start before Pin_Count, which stops it again when this was the last pin.
        pulseDeskTool(4);
        Pin_Count(0);
    }
}

void Cloth_Cutting::Pin_Hint_Start() {
    // Markers of placed pins are moved too, but pinMove has made them invisible, so the open spots
    // alone are pointed out.
    for (std::size_t i = 0; i < pinSpots_.size(); ++i) pinMarkers_[i]->setPosition(pinPoints_[i]);
}

void Cloth_Cutting::Pin_Hint_Stop() {
    for (std::size_t i = 0; i < pinSpots_.size(); ++i) park(pinMarkers_[i]);
}

// Counts the placed spots on top of `start` and opens the scissors phase when the total reaches
// pinCount_. With three pins, the first two calls change nothing and the third moves on.
void Cloth_Cutting::Pin_Count(int start) {
    int count = start;
    for (auto* spot : pinSpots_) {
        if (spot->getTag() != PIN_PLACED) continue;
        if (++count != pinCount_) continue;
        park(liftedTools_[4]);
        park(fingerDots_[4]);
        cuttingPhase_ = PHASE_SCISSORS;
        Clean_Part_Method();
        stopDeskTool(4);
        pulseDeskTool(5);
    }
}

// --- scissors

void Cloth_Cutting::scissorsMove(Vec2 at) {
    deskTools_[5]->setVisible(false);
    placeFinger(5, at);
    tracingMode_ = MODE_SCISSORS;
    if (nextCutDot_ == 0) Show_Cutting_Step_1();
    engine::Sprite* first = cutDots_[0];
    if (fingerMeets(5, first) && first->getTag() == 0) {
        Bridge_Mp3::Effect_Method(6);
        first->setColor(kReachedGreen);
        first->setTag(DOT_REACHED);
        nextCutDot_ = 1;
        cuttingPhase_ = PHASE_CUT;
        Point_Hint_Stop();
        stopDeskTool(5);
        liftedTools_[5]->setPosition(cutPoints_[0] + kScissorsRest);
        park(fingerDots_[5]);
        CDOT_MOVE(cut_.c[1] - cut_.c[0] + 1, cut_.c[0]);
    }
}

void Cloth_Cutting::cutMove(Vec2 at) {
    placeFinger(5, at);
    Start_Sound(kTools[5].loop);
    const int i = nextCutDot_;
    if (i >= cutDotCount_) return;
    engine::Sprite* dot = cutDots_[i];
    if (!fingerMeets(5, dot) || dot->getTag() != i) return;
    dot->setColor(kReachedGreen);
    dot->setTag(DOT_REACHED);
    nextCutDot_ = i + 1;
    // Unlike the trace, no hint run starts here: touches pause while the waste falls, and
    // Move_Cut_Part starts the run afterwards.
    if (const int k = edgeCutAtCut(i)) {
        Show_Cutting_Step(k + 1);
    } else if (i == cut_.c[K_]) {
        SHOW_CUT_END();
    }
}

void Cloth_Cutting::Cut_Anim_Start() {
    engine::Animation snip;
    snip.addSpriteFrameWithFile("CC_Tool_Up_5_1.png");
    snip.addSpriteFrameWithFile("CC_Tool_Up_5_2.png");
    snip.setDelayPerUnit(0.1f);
    liftedTools_[5]->runAction(engine::RepeatForever::create(engine::Animate::create(snip)));
}

void Cloth_Cutting::Cut_Anim_Stop() {
    liftedTools_[5]->stopAllActions();
    liftedTools_[5]->setTexture("CC_Tool_Up_5.png");
}

// --- steps

void Cloth_Cutting::showCutDots(int from, int to, bool shown) {
    // Both ends are included, and the upper one is capped at the dots that exist.
    for (int i = from; i <= to && i < static_cast<int>(cutDots_.size()); ++i) cutDots_[i]->setVisible(shown);
}

void Cloth_Cutting::dropWastePiece(int piece) {
    // The slide takes one second and the fade two, both at once. The slide's direction depends on
    // the number of edges and on the piece.
    const Vec2 by = toVec(cutting::wasteOffset(K_, piece));
    pieces_[piece]->runAction(engine::MoveBy::create(1.0f, by));
    pieces_[piece]->runAction(engine::FadeOut::create(2.0f));
}

void Cloth_Cutting::Show_Cutting_Step_1() {
    Stop_Sound();
    if (tracingMode_ == MODE_PEN) {
        // The last outline dot stays hidden, though penTraceMove still tests it to close the
        // outline.
        for (int i = 0; i + 1 < outlineDotCount_; ++i) outlineDots_[i]->setVisible(true);
    } else if (tracingMode_ == MODE_SCISSORS) {
        showCutDots(cut_.c[0], cut_.c[1], true);
        // Shows the line being cut and the one after it. Move_Cut_Part adds one more after each
        // edge, so the scissors have a line in view ahead.
        lines_[K_]->setVisible(true);
        lines_[K_ + 1]->setVisible(true);
    }
}

void Cloth_Cutting::Show_Cutting_Step_2() {
    Show_Cutting_Step(2);
}
void Cloth_Cutting::Show_Cutting_Step_3() {
    Show_Cutting_Step(3);
}
void Cloth_Cutting::Show_Cutting_Step_4() {
    Show_Cutting_Step(4);
}
void Cloth_Cutting::Show_Cutting_Step_5() {
    Show_Cutting_Step(5);
}
void Cloth_Cutting::Show_Cutting_Step_6() {
    Show_Cutting_Step(6);
}

// Finishes edge k, one less than the step number: step 2 closes edge 1. The pen draws that edge's
// line and is laid down; the scissors clear the edge's line and dots, drop waste piece k and wait
// a second for the next edge. Both ways end the gesture.
void Cloth_Cutting::Show_Cutting_Step(int step) {
    const int k = step - 1;  // the edge cut just reached
    Stop_Sound();
    hideToolParticles();
    if (tracingMode_ == MODE_PEN) {
        lines_[k - 1]->setVisible(true);
        liftedTools_[3]->setPosition(outlinePoints_[nextOutlineDot_ - 1] + kPenRest);
        park(fingerDots_[3]);
        activeTool_ = 0;
        return;
    }
    lines_[K_ + k - 1]->setVisible(false);
    showCutDots(cut_.c[k - 1], cut_.c[k], false);
    dropWastePiece(k);
    // Paired with resumeTouches in Move_Cut_Part, which runs after the waste has slid for its
    // second.
    pauseTouches();
    Cut_Anim_Stop();
    using FollowUp = void (Cloth_Cutting::*)(float);
    // Indexed by the edge just finished, with slot 0 unused. Inner edges go up to K_ - 1, so the
    // table covers dresses of up to six edges; more would need further entries.
    static constexpr FollowUp kFollowUps[] = {nullptr,
                                              &Cloth_Cutting::Move_Cut_Part_1,
                                              &Cloth_Cutting::Move_Cut_Part_2,
                                              &Cloth_Cutting::Move_Cut_Part_3,
                                              &Cloth_Cutting::Move_Cut_Part_4,
                                              &Cloth_Cutting::Move_Cut_Part_5};
    const FollowUp followUp = kFollowUps[k];
    scheduleOnce([this, followUp](float dt) { (this->*followUp)(dt); }, 1.0f,
                 numbered("Move_Cut_Part_%d", k));
    activeTool_ = 0;
}

void Cloth_Cutting::Move_Cut_Part_1(float) {
    Move_Cut_Part(1);
}
void Cloth_Cutting::Move_Cut_Part_2(float) {
    Move_Cut_Part(2);
}
void Cloth_Cutting::Move_Cut_Part_3(float) {
    Move_Cut_Part(3);
}
void Cloth_Cutting::Move_Cut_Part_4(float) {
    Move_Cut_Part(4);
}
void Cloth_Cutting::Move_Cut_Part_5(float) {
    Move_Cut_Part(5);
}

// Opens the edge after edge k. Its first dot, c[k], is the one just reached: it was hidden with
// the finished edge and shows again, still green. The scissors are laid down beside it.
void Cloth_Cutting::Move_Cut_Part(int k) {
    resumeTouches();
    showCutDots(cut_.c[k], cut_.c[k + 1], true);
    CDOT_MOVE(cut_.c[k + 1] - cut_.c[k] + 1, cut_.c[k]);
    // Keeps within the scissors' K_ lines. With K_ 3, edge 1 brings in lines_[5], the last, and
    // edge 2 adds none.
    if (k + 1 <= K_ - 1) lines_[K_ + k + 1]->setVisible(true);
    liftedTools_[5]->setPosition(cutPoints_[nextCutDot_ - 1] + kScissorsRest);
    park(fingerDots_[5]);
}

void Cloth_Cutting::SHOW_CUT_END() {
    Stop_Sound();
    hideToolParticles();
    if (tracingMode_ == MODE_PEN) {
        // The steps drew the lines of the inner edges; this is the line of the last one.
        lines_[K_ - 1]->setVisible(true);
        for (auto* dot : outlineDots_) dot->setVisible(false);
        pulseDeskTool(4);
        park(liftedTools_[3]);
        park(fingerDots_[3]);
        Clean_Part_Method();
        cuttingPhase_ = PHASE_PIN;
        activeTool_ = 0;
        return;
    }
    showCutDots(1, cutDotCount_ - 1, false);
    for (auto* line : lines_) line->setVisible(false);
    pauseTouches();
    addSprite(cloth_, numbered("DC_Outline_%d.png", STORE_WEAR), centreOf(cloth_), 0);
    // The steps dropped pieces 1 to K_ - 1, so the last waste piece falls here.
    dropWastePiece(K_);
    Cut_Anim_Stop();
    scheduleOnce([this](float) { MOVE_CUT_END(); }, 1.0f, "MOVE_CUT_END");
    activeTool_ = 0;
}

void Cloth_Cutting::MOVE_CUT_END() {
    resumeTouches();
    // The last waste piece is still halfway through its two-second fade, so the waste is hidden
    // outright. Piece 0, the cut dress part, stays in view.
    for (int p = 1; p <= K_; ++p) pieces_[p]->setVisible(false);
    for (auto* pin : pins_) pin->setVisible(false);
    deskTools_[5]->setVisible(true);
    park(liftedTools_[5]);
    park(fingerDots_[5]);
    Stop_Sound();
    cuttingPhase_ = PHASE_DONE;
    Complete_Method();
}

// --- the assist mode: a desk tool is tapped, then the cloth (sprayer and iron count while held there);
// tracing and cutting take a tap on each dot in turn, the pen or the scissors hopping there

bool Cloth_Cutting::Assist_Holding() const {
    // The test against 0 keeps an empty hand from counting as holding.
    return activeTool_ != 0 && activeTool_ == cuttingPhase_;
}

// Tells where the lifted pen or scissors lie, in world coordinates like `at`. It returns false and
// leaves `tool` untouched in the other phases, or when the touch is on the tool itself.
bool Cloth_Cutting::Assist_Tool_At(Vec2 at, Vec2& tool) const {
    const int lifted = cuttingPhase_ == PHASE_PEN_TRACE ? 3 : cuttingPhase_ == PHASE_CUT ? 5 : 0;
    if (lifted == 0) return false;
    engine::Sprite* t = liftedTools_[lifted];
    if (t->getWorldBoundingBox().containsPoint(at)) return false;  // on the tool: an ordinary touch
    tool = t->getParent()->convertToWorldSpace(t->getPosition());
    return true;
}

// Returns true when it has put the hint on a dot. Once the dots are used up, or in another phase,
// it returns false and shows nothing.
bool Cloth_Cutting::Assist_Idle_Hint() {
    // Tracing and cutting: the hand taps the next dot. The desk phases have their tool's pulse.
    if (cuttingPhase_ == PHASE_PEN_TRACE && nextOutlineDot_ < outlineDotCount_) {
        Point_Scale_Start(outlinePoints_[nextOutlineDot_]);
        return true;
    }
    if (cuttingPhase_ == PHASE_CUT && nextCutDot_ < cutDotCount_) {
        Point_Scale_Start(cutPoints_[nextCutDot_]);
        return true;
    }
    return false;
}

}  // namespace game
