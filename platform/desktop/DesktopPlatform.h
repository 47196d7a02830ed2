// The desktop platform: what a program drives to show the game on a desktop. An SDL2 window with a GLES2
// context shows the device screen scaled to fit, letterboxed (drawn straight into the window when played,
// through the device framebuffer when scripted); the renderer with its text; SDL_mixer audio, whose device
// opens once the first frame is shown (or at the first sound before that); an event pump; one frame step.
//
// A program uses it in this order:
//   1. open()              SDL's video and events; the renderer and the audio are made (nothing drawn or
//                          heard yet). Fails when there is no display to show the game (noDisplay()).
//   2. provideServices()   the director gets the view (the device's size), the renderer and its text
//                          measurer. The program adds the audio (audio(), or its own around it), the store,
//                          the resources and the host, and runs the app's launch.
//   3. show()              while the running scene's pictures decode on other threads (unless decodeThreads
//                          is off), the window and the GL context are made with the surface the app asks
//                          for and the renderer starts.
//   4. frames, either
//        loopOnce()        events, then one frame of the clock's time (clamped, so a stall slows the game
//                          down instead of jumping), paced by vsync where it works, else by waiting out the
//                          game's frame interval; false once the window is closed or quit() was asked. The
//                          desktop loop calls it until then; a browser's main loop would call it once per
//                          callback with pacing off (the browser paces).
//        or, on a virtual clock (scripts): pumpEvents(false) and frame(dt) (dt is exactly 1/60 s there).
//   5. shutdown()          the director is reset and loses every service (the program's audio and store
//                          too), then the renderer, the audio, the window and SDL go.
//
// Input: the left mouse button is one finger, touch-screen fingers are fingers (the mouse events SDL makes
// from them are ignored), Escape and AC Back are the back key, F11 toggles full screen (not in kiosk mode,
// where Ctrl+Shift+Escape quits); a minimised or hidden window is the app in the background (touches held
// are cancelled, the app is told, the store saved) until it is shown again.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/audio/Audio.h"
#include "engine/input/Events.h"
#include "engine/store/Store.h"
#include "platform/desktop/FrameLog.h"
#include "platform/desktop/Letterbox.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class GlRenderer;
class SdlAudio;

class DesktopPlatform {
  public:
    struct Config {
        std::string title;                           // the window's title
        std::string iconFile;                        // a PNG set as the window's icon; "" for none
        int deviceWidth = 768, deviceHeight = 1024;  // the framebuffer the game draws into
        int windowWidth = 0, windowHeight = 0;       // the real window; 0: as large as fits the desktop
        bool fullscreen = false;
        // Full screen that F11 does not leave; Ctrl+Shift+Escape quits.
        bool kiosk = false;
        // Frame time, draw calls, texture and resident memory every second (reportStats()), and how the
        // start-up time was spent, on standard error.
        bool stats = false;
        // Driven by a script on a virtual clock: frames go to the device framebuffer (what screenshot()
        // reads) with no vsync; under the offscreen video driver the unseen window is kept small.
        bool scripted = false;
        // Every frame drawn whole, nothing left out (the reference drawing only what changed must match).
        bool fullRedraw = false;
        // One line a frame into this file ("": none), with a hash of each frame's pixels (FrameLog).
        std::string frameLog;
        bool frameHash = false;
        // The first scene's pictures decode on worker threads while the window is made; off where there
        // are no threads (a page served without cross-origin isolation): they decode at their first draw.
        bool decodeThreads = true;
        // The window keeps its pixels from frame to frame (a page's canvas made with a preserved drawing
        // buffer): frames draw only what changed straight into it, a still frame nothing.
        bool windowKeepsPixels = false;
        // A minimised or hidden window is the app in the background. Off where the program hears of it
        // sooner than the event pump does and calls enterBackground()/enterForeground() itself (a page, whose
        // frames stop while it is hidden).
        bool windowLifecycle = true;
        // The audio opens at the first press, touch or key (once the first frame is shown) rather than with
        // the first frame: a page's sound cannot start before the child's first gesture anyway, and opening
        // it is a long piece of a page's start.
        bool audioAtFirstInput = false;
    };

