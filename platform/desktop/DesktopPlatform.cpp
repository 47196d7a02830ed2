#include "platform/desktop/DesktopPlatform.h"

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/TextMeasurer.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/Png.h"
#include "platform/desktop/SdlAudio.h"

namespace platform {

namespace {

// The longest time step one frame may take: a longer stall is slowed down, never jumped over.
constexpr float kMaxFrameSteps = 3;
// the largest picture warmOne() decodes ahead: a larger one waits for its first draw (one task of its
// own for it would be a long one all the same)
constexpr long kWarmPixels = 128 * 1024;

// Seconds from an arbitrary zero, so only differences between two calls mean anything.
double now() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency();
}

// The process's resident memory now (0 where the system does not say).
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    // The second number of statm is the resident size in pages: 25600 pages of 4096 bytes give 100
    // MB.
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace

// The start-up figures count from here, as startTime_ is taken when the object is made.
DesktopPlatform::DesktopPlatform(Config c) : cfg_(std::move(c)), startTime_(now()) {}

DesktopPlatform::~DesktopPlatform() {
    shutdown();
}

// Valid only between a successful open() and shutdown(), which destroys the object referred to.
engine::AudioService& DesktopPlatform::audio() {
    return *sdlAudio_;
}

bool DesktopPlatform::open(std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // a finger is a finger, not also a mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no video system: ") + SDL_GetError();
        return false;
    }
    sdlUp_ = true;
    if (std::string why = noDisplay(); !why.empty()) {
        error = "no display: " + why;
        return false;
    }
    engine::Size device(static_cast<float>(cfg_.deviceWidth), static_cast<float>(cfg_.deviceHeight));
    // made here, set up in launch() once the window is there
    // Played in a window, frames are drawn straight into it; scripts draw into the device framebuffer,
    // whose pixels their screenshots are.
    renderer_ = std::make_unique<GlRenderer>(
        device, engine::Size(768, 1024),
        cfg_.scripted ? GlRenderer::Target::DeviceFramebuffer : GlRenderer::Target::Window);
    renderer_->setWindowKeepsPixels(cfg_.windowKeepsPixels);
    // The mixer and its codecs load after the first frame is shown (or at the first sound before that).
    sdlAudio_ = std::make_unique<SdlAudio>(SdlAudio::Start::Later);
    return true;
}

bool DesktopPlatform::openWindow(const engine::SurfaceAttributes& attrs, std::string& error) {
    // SDL keeps GL attributes from one window to the next, so each try starts from a reset.
    // Without it the second, plain try would still carry the sizes that made the first one fail.
    auto request = [&](bool exact) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (!exact) return;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencil);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attrs.multisampling > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisampling);
    };

    // By default the window is as large as fits the desktop, in the device's shape.
    engine::Size device(static_cast<float>(cfg_.deviceWidth), static_cast<float>(cfg_.deviceHeight));
    int ww = cfg_.windowWidth, wh = cfg_.windowHeight;
    // A 768x1024 device gives a 96x128 window here; both sides are then positive, so the fitting
    // below is skipped.
    if ((ww <= 0 || wh <= 0) && cfg_.scripted && offscreen()) {
        // A script offscreen draws into the device framebuffer and nobody sees the window: it is only the
        // GL context's surface, so it is kept small.
        ww = std::max(1, cfg_.deviceWidth / 8);
        wh = std::max(1, cfg_.deviceHeight / 8);
    }
    // A size with only one side set counts as unset, and both sides are worked out again. On a
    // usable area of 1920x1080 the height left is 1080 - 48 = 1032, and a 768x1024 device fitted
    // to that gives a 774x1032 window.
    if (ww <= 0 || wh <= 0) {
        SDL_Rect usable{0, 0, cfg_.deviceWidth, cfg_.deviceHeight};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, cfg_.deviceWidth, cfg_.deviceHeight};
        const int decorations = 48;  // title bar and frame, which the usable bounds still include
        Letterbox b =
            fitDevice(device, {static_cast<float>(usable.w), static_cast<float>(usable.h - decorations)});
        ww = std::max(1, static_cast<int>(b.width));
        wh = std::max(1, static_cast<int>(b.height));
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The first try asks for the app's surface, the second for SDL's defaults. The window is made
    // anew each time because its pixel format is settled when it is created. `error` may still
    // hold the first try's reason after the second succeeds, so the return value is what tells
    // success.
    for (bool exact : {true, false}) {
        request(exact);
        window_ = SDL_CreateWindow(cfg_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                   flags);
        if (window_) gl_ = SDL_GL_CreateContext(window_);
        if (gl_) {
            if (!exact)
                engine::log(engine::LogLevel::Warning,
                            "display: the requested drawing surface is not available; using the default one");
            break;
        }
        // The reason is read before the window is destroyed, since later SDL calls may replace it.
        error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!gl_) return false;
    // The swap interval set below applies to the current context, and the renderer's init() in
    // show() needs one too.
    SDL_GL_MakeCurrent(window_, gl_);
    if (!cfg_.iconFile.empty()) setWindowIcon(cfg_.iconFile);
    vsync_ = cfg_.scripted ? false : SDL_GL_SetSwapInterval(1) == 0;
    if (cfg_.scripted) SDL_GL_SetSwapInterval(0);  // scripts run as fast as they can
    return true;
}

