// The desktop program's wiring: the platform opened, the writable data directory chosen, the game's
// services and the host installed, the game launched and its window shown; then the interactive loop, or a
// script on the virtual clock (frames of exactly 1/60 s) with one more command, "screenshot FILE.png".
#pragma once
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "engine/app/Application.h"
#include "engine/audio/Audio.h"
#include "engine/store/Store.h"
#include "game/bridge/PhotoStore.h"
#include "platform/desktop/DesktopPlatform.h"
#include "programs/desktop/DesktopOptions.h"

namespace programs {

class DesktopProgram {
  public:
    explicit DesktopProgram(DesktopOptions o);
    ~DesktopProgram();
    // Opens the platform, launches `app` and shows its window; false with a reason.
    bool start(engine::Application& app, std::string& error);
    // The interactive loop until the window closes; returns the exit status.
    int play();
    // Runs the script, then returns the exit status.
    int runScript(std::istream& script, std::ostream& out);
    // Stops the host, saves the store and releases everything (also done by the destructor).
    void shutdown();
    const std::string& dataDir() const { return dataDir_; }

  private:
    void chooseDataDir();
    // The display was lost: saves the store and removes what is the game's own, touching nothing windowed.
    int endWithoutDisplay();  // the exit status

    DesktopOptions opts_;
    platform::DesktopPlatform platform_;
    engine::Application* app_ = nullptr;
    std::unique_ptr<engine::RecordingAudio> scriptAudio_;  // records script calls, then plays them
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<game::PhotoStore> photos_;  // the child's photos (scripts: the simulator's)
    std::string dataDir_, cacheDir_;  // the store; the unpacked archive and the shader program
    bool saving_ = true;              // false when the data folder cannot be written
    std::string unwritable_;          // and why
    bool ownsDataDir_ = false, hostInstalled_ = false, shutDown_ = false;
    bool started_ = false;  // the window is up and the game shown
};

// The platform's part of the options.
platform::DesktopPlatform::Config platformConfig(const DesktopOptions& o);

}  // namespace programs
