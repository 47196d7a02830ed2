// The headless platform: a virtual clock stepping exactly 1/60 s a frame, a null renderer (that draws
// images off screen on the processor), recording audio
// and an in-memory store. Tests and the simulator run the game on it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "platform/headless/ImageRaster.h"

namespace platform {

class HeadlessPlatform {
public:
    struct Options {
        engine::Size window{768, 1024};  // the window size in pixels the game sees
        std::uint64_t seed = 1;
        std::string dataDir;      // writable directory; empty: a fresh temporary folder
        std::string resourceDir;  // the app's resources
    };
    explicit HeadlessPlatform(Options o);
    ~HeadlessPlatform();
    // Makes the view and the services, then runs the application's launch.
    bool launch(engine::Application& app);
    // Runs n frames of exactly 1/60 s.
    void step(int frames = 1);
    static constexpr float kFrame = 1.0f / 60.0f;
    engine::RecordingAudio& audio() { return audio_; }
    engine::MemoryStore& store() { return store_; }
    engine::NullRenderer& renderer() { return renderer_; }
    const std::string& dataDir() const { return opts_.dataDir; }
    engine::Application* app() const { return app_; }

private:
    Options opts_;
    engine::RecordingAudio audio_;
    engine::MemoryStore store_;
    HeadlessRenderer renderer_;
    engine::Application* app_ = nullptr;
    bool ownsDataDir_ = false;
};

// Makes a fresh temporary directory and returns its path (with a trailing '/').
std::string makeTempDir(const std::string& prefix);

}  // namespace platform