void DesktopPlatform::setWindowIcon(const std::string& file) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string err = readPng(file, w, h, rgba);
    // The surface borrows the pixels in `rgba` instead of copying them, so the vector has to
    // outlive it; the row length is w * 4 bytes. A failure here only costs the icon, never the
    // start.
    SDL_Surface* icon =
        err.empty() ? SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32)
                    : nullptr;
    if (!icon) {
        engine::log(engine::LogLevel::Warning,
                    "window icon " + file + ": " + (err.empty() ? std::string(SDL_GetError()) : err));
        return;
    }
    SDL_SetWindowIcon(window_, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

// Needs open() first, as it hands out the renderer made there. The director and the text measurer
// get plain pointers while renderer_ keeps the ownership, so shutdown() must take them back before
// the renderer goes; provided_ tells it to.
void DesktopPlatform::provideServices() {
    auto& d = engine::Director::instance();
    d.setView(std::make_unique<engine::View>(
        cfg_.title,
        engine::Size(static_cast<float>(cfg_.deviceWidth), static_cast<float>(cfg_.deviceHeight))));
    d.setRenderer(renderer_.get());
    engine::setTextMeasurer(&renderer_->text());
    provided_ = true;
}

bool DesktopPlatform::show(engine::Application& app, engine::KeyValueStore& store,
                           const std::string& programCacheFile, std::string& error) {
    // Only the addresses are kept, so both objects must outlive any later move to the background
    // or foreground.
    app_ = &app;
    store_ = &store;
    phase_[0] = now();
    auto& d = engine::Director::instance();
    // The first scene's pictures decode on other threads while the window and the GL side are made.
    if (cfg_.decodeThreads) {
        std::set<const engine::Texture*> first;
        GlRenderer::collectPictures(d.getRunningScene(), first);
        renderer_->prefetch(first);
    }
    engine::SurfaceAttributes attrs;
    // The app fills in its wishes before the window exists, because the surface cannot be changed
    // afterwards.
    app.initSurfaceAttributes(attrs);
    if (!openWindow(attrs, error)) return false;
    phase_[1] = now();
    renderer_->setProgramCache(programCacheFile);
    if (!renderer_->init(error)) {
        error = "the renderer cannot start: " + error;
        return false;
    }
    phase_[2] = now();
    renderer_->setCanvasSize(d.getWinSize());
    d.setFullRedraw(cfg_.fullRedraw);
    if (!cfg_.frameLog.empty()) {
        frameLog_ = std::make_unique<FrameLog>();
        if (!frameLog_->open(cfg_.frameLog, cfg_.frameHash)) {
            error = "the frame log " + cfg_.frameLog + " cannot be written";
            return false;
        }
    }
    statStart_ = now();
    return true;
}

// Goes in two steps, window points to device pixels through the letterbox, then device pixels to
// canvas units through the view. Without a view the device pixels are returned as they are.
engine::Vec2 DesktopPlatform::windowToCanvas(engine::Vec2 p) const {
    int ww = 1, wh = 1;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    engine::Size device(static_cast<float>(cfg_.deviceWidth), static_cast<float>(cfg_.deviceHeight));
    Letterbox b = fitDevice(device, {static_cast<float>(ww), static_cast<float>(wh)});
    engine::Vec2 px = b.toDevice(p, device);
    auto* view = engine::Director::instance().getView();
    return view ? view->viewToCanvas(px) : px;
}

// SDL's finger ids can be any 64-bit number, while the game gets small ones: the lowest from 1 up
// that no touch in progress uses. With 1 and 2 down, lifting 1 makes the next new finger 1 again.
// With `make` false an unknown finger gives -1, which handle() drops; this is how moves of a
// refused press are ignored.
int DesktopPlatform::fingerId(std::int64_t sdlFinger, bool make) {
    auto it = fingers_.find(sdlFinger);
    if (it != fingers_.end()) return it->second;
    if (!make) return -1;
    int id = 1;  // 0 is the mouse
    while (touches_.count(id)) ++id;
    fingers_[sdlFinger] = id;
    return id;
}

// Phase 0 begins a touch, 1 moves it and 2 ends it; enterBackground() queues 3 itself to cancel.
// The window's size and the point are both in window points, not drawable pixels, so the mapping
// also holds on high-density screens.
void DesktopPlatform::touch(int phase, int id, engine::Vec2 windowPoint) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    engine::Size device(static_cast<float>(cfg_.deviceWidth), static_cast<float>(cfg_.deviceHeight));
    Letterbox b = fitDevice(device, {static_cast<float>(ww), static_cast<float>(wh)});
    engine::Vec2 px = b.toDevice(windowPoint, device);
    auto& d = engine::Director::instance();
    engine::Vec2 canvas = d.getView() ? d.getView()->viewToCanvas(px) : px;
    auto it = touches_.find(id);
    if (phase == 0) {
        // A second press with an id already down is dropped as well, so a touch begins once.
        if (it != touches_.end() || !insideDevice(px, device)) return;  // a press in the bars is no touch
        engine::Touch t;
        t.id = id;
        t.start = t.previous = t.location = canvas;
        t.locationInView = px;
        it = touches_.emplace(id, t).first;
    } else {
        // A drag that began in the bars has no entry, so it stays ignored even when it moves onto
        // the device screen.
        if (it == touches_.end()) return;
        // The old location is saved before it is overwritten: after moves to x = 110 and then 125,
        // previous is 110 and location 125.
        it->second.previous = it->second.location;
        it->second.location = canvas;
        it->second.locationInView = px;
    }
    // The copy is taken before the erase, which makes `it` invalid; the end event still needs the
    // touch's last state.
    engine::Touch t = it->second;
    if (phase == 2) touches_.erase(it);
    d.queueTouch(phase, t);
}

