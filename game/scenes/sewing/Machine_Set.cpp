/*
 * Sets up the machine in a fixed order held in step_: 1 places the machine, 2 lays the cloth on
 * it, 3 waits for a thread reel, and 4 means ready. For the first two, a tool is picked up in
 * onTouchBegan, followed in onTouchMoved and handed to T1_Pause when its marker meets the target;
 * a second later T1_Resume moves to the next step. reelClicked closes the third step and stores
 * the choice in RILL_CLR, which Machine_Screen reads for its thread colour.
 */
#include "game/scenes/sewing/Machine_Set.h"

#include "engine/action/Action.h"
#include "game/app/GameState.h"
#include "game/app/Palette.h"
#include "game/kit/Names.h"
#include "game/kit/SoundCues.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Machine_Set);

namespace {

// Where each desk tool stands and where it must be put (canvas units, times the canvas factors).
struct ToolPlace {
    engine::Vec2 desk, target;
};
// The empty first entry lets the tool number, which is also the step number, be used directly as
// the index.
constexpr ToolPlace kToolPlaces[3] = {{}, {{184, 10}, {384, 200}}, {{584, 10}, {350, 250}}};

constexpr engine::Vec2 kReelPanelShown{384, 620};
// This point and the next are in the machine's own coordinates, since the cloth and the reel
// picture become its children.
constexpr engine::Vec2 kClothOnMachine{200, 57};
constexpr engine::Vec2 kReelOnMachine{347, 302};

}  // namespace

bool Machine_Set::init() {
    if (!PlayScene::init()) return false;
    step_ = 1;
    carried_ = 0;
    KitSettings k = kitFormFor("Machine_Set");
    k.background = "Play_BG_6.png";
    k.backTarget = "Play_Level";
    k.nextTarget = "Machine_Screen";
    beginKit(k);
    const engine::Vec2 f = canvasFactors_;
    // Scales a table point to the canvas; desk places and targets both pass through it, so they
    // stay in proportion.
    auto times = [f](engine::Vec2 p) { return engine::Vec2(p.x * f.x, p.y * f.y); };

    // 1. The palettes.
    for (const auto& c : kPalette) palette_.push_back(tint(c));
    threadPalette_.assign(palette_.begin(), palette_.begin() + kThreadColors);
    const engine::Color3B cloth = palette_[STORE_RGB];

    // 2. The content, in order.
    reelPanel_ = engine::Sprite::create("Panel_A1.png");
    reelPanel_->setAnchorPoint({0.5f, 0});
    // Kept off the screen until the cloth is on; T1_Resume then moves the whole panel in, reels
    // included.
    reelPanel_->setPosition(engine::kParked);
    reelPanel_->setScale(1, SCALE_Y);
    addChild(reelPanel_, 3);
    for (int i = 0; i < kReels; ++i) {
        std::string pic = numbered("MS_Rill_%d.png", i + 1);
        auto* reel = engine::Button::create(pic, pic);
        // Reels stand 70 units apart inside the panel: x 70, 140, 210 and so on.
        reel->setPosition(70.0f * (i + 1), 70);
        reelPanel_->addChild(reel, 0);
        // i is captured by value, so each reel keeps its own index after the loop has moved on.
        reel->addClickEventListener([this, i](engine::Button*) { reelClicked(i); });  // 3.
        reels_.push_back(reel);
        addItemButton(reel);
    }
    deskPanel_ = engine::Sprite::create("Desk_Panel.png");
    deskPanel_->setAnchorPoint({0.5f, 0});
    deskPanel_->setPosition(384, 0);
    deskPanel_->setScale(1, SCALE_Y);
    addChild(deskPanel_, 2);
    machine_ = engine::Sprite::create("MS_Big_Item_1.png");
    machine_->setAnchorPoint({0.5f, 0});
    machine_->setPosition(384, 200);
    machine_->setScale(1, SCALE_Y);
    // The machine appears once tool 1 reaches its target; its parts are attached now and show up
    // with it.
    machine_->setVisible(false);
    addChild(machine_, 2);
    const engine::Vec2 machineCentre{machine_->getContentSize().width / 2,
                                     machine_->getContentSize().height / 2};
    thread_ = engine::Sprite::create("MS_Item_1.png");
    thread_->setPosition(machineCentre);
    // Hidden separately from the machine, because the thread has no colour until a reel is chosen.
    thread_->setVisible(false);
    machine_->addChild(thread_, 1);
    auto* detail = engine::Sprite::create("MS_Item_2.png");
    detail->setPosition(machineCentre);
    machine_->addChild(detail, 2);
    for (int n = 1; n <= 2; ++n) {
        deskTool_[n] = engine::Sprite::create(numbered("MS_Desk_Tool_%d.png", n));
        deskTool_[n]->setAnchorPoint({0.5f, 0});
        deskTool_[n]->setPosition(times(kToolPlaces[n].desk));
        deskTool_[n]->setScale(1, SCALE_Y);
        addChild(deskTool_[n], 2);
        liftedTool_[n] = engine::Sprite::create(numbered("MS_Up_Tool_%d.png", n));
        // The second tool is held by its middle and the first by the middle of its lower edge;
        // this decides how each picture sits on the finger.
        liftedTool_[n]->setAnchorPoint(n == 2 ? engine::Vec2(0.5f, 0.5f) : engine::Vec2(0.5f, 0));
        liftedTool_[n]->setPosition(engine::kParked);
        liftedTool_[n]->setScale(1, SCALE_Y);
        addChild(liftedTool_[n], 2);
        // Markers lie under the background: never seen, only hit boxes.
        carryMarker_[n] = engine::Sprite::create("dott_sprite.png");
        carryMarker_[n]->setPosition(engine::kParked);
        carryMarker_[n]->setScale(1, SCALE_Y);
        addChild(carryMarker_[n], -1);
        targetMarker_[n] = engine::Sprite::create("dott_sprite.png");
        targetMarker_[n]->setPosition(times(kToolPlaces[n].target));
        targetMarker_[n]->setScale(1, SCALE_Y);
        addChild(targetMarker_[n], -1);
    }
    // The same colour that T1_Pause gives the cloth on the machine, so the piece looks unchanged
    // when it is put down.
    deskTool_[2]->setColor(cloth);
    liftedTool_[2]->setColor(cloth);

    // 4. Hint hand on the scene layer, buttons, touches.
    addHintHand(this);
    hintHand_->setScale(1, SCALE_Y);
    addKitButtons();
    addTouchListener();

    // 5. The first tool pulses; no hint hand yet.
    SCALE_START(deskTool_[1]);
    return true;
}

