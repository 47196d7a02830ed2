// The desktop platform: an SDL2 window with a GLES2 context showing the device screen scaled to fit (drawn
// straight into the window when played; through the device framebuffer for scripts), SDL_mixer audio (opened
// once the first frame is shown), the key-value store in the data directory, and the frame loop. Input: the
// left mouse button is one finger, touch-screen fingers are fingers (the mouse events SDL makes from them are
// ignored), Escape and AC Back are the back key, F11 toggles full screen (not in kiosk mode); a minimised or
// hidden window is the app in the background. The loop paces with vsync where it works, else with the game's
// frame interval, and clamps a frame's time step so a stall never makes an animation jump. Scripts run on the
// virtual clock.
#pragma once
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/audio/Audio.h"
#include "engine/input/Events.h"
#include "engine/store/Store.h"
#include "platform/desktop/DesktopOptions.h"
#include "platform/desktop/Letterbox.h"

struct SDL_Window;
union SDL_Event;

namespace engine {
class Scene;
}

namespace platform {

class GlRenderer;
class SdlAudio;

class DesktopPlatform {
  public:
    explicit DesktopPlatform(DesktopOptions o);
    ~DesktopPlatform();
    // Starts SDL's video and event systems; false with a reason.
    bool open(engine::Application& app, std::string& error);
    // Makes the view and services and runs the app's launch; then, while the first scene's pictures
    // decode, opens the window and the GL context with the surface the app asks for and sets up the
    // renderer; false with a reason.
    bool launch(std::string& error);
    // The interactive loop until the window closes; returns the exit status.
    int run();
    // Runs a script on the virtual clock (frames of exactly 1/60 s), then returns the exit status.
    int runScript(std::istream& script, std::ostream& out);
    // One frame of dt seconds: the game's step and draw, then the window shows it.
    void frame(float dt, bool present = true);
    // Writes the device framebuffer as a PNG; "" or an error text.
    std::string screenshot(const std::string& file);
    // Saves the store and releases everything (also done by the destructor).
    void shutdown();

    GlRenderer& renderer() { return *renderer_; }
    engine::AudioService& audio();
    engine::KeyValueStore& store() { return *store_; }
    const std::string& dataDir() const { return dataDir_; }
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }
    // Window points to canvas units through the letterbox (for tests of the mapping).
    engine::Vec2 windowToCanvas(engine::Vec2 windowPoint) const;

  private:
    bool openWindow(std::string& error);
    void chooseDataDir();
    void handle(const SDL_Event& e);
    void touch(int phase, int id, engine::Vec2 windowPoint);
    int fingerId(std::int64_t sdlFinger, bool make);
    void toggleFullscreen();
    // The window's drawable size in pixels and where the device screen sits in it.
    void drawableArea(int& drawableWidth, int& drawableHeight, Letterbox& box) const;
    // Tells the renderer where this frame goes and the canvas it maps.
    void prepareFrame();
    void present();
    void firstFrameShown();
    void releaseUnusedPictures();
    void reportStats(double seconds);

    DesktopOptions opts_;
    engine::Application* app_ = nullptr;
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    bool sdlUp_ = false, launched_ = false, quit_ = false, background_ = false, shutDown_ = false;
    bool vsync_ = false, ownsDataDir_ = false, hostInstalled_ = false, firstShown_ = false;
    double startTime_ = 0, phase_[3] = {};  // start-up: launched, window and GL ready, renderer ready
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<SdlAudio> sdlAudio_;
    std::unique_ptr<engine::RecordingAudio> scriptAudio_;  // records script calls, then plays them
    std::unique_ptr<engine::KeyValueStore> store_;
    std::string dataDir_;
    bool mouseDown_ = false;
    std::map<int, engine::Touch> touches_;
    std::map<std::int64_t, int> fingers_;
    static constexpr std::uint64_t kSweepFrames = 60;        // between looks for pictures a scene let go of
    static constexpr std::uint64_t kHeldUnseenFrames = 600;  // a large held picture not drawn this long goes
    std::uint64_t nextSweep_ = 0;
    // stats
    int statFrames_ = 0;
    double statCpu_ = 0, statFrameTime_ = 0;
};

}  // namespace platform