void DesktopPlatform::toggleFullscreen() {
    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Minimising can bring more than one event, so the flag lets only the first through. The store is
// flushed last, so that whatever the app writes to it while being told is saved too. Before show()
// there is no app or store yet, hence the null checks.
void DesktopPlatform::enterBackground() {
    if (background_) return;
    background_ = true;
    // a touch held while the window goes away never ends on its own
    for (auto& [id, t] : touches_) engine::Director::instance().queueTouch(3, t);
    touches_.clear();
    fingers_.clear();
    mouseDown_ = false;
    if (app_) app_->applicationDidEnterBackground();
    if (store_) store_->flush();
}

void DesktopPlatform::enterForeground() {
    // The shown event of a newly made window also ends here, since the app was never in the
    // background.
    if (!background_) return;
    background_ = false;
    if (app_) app_->applicationWillEnterForeground();
}

void DesktopPlatform::handle(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN || e.type == SDL_KEYDOWN) {
        inputSeen_ = true;
        if (cfg_.audioAtFirstInput && firstShown_) sdlAudio_->start();  // does nothing once it was tried
    }
    auto winSize = [&] {
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        return engine::Vec2(static_cast<float>(w), static_cast<float>(h));
    };
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_APP_DIDENTERBACKGROUND:
            enterBackground();
            break;
        case SDL_APP_WILLENTERFOREGROUND:
            enterForeground();
            break;
        case SDL_WINDOWEVENT:
            // a resized canvas starts out empty
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) renderer_->windowPixelsLost();
            if (!cfg_.windowLifecycle) break;
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                enterBackground();
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                     e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                enterForeground();
            break;
        case SDL_KEYDOWN:
            // in kiosk mode the screen stays full for the child playing
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat && !cfg_.kiosk) toggleFullscreen();
            if (e.key.keysym.sym == SDLK_ESCAPE && (e.key.keysym.mod & KMOD_CTRL) &&
                (e.key.keysym.mod & KMOD_SHIFT))
                quit_ = true;  // the way out of kiosk mode
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
                engine::Director::instance().queueInput([] {
                    engine::Director::instance().getEventDispatcher().keyReleased(engine::KeyCode::Back);
                });
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            touch(0, 0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            mouseDown_ = touches_.count(0) > 0;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            touch(1, 0, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            touch(2, 0, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            mouseDown_ = false;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            engine::Vec2 ws = winSize();
            engine::Vec2 p{e.tfinger.x * ws.x, e.tfinger.y * ws.y};
            int phase = e.type == SDL_FINGERDOWN ? 0 : e.type == SDL_FINGERMOTION ? 1 : 2;
            int id = fingerId(static_cast<std::int64_t>(e.tfinger.fingerId), phase == 0);
            if (id < 0) break;
            touch(phase, id, p);
            if (phase == 2 || (phase == 0 && !touches_.count(id))) fingers_.erase(e.tfinger.fingerId);
            break;
        }
        default:
            break;
    }
}

