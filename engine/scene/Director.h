// The director: runs one scene at a time, replaces it through fades, and steps a frame in a fixed order:
// queued input -> per-frame calls -> timers -> actions -> physics and its contacts -> transition -> draw.
// Time is an input: the platform calls mainLoop(dt); nothing here reads a clock.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/core/Math.h"
#include "engine/input/Events.h"
#include "engine/render/Damage.h"
#include "engine/scene/View.h"
#include "engine/schedule/Scheduler.h"

namespace engine {

class AudioService;
class KeyValueStore;
class Node;
struct PixelImage;
class Renderer;
class Scene;

class Director {
  public:
    static Director& instance();
    // Drops every scene, timer, action and listener, and the clock (tests and a fresh simulator run).
    void reset();

    // --- view and canvas
    View* getView() const { return view_.get(); }
    void setView(std::unique_ptr<View> v) { view_ = std::move(v); }
    // The design canvas size (768 x 1024 under the game's settings).
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Window pixels (y down) to canvas units.
    Vec2 convertToGL(Vec2 viewPoint) const;
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { stats_ = on; }
    bool isDisplayStats() const { return stats_; }

    // --- scenes
    void runWithScene(Scene* scene);
    // Replaces the running scene; with fade > 0 through a fade of that many seconds (both scenes run
    // during it; the old one is released at its end). A replace during a fade finishes that fade first.
    void replaceScene(Scene* scene, float fadeSeconds = 0);
    // The scene being shown, or the incoming one during a fade.
    Scene* getRunningScene() const { return running_; }
    // The outgoing scene during a fade, else null.
    Scene* getOutgoingScene() const { return outgoing_; }
    bool isTransitioning() const { return outgoing_ != nullptr; }
    // Fraction of the current fade done, 0..1.
    float transitionProgress() const;

    // --- frame loop
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // One frame of dt seconds (does nothing while the loop is stopped, except queued host calls).
    void mainLoop(float dt);
    // Draws the current frame (also during a fade); never changes state. Only what changed since the
    // last frame drawn on `r` is drawn again, unless full redraw is on.
    void drawScene(Renderer& r);
    void setFullRedraw(bool on) { damage_.setFullRedraw(on); }
    bool isFullRedraw() const { return damage_.fullRedraw(); }
    // Draws `root` and its subtree, as a frame would show them where they are, into an image of the
    // canvas's size (one pixel a canvas unit), off screen; the frames are not touched. False with a reason
    // (no renderer, or one that draws no images).
    bool renderToImage(Node& root, PixelImage& out, std::string& error);
    // What the last frame drew again and filled.
    const FrameMeasure& lastFrame() const { return damage_.lastFrame(); }
    // Runs f on the main thread at the start of the next frame (host callbacks come this way).
    void performInMainThread(std::function<void()> f);
    // Input the platform delivers at the start of the next frame.
    void queueInput(std::function<void()> f) { input_.push_back(std::move(f)); }
    // A touch event (phases as EventDispatcher::dispatchTouch) delivered with the next frame's input.
    void queueTouch(int phase, Touch t) {
        queueInput(
            [t, phase]() mutable { Director::instance().getEventDispatcher().dispatchTouch(phase, t); });
    }
    // Virtual seconds since start, and frames run.
    double time() const { return time_; }
    unsigned long long frame() const { return frame_; }

    // --- services
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return events_; }
    AudioService& audio();
    void setAudio(AudioService* a) { audio_ = a; }
    KeyValueStore& store();
    void setStore(KeyValueStore* s) { store_ = s; }
    Renderer* getRenderer() const { return renderer_; }
    void setRenderer(Renderer* r) { renderer_ = r; }

  private:
    Director();
    void finishTransition();
    // The end of a frame (or of a loop in the background): what was released goes.
    void releaseFrame();
    std::unique_ptr<View> view_;
    double interval_ = 1.0 / 60;
    bool stats_ = false, animating_ = true;
    Scene* running_ = nullptr;
    Scene* outgoing_ = nullptr;
    float fadeDuration_ = 0, fadeElapsed_ = 0;
    // Which scene was last drawn, by the number each scene gets when it starts to run (an address could be
    // reused), so the renderer hears once when the scene shown changes.
    std::uint64_t runningSerial_ = 0, outgoingSerial_ = 0, shownSerial_ = 0;
    double time_ = 0;
    unsigned long long frame_ = 0;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    AudioService* audio_ = nullptr;
    KeyValueStore* store_ = nullptr;
    Renderer* renderer_ = nullptr;
    DamageTracker damage_;
    std::vector<std::function<void()>> mainThread_, input_;
};

// Registry of scene classes by name, so the simulator's goto can make any screen.
class SceneRegistry {
  public:
    static SceneRegistry& instance();
    void add(const std::string& name, std::function<Scene*()> factory);
    // A new scene of that class, or null when unknown.
    Scene* create(const std::string& name) const;
    std::vector<std::string> names() const;

  private:
    std::vector<std::pair<std::string, std::function<Scene*()>>> factories_;
};

}  // namespace engine