    explicit DesktopPlatform(Config c);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // Starts SDL's video and event systems and makes the renderer and the audio; false with a reason.
    bool open(std::string& error);
    // Gives the director a fresh view of the device's size, the renderer and its text measurer.
    void provideServices();
    // After the app's launch: the window, the GL context with the app's surface and the renderer (its linked
    // program kept in `programCacheFile`); false with a reason. From then on `app` hears of background and
    // foreground, and `store` is saved when the app goes to the background.
    bool show(engine::Application& app, engine::KeyValueStore& store, const std::string& programCacheFile,
              std::string& error);

    // Handles the events waiting: with `input` false only a request to close (a script brings its input).
    void pumpEvents(bool input = true);
    // One frame of dt seconds: the game's step and draw; with `present` the window shows it (the first
    // frame shown starts the audio).
    void frame(float dt, bool present = true);
    // While a fade still shows the outgoing scene: decodes and uploads one of the incoming scene's pictures
    // that is not in yet (a small one), so that the frame that first shows it has less to do; false when
    // there is none (or no such fade). For a program that can call it between frames, in tasks of their own.
    bool warmOne();
    // One pass of the interactive loop (see above); false once it is over.
    bool loopOnce(bool pace = true);
    void quit() { quit_ = true; }
    bool quitAsked() const { return quit_; }

    // Writes the device framebuffer as a PNG; "" or an error text.
    std::string screenshot(const std::string& file);
    // Writes the figures since the last report (with `stats`); loopOnce() does so every second.
    void reportStats();
    // The offscreen video driver: nobody sees the window.
    bool offscreen() const;
    // Why no display can show the game ("" when one can): SDL fell back to a driver that shows nothing,
    // not asked for by name (SDL_VIDEODRIVER), and no script is driving. open() fails with it.
    std::string noDisplay() const;
    // Takes the services from the director and releases everything (also done by the destructor).
    void shutdown();

    GlRenderer& renderer() { return *renderer_; }
    // The real audio (SDL_mixer).
    engine::AudioService& audio();
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }
    // Window points to canvas units through the letterbox (for tests of the mapping).
    engine::Vec2 windowToCanvas(engine::Vec2 windowPoint) const;

  private:
    bool openWindow(const engine::SurfaceAttributes& attrs, std::string& error);
    void setWindowIcon(const std::string& file);
    void handle(const SDL_Event& e);
    void touch(int phase, int id, engine::Vec2 windowPoint);
    int fingerId(std::int64_t sdlFinger, bool make);
    void toggleFullscreen();
    // The window's drawable size in pixels and where the device screen sits in it.
    void drawableArea(int& drawableWidth, int& drawableHeight, Letterbox& box) const;
    // Tells the renderer where this frame goes and the canvas it maps.
    void prepareFrame();
    void firstFrameShown();
    void releaseUnusedPictures();

    Config cfg_;
    engine::Application* app_ = nullptr;
    engine::KeyValueStore* store_ = nullptr;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    bool sdlUp_ = false, provided_ = false, quit_ = false, background_ = false, shutDown_ = false;
    bool vsync_ = false, firstShown_ = false, looping_ = false, inputSeen_ = false;
    double startTime_ = 0, phase_[3] = {};  // start-up: launched, window and GL ready, renderer ready
    double lastFrame_ = 0;                  // the interactive loop's clock at the last frame
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<SdlAudio> sdlAudio_;
    bool mouseDown_ = false;
    std::map<int, engine::Touch> touches_;
    std::map<std::int64_t, int> fingers_;
    static constexpr std::uint64_t kSweepFrames = 60;        // between looks for pictures a scene let go of
    static constexpr std::uint64_t kHeldUnseenFrames = 600;  // a large held picture not drawn this long goes
    std::uint64_t nextSweep_ = 0;
    std::unique_ptr<FrameLog> frameLog_;
    // stats
    int statFrames_ = 0;
    double statStart_ = 0, statCpu_ = 0, statFrameTime_ = 0;
};

}  // namespace platform