void DesktopPlatform::releaseUnusedPictures() {
    // What a scene drew is let go of as soon as another is shown (GlRenderer::sceneShown). A long scene
    // also swaps pictures as it goes (cloth, tools, pieces): now and then, let go of those no node holds any
    // more and that have not been drawn for a while, and of large ones kept by hidden nodes that have not
    // been drawn for much longer.
    auto& d = engine::Director::instance();
    std::uint64_t frame = renderer_->frameNumber();
    // A sweep that falls due during a transition is put off, not skipped: nextSweep_ stays as it
    // is, so the first frame after the transition does it.
    if (d.isTransitioning() || frame < nextSweep_) return;
    nextSweep_ = frame + kSweepFrames;
    std::set<const engine::Texture*> keep;
    GlRenderer::collectPictures(d.getRunningScene(), keep);
    // Gives the frame number that many frames back, held at 0 because the unsigned subtraction
    // would wrap. At frame 1000 the limits are 940 and 400; at frame 300 they are 240 and 0.
    auto ago = [frame](std::uint64_t frames) { return frame > frames ? frame - frames : 0; };
    renderer_->releaseUnused(keep, ago(kSweepFrames), ago(kHeldUnseenFrames));
}

bool DesktopPlatform::warmOne() {
    auto& d = engine::Director::instance();
    // not before the fade has shown a frame (the one that started it built the incoming scene)
    const float progress = d.transitionProgress();
    if (!renderer_ || !d.isTransitioning() || progress <= 0 || progress >= 0.5f) return false;
    std::set<const engine::Texture*> held;
    GlRenderer::collectPictures(d.getRunningScene(), held);
    held.erase(nullptr);
    std::vector<const engine::Texture*> order(held.begin(), held.end());
    std::sort(order.begin(), order.end(), [](const engine::Texture* a, const engine::Texture* b) {
        return a->fullPath < b->fullPath;  // the same order every run
    });
    for (const engine::Texture* t : order)
        if (static_cast<long>(t->width) * t->height <= kWarmPixels && renderer_->warm(t)) return true;
    return false;
}

// Measures in pixels, unlike touch(): on a high-density screen a 600x800 window may have 1200x1600
// pixels to draw into.
void DesktopPlatform::drawableArea(int& dw, int& dh, Letterbox& box) const {
    dw = dh = 1;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    engine::Size device(static_cast<float>(cfg_.deviceWidth), static_cast<float>(cfg_.deviceHeight));
    box = fitDevice(device, {static_cast<float>(dw), static_cast<float>(dh)});
}

