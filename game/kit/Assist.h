// The assist mode (switched in the parent's corner, ASSIST_MODE): gentler gestures and hints for the
// youngest players and for hands that are not steady. Scenes ask `assistOn()`; the kit does the rest where it
// can, so a scene's steps stay as they are:
//
// - Tap to carry (KitSettings::assistTaps): a tap that picks something up (the scene says so with
//   Assist_Holding) keeps holding it; the next touch brings it there along a straight glide and goes on as the
//   same touch (a tap lets go where it lands, a press keeps holding). A scene can name a place a tap sends the
//   held thing by itself (Assist_Tap_Goal: the swatch flies to the cloth, the tape runs to its tenth line) and
//   a tool a touch away from it fetches (Assist_Tool_At: the pen resting on its last dot hops to the next).
// - Holding still counts (KitSettings::assistHoldMoves): a touch held down is moved on the spot every frame,
//   so spraying and ironing fill while the tool rests on the cloth.
// - No dead ends: when nothing has happened for kIdleHint seconds and no touch is down, the hint hand shows
//   again what it showed last (a step done forgets it), or the scene's own Assist_Idle_Hint.
#pragma once
#include <functional>
#include <utility>

#include "engine/core/Math.h"
#include "engine/input/Events.h"

namespace engine {
class Button;
class Node;
class ScrollView;
}  // namespace engine

namespace game {

// Whether the assist mode is on.
bool assistOn();

// Seconds of nothing happening before the hint shows again (the hand is then on screen within 5 s).
inline constexpr float kIdleHint = 3.0f;
// How far a tap may slide and stay a tap, in canvas units (about 8 mm on a 10-inch tablet).
inline constexpr float kAssistTapSlop = 40.0f;
// The glide of a carried thing, in canvas units a second.
inline constexpr float kGlideSpeed = 1800.0f;

// The assist mode's form of a scroll list: a tap may slide kAssistTapSlop and still pick, and two page
// arrows ("BTN_Page.png" turned the way each scrolls, `scale` of its size) stand at
// `towardsStart` and `towardsEnd` in `parent`, each scrolling the list a view's length its way. Returns
// them (towards the start first).
std::pair<engine::Button*, engine::Button*> addPageArrows(engine::ScrollView* list, engine::Node* parent,
                                                         engine::Vec2 towardsStart, engine::Vec2 towardsEnd,
                                                         float scale, int z);

// The tap-to-carry state machine between the touch listener and a scene's handlers. The scene side is given
// as callbacks; every event it gets is a real one or made from one (same id while carried).
class AssistTouches {
  public:
    struct Scene {
        std::function<void(engine::Touch*)> began, moved, ended;
        std::function<bool()> holding;
        std::function<bool(engine::Vec2 from, engine::Vec2& goal)> tapGoal;
        std::function<bool(engine::Vec2 at, engine::Vec2& tool)> toolAt;
    };
    explicit AssistTouches(Scene scene) : scene_(std::move(scene)) {}

    void began(const engine::Touch& t);
    void moved(const engine::Touch& t);
    void ended(const engine::Touch& t);
    // Once a frame: runs a glide, and moves a held touch on the spot when `holdMoves`.
    void step(float dt, bool holdMoves);
    // A touch is down, carried or gliding: the child is doing something.
    bool busy() const { return down_ || carrying_ || gliding_; }
    // Forgets every touch without telling the scene (its touches were paused: it gets no events then).
    void forget();

  private:
    void send(void (AssistTouches::*)(engine::Vec2), engine::Vec2 at);
    void toScene(const std::function<void(engine::Touch*)>& f, engine::Vec2 at);
    void glideTo(engine::Vec2 to, bool endAfter);

    Scene scene_;
    engine::Touch held_;       // the touch the scene sees
    int realId_ = -1;          // the finger now driving it (-1: none)
    bool down_ = false;        // the scene's touch is down
    bool carrying_ = false;    // held between two taps
    bool gliding_ = false;
    bool endAfterGlide_ = false;
    bool fingerUp_ = false;    // the finger left during the glide
    bool canCarry_ = false;    // the touch down picked the thing up itself (not brought it or fetched it)
    engine::Vec2 glideTo_, finger_;
    float farthest_ = 0;
};

}  // namespace game