// Gives the tool in hand, or 0 if carried_ does not belong to the current step. Once step_ has
// moved on, the old carried_ no longer matches, so the rest of a finished drag is ignored.
int Machine_Set::draggedTool() const {
    if (step_ == 2 && carried_ == 2) return 2;
    if (step_ == 1 && carried_ == 1) return 1;
    return 0;
}

void Machine_Set::parkHint() {
    hintHand_->setScale(canvasFactors_.x, canvasFactors_.y);
    // The hand may be in the endless pulse begun by onTouchBegan, which would otherwise keep
    // changing its scale while parked.
    hintHand_->stopAllActions();
    hintHand_->setPosition(engine::kParked);
}

void Machine_Set::onTouchBegan(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    // Also keeps n to 1 or 2, the indexes for which tools and markers exist.
    if (step_ != 1 && step_ != 2) return;
    const int n = step_;
    if (!deskTool_[n]->getBoundingBox().containsPoint(touchPoint_)) return;
    playCue("Sparkle_S_4.mp3");
    deskTool_[n]->stopAllActions();
    // The pulse can be stopped at any size, so the normal scale is put back by hand.
    deskTool_[n]->setScale(1, SCALE_Y);
    // The hand taps on the tool's place.
    hintHand_->stopAllActions();
    hintHand_->setPosition(targetMarker_[n]->getPosition());
    hintHand_->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.5f, 0.9f, SCALE_Y - 0.1f), engine::ScaleTo::create(0.5f, 1, SCALE_Y)})));
    carried_ = n;
}

void Machine_Set::onTouchMoved(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    const int n = draggedTool();
    if (n == 0) return;
    // Hidden on the first move, not on the touch itself; onTouchEnded shows it again if the tool
    // is let go early.
    deskTool_[n]->setVisible(false);
    liftedTool_[n]->setPosition(touchPoint_);
    carryMarker_[n]->setPosition(touchPoint_);
    // The small marker under the finger is compared with the target, so the tool's large picture
    // cannot trigger the step from far off.
    if (carryMarker_[n]->getBoundingBox().intersectsRect(targetMarker_[n]->getBoundingBox())) T1_Pause(n);
}