// Done before every frame because the window can be resized, or toggled to full screen, between
// any two.
void DesktopPlatform::prepareFrame() {
    int dw, dh;
    Letterbox box;
    drawableArea(dw, dh, box);
    renderer_->setWindowArea(dw, dh, box);
    renderer_->setCanvasSize(engine::Director::instance().getWinSize());
}

// Unwanted events are still taken off the queue and dropped, so it cannot fill up while a script
// runs.
void DesktopPlatform::pumpEvents(bool input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (input)
            handle(e);
        else if (e.type == SDL_QUIT)
            quit_ = true;
    }
}

// The area is set before mainLoop() draws, and the sweep comes after it, so pictures drawn in this
// frame already count as recently used. The frame log closes last, once the frame has been drawn
// and, if asked, presented.
void DesktopPlatform::frame(float dt, bool show) {
    double start = now();
    if (frameLog_) frameLog_->frameStarts();
    prepareFrame();
    engine::Director::instance().mainLoop(dt);
    releaseUnusedPictures();
    double cpuEnd = now();
    if (show) {
        int dw, dh;
        Letterbox box;
        drawableArea(dw, dh, box);
        renderer_->present(dw, dh, box);
        // Taken again before the swap, which may block until the next vsync; that wait belongs to
        // the frame time, not to the cpu time.
        cpuEnd = now();
        SDL_GL_SwapWindow(window_);
        if (!firstShown_) firstFrameShown();
    }
    if (frameLog_) {
        engine::Scene* running = engine::Director::instance().getRunningScene();
        frameLog_->frameEnds(*renderer_, running ? running->sceneClass() : "");
    }
    if (cfg_.stats) {
        ++statFrames_;
        statCpu_ += cpuEnd - start;
        statFrameTime_ += now() - start;
    }
}

bool DesktopPlatform::loopOnce(bool pace) {
    auto& d = engine::Director::instance();
    double frameStart = now();
    // The first pass measures from itself, so its dt is 0 and the time spent starting up is not
    // played as game time.
    if (!looping_) {
        looping_ = true;
        lastFrame_ = statStart_ = frameStart;
    }
    pumpEvents();
    if (quit_) return false;
    if (background_) {
        // nothing to show: wait for the window to come back, still running host calls
        d.mainLoop(0);
        // With a null event SDL only waits and leaves what arrives in the queue for the next
        // pumpEvents(). The wait ends early when an event comes, and after 100 ms at the latest,
        // so host calls keep running.
        if (pace) SDL_WaitEventTimeout(nullptr, 100);
        // Moving the clock along keeps the time spent away out of the first dt after the return.
        lastFrame_ = now();
        return true;
    }
    // The floor of 1 ms matters for the clamp below: an interval of 0 would hold every dt at 0 and
    // freeze the game.
    double interval = std::max(1e-3, d.getAnimationInterval());
    // At an interval of 1/60 s the limit is 0.05 s, so a stall of half a second moves the game on
    // by 0.05 s.
    float dt = static_cast<float>(std::clamp(frameStart - lastFrame_, 0.0, kMaxFrameSteps * interval));
    lastFrame_ = frameStart;
    frame(dt);
    // Vsync paces us when it works; when the swap came back early, wait out the frame interval.
    double elapsed = now() - frameStart;
    // With an interval of 16.67 ms and a frame done in 4 ms, 12.67 ms are left and cut to a delay
    // of 12. A remainder under 1 ms is not waited for.
    if (pace && elapsed < interval - 0.001) {
        SDL_Delay(static_cast<Uint32>((interval - elapsed) * 1000));
        // frame() has already counted its own time, so only the wait is added.
        if (cfg_.stats) statFrameTime_ += now() - frameStart - elapsed;
    }
    if (cfg_.stats && now() - statStart_ >= 1.0) reportStats();
    // Asked again because quit() may have been called while the frame ran.
    return !quit_;
}

