#include "engine/scene/Director.h"

#include <mutex>

#include "engine/audio/Audio.h"
#include "engine/core/Ref.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"

namespace engine {

namespace {
// performInMainThread may be called from any thread (a host callback from a worker).
std::mutex& mainThreadMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

Director::Director() = default;

Director& Director::instance() {
    static Director d;
    return d;
}

// The scenes exit and clean up first, while the scheduler, actions and events they may be
// registered with still exist. The view, renderer, audio and store stay as set.
void Director::reset() {
    if (outgoing_) {
        outgoing_->onExit();
        outgoing_->cleanup();
        outgoing_->release();
        outgoing_ = nullptr;
    }
    if (running_) {
        running_->onExit();
        running_->cleanup();
        running_->release();
        running_ = nullptr;
    }
    AutoreleasePool::instance().drain();
    scheduler_ = Scheduler();
    actions_ = ActionManager();
    events_.clear();
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex());
        mainThread_.clear();
    }
    input_.clear();
    time_ = 0;
    frame_ = 0;
    animating_ = true;
    damage_.forget();
    fadeDuration_ = fadeElapsed_ = 0;
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size(768, 1024);
}
Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size(768, 1024);
}
Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2();
}
Vec2 Director::convertToGL(Vec2 p) const {
    return view_ ? view_->viewToCanvas(p) : p;
}

AudioService& Director::audio() {
    static RecordingAudio fallback;
    return audio_ ? *audio_ : fallback;
}

KeyValueStore& Director::store() {
    static MemoryStore fallback;
    return store_ ? *store_ : fallback;
}

// The scene is stored before onEnter, so code run from there already finds it as the running one.
// A null first scene is ignored.
void Director::runWithScene(Scene* scene) {
    if (running_) {
        replaceScene(scene);
        return;
    }
    if (!scene) return;
    scene->retain();
    running_ = scene;
    ++runningSerial_;
    scene->onEnter();
}

void Director::finishTransition() {
    if (!outgoing_) return;
    Scene* old = outgoing_;
    // Cleared before onExit, so a scene change made from within it does not finish the same
    // transition twice.
    outgoing_ = nullptr;
    old->onExit();
    old->cleanup();
    old->autorelease();  // freed at the end of the frame, after any callback still on its stack
    // the director's own reference moves to the pool
}

void Director::replaceScene(Scene* scene, float fadeSeconds) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // A fade still under way is cut short here, so there is never more than one outgoing scene.
    finishTransition();
    scene->retain();
    Scene* old = running_;
    running_ = scene;
    // The old scene keeps its number and the new one takes the next: from 3, outgoing becomes 3
    // and running 4.
    outgoingSerial_ = runningSerial_++;
    // With a fade the old scene exits only in finishTransition, after the new one has entered;
    // without one it exits first.
    if (fadeSeconds > 0) {
        outgoing_ = old;
        fadeDuration_ = fadeSeconds;
        fadeElapsed_ = 0;
        scene->onEnter();
    } else {
        old->onExit();
        old->cleanup();
        old->autorelease();
        scene->onEnter();
    }
}

float Director::transitionProgress() const {
    if (!outgoing_ || fadeDuration_ <= 0) return 1;
    return std::min(1.0f, fadeElapsed_ / fadeDuration_);
}

void Director::performInMainThread(std::function<void()> f) {
    std::lock_guard<std::mutex> lock(mainThreadMutex());
    mainThread_.push_back(std::move(f));
}

void Director::mainLoop(float dt) {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex());
        calls = std::move(mainThread_);
        mainThread_.clear();
    }
    for (auto& f : calls) f();
    if (!animating_) {
        input_.clear();
        releaseFrame();
        return;
    }
    ++frame_;
    time_ += dt;
    auto input = std::move(input_);
    input_.clear();
    for (auto& f : input) f();
    scheduler_.update(dt);
    actions_.update(dt);
    for (Scene* s : {outgoing_, running_})
        if (s && s->getPhysicsWorld()) s->getPhysicsWorld()->step(dt);
    if (outgoing_) {
        fadeElapsed_ += dt;
        if (fadeElapsed_ + 1e-6f >= fadeDuration_) finishTransition();
    }
    if (renderer_) drawScene(*renderer_);
    releaseFrame();
}

void Director::releaseFrame() {
    AutoreleasePool::instance().drain();
    // The nodes freed just now ended their actions and timers; their entries go from the lists before
    // anything walks them again (in the background nothing steps them, so they would stay).
    actions_.closeUp();
    scheduler_.closeUp();
}

void Director::drawScene(Renderer& r) {
    // A fade shows the outgoing scene in its first half and the incoming one in its second.
    bool fading = outgoing_ && fadeDuration_ > 0;
    float p = fading ? fadeElapsed_ / fadeDuration_ : 1;
    bool showOutgoing = fading && p < 0.5f;
    Scene* shown = showOutgoing ? outgoing_ : running_;
    std::uint64_t serial = showOutgoing ? outgoingSerial_ : runningSerial_;
    if (shown && serial != shownSerial_) {
        shownSerial_ = serial;
        r.sceneShown(*shown);
    }
    Size win = getWinSize();
    damage_.begin(r, win);
    if (fading) {
        // The scene darkened, as if under black of opacity `a`: drawn shaded, it fills no screen more.
        // Where shading is not the same as black over it (additive light), the frame is drawn again as it
        // is, with the black laid over it.
        float a = p < 0.5f ? p * 2 : (1 - p) * 2;
        const auto black = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255);
        damage_.setShade(static_cast<std::uint8_t>(255 - black));
        shown->visit(damage_, Affine::identity(), true);
        damage_.setShade(255);
        if (!damage_.shadeExact()) {
            damage_.begin(r, win);
            shown->visit(damage_, Affine::identity(), true);
            const Vec2 corners[4] = {{0, 0}, {win.width, 0}, {0, win.height}, {win.width, win.height}};
            damage_.drawSolid(corners, {0, 0, 0, black});
        }
    } else if (running_) {
        running_->visit(damage_, Affine::identity(), true);
    }
    damage_.finish();
}

bool Director::renderToImage(Node& root, PixelImage& out, std::string& error) {
    if (!renderer_) {
        error = "there is no renderer";
        return false;
    }
    const Size win = getWinSize();
    const Node* parent = root.getParent();
    const Affine parentToWorld = parent ? parent->getNodeToWorldTransform() : Affine::identity();
    const bool parentVisible = !parent || parent->isVisibleInTree();
    return renderer_->drawToImage(
        static_cast<int>(win.width), static_cast<int>(win.height), win,
        [&](Renderer& r) { root.visit(r, parentToWorld, parentVisible); }, out, error);
}

SceneRegistry& SceneRegistry::instance() {
    static SceneRegistry r;
    return r;
}

// Registering a name again replaces its factory in place, so names() keeps the order of first
// registration.
void SceneRegistry::add(const std::string& name, std::function<Scene*()> factory) {
    for (auto& [n, f] : factories_)
        if (n == name) {
            f = std::move(factory);
            return;
        }
    factories_.emplace_back(name, std::move(factory));
}

Scene* SceneRegistry::create(const std::string& name) const {
    for (auto& [n, f] : factories_)
        if (n == name) return f();
    return nullptr;
}

std::vector<std::string> SceneRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, f] : factories_) out.push_back(n);
    return out;
}

}  // namespace engine