void Machine_Set::onTouchEnded(engine::Touch* touch, engine::Event*) {
    touchPoint_ = touchPointIn(touch, this);
    const int n = draggedTool();
    // Without a tool in hand there is nothing to put back, so a plain tap elsewhere makes no
    // sound.
    if (n == 0) return;
    // Let go short of the place: the tool goes back on the desk.
    playCue("Sparkle_S_7.mp3");
    parkHint();
    deskTool_[n]->setVisible(true);
    liftedTool_[n]->setPosition(engine::kParked);
    carryMarker_[n]->setPosition(engine::kParked);
    // step_ is left alone, so the same tool can be picked up again.
    carried_ = 0;
}

void Machine_Set::T1_Pause(int tool) {
    // During the one-second wait step_ and carried_ still match, so blocked touches are what keep
    // a further move from entering here again.
    pauseTouches();
    Clean_Part_Method();
    parkHint();
    // step_ equals the tool passed in, as draggedTool returns a number just when the two agree.
    // The desk copy stays hidden, since the tool is now in place.
    liftedTool_[step_]->setPosition(engine::kParked);
    carryMarker_[step_]->setPosition(engine::kParked);
    if (tool == 2) {
        auto* cloth = engine::Sprite::create("MS_Big_Item_2.png");
        cloth->setAnchorPoint({0.5f, 1});
        cloth->setPosition(kClothOnMachine);
        cloth->setColor(palette_[STORE_RGB]);
        // Depth 0 keeps the cloth beneath the thread at 1 and the detail picture at 2. It is added
        // once, because step 2 is not entered again.
        machine_->addChild(cloth, 0);
    } else {
        machine_->setVisible(true);
    }
    scheduleOnce([this](float dt) { T1_Resume(dt); }, 1.0f, "T1_Resume");
}

void Machine_Set::T1_Resume(float) {
    resumeTouches();
    // The two cases are exclusive, so one call moves on by a single step: with two separate tests
    // in the order 1 then 2, the first tool would run straight through to 3.
    if (step_ == 2) {
        step_ = 3;
        reelPanel_->setPosition(kReelPanelShown);  // the reels come on screen
    } else if (step_ == 1) {
        step_ = 2;
        // The pulse shows which tool is next, as init does for the first one.
        SCALE_START(deskTool_[2]);
    }
}

void Machine_Set::reelClicked(int i) {
    Bridge_Mp3::Effect_Method(2);
    reels_[i]->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.2f, 0.9f), engine::ScaleTo::create(0.2f, 1)}));
    // Stored on each click, so the last reel chosen is the one that counts; i must also be a valid
    // index into threadPalette_, which is read with it below.
    RILL_CLR = i;
    if (step_ == 3) {
        thread_->setVisible(true);
        thread_->setColor(threadPalette_[RILL_CLR]);
        reelPicture_ = engine::Sprite::create(numbered("MS_Rill_%d.png", i + 1));
        reelPicture_->setAnchorPoint({0.5f, 0});
        reelPicture_->setPosition(kReelOnMachine);
        machine_->addChild(reelPicture_, 2);
        Complete_Method();
        // Later clicks now take the other branch, so the reel picture is created once and
        // Complete_Method is not called again; the player can still change colour.
        step_ = 4;
    } else if (reelPicture_) {
        // File names count from 1 while i counts from 0: the first reel, i = 0, loads
        // "MS_Rill_1.png".
        reelPicture_->setTexture(numbered("MS_Rill_%d.png", i + 1));
        thread_->setColor(threadPalette_[RILL_CLR]);
    }
}

// --- the assist mode: a tool is tapped, then its place on the machine; the hint comes back when nothing
// happens

bool Machine_Set::Assist_Idle_Hint() {
    if (step_ == 1 || step_ == 2) {
        if (carried_ == 0) Point_Move_Start(deskTool_[step_]->getPosition(), targetMarker_[step_]->getPosition());
        return true;
    }
    if (step_ == 3) {
        // The reel's position is local to the panel, (70, 70) for the first, so it is converted
        // before the hint is placed.
        Point_Scale_Start(reelPanel_->convertToWorldSpace(reels_[0]->getPosition()));
        return true;
    }
    // In step 4 the thread is already chosen and this scene has nothing left to point at.
    return false;
}

}  // namespace game