void DesktopPlatform::firstFrameShown() {
    firstShown_ = true;
    double shown = now();
    if (cfg_.stats) {
        std::fprintf(
            stderr,
            "stats: first frame presented %.1f ms after start (launch %.1f ms, window and GL %.1f ms, "
            "renderer %.1f ms, first frame %.1f ms)\n",
            1000 * (shown - startTime_), 1000 * (phase_[0] - startTime_), 1000 * (phase_[1] - phase_[0]),
            1000 * (phase_[2] - phase_[1]), 1000 * (shown - phase_[2]));
        std::fflush(stderr);
    }
    // Nothing has been heard yet (the splash is silent); now the sound can start.
    if (cfg_.audioAtFirstInput && !inputSeen_) return;
    sdlAudio_->start();
    if (cfg_.stats) {
        std::fprintf(stderr, "stats: audio opened %.1f ms after the first frame\n", 1000 * (now() - shown));
        std::fflush(stderr);
    }
}

void DesktopPlatform::reportStats() {
    double t = now(), seconds = t - statStart_;
    // The period restarts even when there is nothing to report, so a stretch without frames does
    // not lower the next figure.
    statStart_ = t;
    // Guards the divisions below by the frame count and the seconds.
    if (statFrames_ == 0 || seconds <= 0) return;
    auto s = renderer_->stats();
    std::string scene;
    if (engine::Scene* running = engine::Director::instance().getRunningScene())
        scene = running->sceneClass();
    std::fprintf(
        stderr,
        "stats: %.1f fps, frame %.2f ms (cpu %.2f ms), %d draw calls, fill %.2f screens a frame (most "
        "%.2f), drawn again %.2f, textures %.1f MB (%d pages, %d pictures, %d texts), resident %.1f MB, "
        "scene %s\n",
        statFrames_ / seconds, 1000 * statFrameTime_ / statFrames_, 1000 * statCpu_ / statFrames_,
        s.drawCalls, s.frames ? s.filled / s.frames : 0.0, s.filledMost,
        s.frames ? s.damaged / s.frames : 0.0, s.textureBytes / (1024.0 * 1024.0), s.pages, s.pictures,
        s.texts, residentMegabytes(), scene.empty() ? "-" : scene.c_str());
    std::fflush(stderr);
    // Cleared together with the counters here, after `s` was read, so both sets of figures cover
    // the same frames.
    renderer_->restartFrameStats();
    statFrames_ = 0;
    statCpu_ = statFrameTime_ = 0;
}

std::string DesktopPlatform::screenshot(const std::string& file) {
    std::vector<std::uint8_t> px;
    if (!renderer_->readPixels(px)) return "the framebuffer cannot be read";
    return writePng(file, cfg_.deviceWidth, cfg_.deviceHeight, px);
}

std::string DesktopPlatform::noDisplay() const {
    // With no display to reach, SDL falls back to a driver that shows nothing. A script may play there; a
    // game played for someone to see may not, unless that driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string current = driver ? driver : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (cfg_.scripted || (current != "offscreen" && current != "dummy") || (asked && *asked)) return "";
    const char* x = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (x && *x) return std::string("the X display \"") + x + "\" cannot be opened";
    if (wayland && *wayland) return std::string("the Wayland display \"") + wayland + "\" cannot be reached";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set (a script runs without one: --script FILE with "
           "SDL_VIDEODRIVER=offscreen)";
}

bool DesktopPlatform::offscreen() const {
    // The driver is null while no video system is up, which counts as not offscreen.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string(driver) == "offscreen";
}

// Runs once, however often it is called; the destructor calls it again after an explicit shutdown.
// The director is reset first, while the renderer and the GL context its scenes may rely on still
// exist. The audio goes before SDL_Quit, and the context before its window.
void DesktopPlatform::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Skipped when provideServices() never ran, for instance after a failed open(), so the
    // director is left as it was.
    if (provided_) {
        auto& d = engine::Director::instance();
        d.reset();
        d.setAudio(nullptr);
        d.setStore(nullptr);
        d.setRenderer(nullptr);
        engine::setTextMeasurer(nullptr);
    }
    renderer_.reset();  // needs the context
    sdlAudio_.reset();
    if (gl_) SDL_GL_DeleteContext(gl_);
    gl_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlUp_) SDL_Quit();
    sdlUp_ = false;
}

}  // namespace platform
