// The scene kit: what every play scene has in common. A play scene derives from PlayScene (a layer), picks
// its skeleton and kit forms with a KitSettings value, builds itself in init() in the fixed order below, and
// gets the shared members, the touch wiring, the go callbacks of Back/Home and Next, and the kit methods.
//
// init() of a scene, in this order (see game/kit/README.md for a whole example):
//   1. if (!PlayScene::init()) return false;      base (layer) initialisation
//   2. set the scene's own step counters
//   3-5. beginKit(settings)                       stops leftover voices (stopLeftoverVoices), records window
//                                                 size, visible size and canvas factors, adds the background
//                                                 and the content layer (when the settings ask for one)
//        ...add the scene's own pictures...
//   6. addHintHand(parent)                        "Hint_Hand.png" parked, z 15, on the node you name
//   7. addKitButtons()                            Back (or Home) and Next with their go callbacks
//   8. addTouchListener()                         one-by-one listener on this layer, not swallowing; began
//                                                 always claims, so moved and ended follow every touch
//   9. start the first step after the scene's delay (scheduleOnce / a delay action)
//  10. return true;
//
// Members are plain pointers into the scene graph (owned by it); the scene frees nothing itself.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Events.h"
#include "engine/scene/Button.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/kit/Assist.h"

namespace game {

// One step of Complete_Method, run in the order listed.
enum class CompleteStep {
    SlideInNext,  // move Next by (-120, 0) over 1 s with back-out easing and make it touchable
    PulseNext,    // SCALE_START (button form) on Next
    VoiceCue,     // Bridge_Mp3::Vocal_Sound()
    CentreBurst,  // "Clear_Part.plist" at the window centre (W/2, H/2), z 100
    Sparkle,      // Clean_Part_Method()
};

// The top-left button of the scene.
enum class BackKind { None, Back, Home };
// The Next button: none, built off-screen untouchable at (W + 60, H - 160), or built in place at (W - 60,
// H - 160) and touchable.
enum class NextKind { None, OffScreen, InPlace };

// A scene's choice of skeleton and kit forms. Start from one of the named forms below (or the default) and
// change what the scene's own design says.
struct KitSettings {
    // --- skeleton
    std::string background;            // full-screen picture at (W/2, H/2), z 0; empty: none
    bool contentLayer = true;          // an empty layer with scale (1, SCALE_Y) at (0, 0)
    bool contentLayerCentred = false;  // false: anchor (0, 0); true: the layer's default centre anchor
    int contentLayerZ = 0;
    BackKind back = BackKind::Back;       // "BTN_Back.png" or "BTN_Home.png" at (60, backY)
    float backY = -160;                   // negative: H + backY (H - 160); else the y as given
    NextKind next = NextKind::OffScreen;  // "BTN_Next.png"
    std::string backTarget, nextTarget;   // class names the go callbacks lead to (empty: stay)
    float fade = 0.5f;                    // seconds of the go callbacks' fade

    // --- hint hand
    engine::Vec2 hintPark{5000000, 5000000};  // where addHintHand parks it (before canvas factors)
    bool hintParkTimesFactors = false;        // multiply hintPark by the canvas factors when built
    // Point_Scale_Start: false uniform 0.9 then 1; true (0.9, SCALE_Y - 0.1) then (1, SCALE_Y).
    bool hintTapButtonPair = false;
    bool hintTapPointTimesFactors = false;  // Point_Scale_Start multiplies its point by the canvas factors
    bool hintRestCanvasFactors = false;     // Point_Hint_Stop rest scale: false uniform 1, true the factors
    bool hintStopParkTimesFactors = false;  // Point_Hint_Stop parks at (5000000, 5000000) x canvas factors

    // --- Complete_Method
    std::vector<CompleteStep> complete{CompleteStep::PulseNext, CompleteStep::SlideInNext};

    // --- the assist mode (game/kit/Assist.h); nothing of it runs while the mode is off
    bool assistTaps = false;       // tap to carry, glides, tools fetched to the finger
    bool assistHoldMoves = false;  // a touch held still moves on the spot every frame
};

// The named forms of the play scenes (skeleton fields other than the kit forms keep their defaults; the
// scene sets background, targets and its deviations itself). Unknown names give the default settings.
KitSettings kitFormFor(const std::string& sceneClass);

class PlayScene : public engine::Layer {
  public:
    bool init() override;
    const char* typeName() const override { return "Layer"; }

    // --- kit methods: the pulse. Button form: scale (1, SCALE_Y), forever (0.9, SCALE_Y - 0.1) / (1,
    // SCALE_Y) over 0.2 s each. Type form: 2 = the button form, 1 = uniform 1 then 0.9 / 1, other types only
    // stop.
    void SCALE_START(engine::Node* node);
    void SCALE_START(int type, engine::Node* node);
    // Stop all of the node's actions and restore its rest scale (button form / type 2: (1, SCALE_Y); type 1:
    // uniform 1; other types only stop).
    void SCALE_STOP(engine::Node* node);
    void SCALE_STOP(int type, engine::Node* node);

    // --- the hint hand. Drag hint: at `from`, forever move to `to` over 2 s then jump back.
    void Point_Move_Start(engine::Vec2 from, engine::Vec2 to);
    // The four-number form: both points multiplied by the canvas factors.
    void Point_Move_Start(float x1, float y1, float x2, float y2);
    // Tap hint at `at`: forever scale down over 0.5 s and back up over 0.5 s (pair per KitSettings).
    void Point_Scale_Start(engine::Vec2 at);
    // Restores the rest scale, stops the hand's actions and parks it.
    void Point_Hint_Stop();

    // --- bursts and completion
    // "Button_Part.plist" at the sprite's position value, on this layer at z 100.
    void BTN_Part(engine::Node* sprite);
    // Completion sparkle: "Sparkle_S_5.mp3" (sound on), this scene's Vocal_Sound(), "Clear_Part.plist" at
    // (384 W / 1024, 512 H / 768) scaled by the height canvas factor, on this layer at z 100.
    void Clean_Part_Method();
    // The step is done: runs settings().complete in order.
    void Complete_Method();
    // All the scene's buttons (Back/Home, Next and those given to addItemButton) untouchable / touchable.
    virtual void TOUCH_DISABLE();
    virtual void TOUCH_ENABLE();

    // --- the scene's sound methods
    // "Tap_10.mp3" when sound is on.
    void Tap_Sound();
    // Draws 1..9 and praises with "Vocal_S_%d.mp3" when sound is on (one voice at a time: see SoundCues.h).
    void Vocal_Sound();
    // Starts a looping tool sound when sound is on and none is running (VocalSoundFlag 0): flag 1, id in
    // VocalSound.
    void Start_Sound(const std::string& file);
    // Flag 0 and stop the effect in VocalSound, whatever MUSIC is.
    void Stop_Sound();

  protected:
    // --- skeleton builders (call in the order given at the top of this file)
    void beginKit(const KitSettings& settings);
    // Adds the parked hint hand at z 15 to `parent` (null: this layer).
    void addHintHand(engine::Node* parent = nullptr);
    // Adds Back/Home and Next as the settings say, wired to goBack() / goNext().
    void addKitButtons();
    // Registers the touch listener (handlers below) on this layer.
    void addTouchListener();
    // A button of the scene's own that TOUCH_DISABLE / TOUCH_ENABLE include.
    void addItemButton(engine::Button* b) { itemButtons_.push_back(b); }

    // --- touch handlers: override the ones the scene needs. Began always claims the touch.
    virtual void onTouchBegan(engine::Touch* touch, engine::Event* event) {}
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event) {}
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event) {}
    // --- what the assist mode asks of a scene (game/kit/Assist.h); the defaults ask nothing
    // The touch that began holds something to carry (a tool, a swatch).
    virtual bool Assist_Holding() const { return false; }
    // Where a tap on what is held sends it by itself; false: it waits for a tap on its place.
    virtual bool Assist_Tap_Goal(engine::Vec2 from, engine::Vec2& goal) const { return false; }
    // For a touch beginning at `at`, away from the tool the step needs: where that tool lies, to fetch it.
    virtual bool Assist_Tool_At(engine::Vec2 at, engine::Vec2& tool) const { return false; }
    // The scene's own cue after a while of nothing happening; false: the kit shows the last hint again.
    virtual bool Assist_Idle_Hint() { return false; }

    // The touch in canvas coordinates, and in the coordinates of `node` (e.g. the content layer).
    static engine::Vec2 touchPoint(const engine::Touch* touch) { return touch->getLocation(); }
    static engine::Vec2 touchPointIn(const engine::Touch* touch, const engine::Node* node) {
        return node->convertToNodeSpace(touch->getLocation());
    }
    // Pause / resume this layer's own touch listener (during an animation that must take no touches); the
    // buttons keep working.
    void pauseTouches();
    void resumeTouches();

    // --- the go callback: tap sound 1, press bounce (0.8, SCALE_Y - 0.2) / (1, SCALE_Y) over 0.2 s each,
    // untouchable, replace the running scene with a new `target` through a fade of `fade` seconds. When the
    // target class does not exist yet the scene stays and the button becomes touchable again.
    void go(engine::Button* button, const std::string& target, float fade);
    // Click callbacks of Back/Home and Next; by default go() to the settings' targets.
    virtual void goBack(engine::Button* button);
    virtual void goNext(engine::Button* button);

    const KitSettings& settings() const { return kit_; }

    // --- kit members
    engine::Size winSize_;              // window size in canvas units (768 x 1024)
    engine::Size visibleSize_;          // visible size (768 x 1024 under exact fit)
    engine::Vec2 canvasFactors_{1, 1};  // (visible width / 768, visible height / 1024)
    engine::Sprite* background_ = nullptr;
    engine::Layer* contentLayer_ = nullptr;  // null when the scene has none
    engine::Button* backButton_ = nullptr;   // Back, or Home in the customer arrival
    engine::Button* nextButton_ = nullptr;
    engine::Sprite* hintHand_ = nullptr;
    engine::Node* lastButtonParticle_ = nullptr;  // made by BTN_Part
    engine::Node* lastCleanParticle_ = nullptr;   // made by Clean_Part_Method / the centre burst

  private:
    void assistWatch();
    void touchSeen();

    KitSettings kit_;
    std::vector<engine::Button*> itemButtons_;
    // The assist mode's state: the tap-to-carry machine, when the scene uses it; the hint shown last (kind 0
    // none, 1 a drag hint from a to b, 2 a tap hint at a) and whether the hand shows it; the time of the
    // last touch; touches paused.
    std::unique_ptr<AssistTouches> assistTouches_;
    struct Hint {
        int kind = 0;
        engine::Vec2 a, b;
    } lastHint_;
    bool hintShown_ = false;
    bool touchesPaused_ = false;
    int fingersDown_ = 0;
    engine::Touch heldTouch_;  // the last finger down, where it is now
    double lastTouch_ = 0;
};

// A particle system from a definition file (an empty node when the file cannot be loaded).
engine::Node* makeParticles(const std::string& file);
// The button pulse of SCALE_START (button form), for scenes that are no PlayScene.
void buttonPulse(engine::Node* node);
// A button's press: down to (0.8, SCALE_Y - 0.2) and back to (1, SCALE_Y) over 0.2 s each, as the go callback's.
void pressBounce(engine::Node* button);

}  // namespace game
