/*
 * Runs an application without a window or a sound device. launch() hands this object's audio,
 * store and renderer to the global Director and starts the application, step() drives the
 * Director's loop, and the destructor takes the services back. As the Director is shared by the
 * process, a second live platform would replace the first one's services.
 */
#include "platform/headless/HeadlessPlatform.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "platform/headless/TtfMeasurer.h"

namespace platform {

std::string makeTempDir(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so `tmpl` then holds the real name.
    if (!::mkdtemp(tmpl.data())) return "/tmp/";
    return tmpl + "/";
}

HeadlessPlatform::HeadlessPlatform(Options o) : opts_(std::move(o)) {
    if (opts_.dataDir.empty()) {
        opts_.dataDir = makeTempDir("stitchloft-data-");
        ownsDataDir_ = true;
    }
    std::error_code ec;
    std::filesystem::create_directories(opts_.dataDir, ec);
    if (opts_.dataDir.back() != '/') opts_.dataDir += '/';
}

HeadlessPlatform::~HeadlessPlatform() {
    auto& d = engine::Director::instance();
    // The services are members of this object, so the Director must let go of them before they are
    // destroyed.
    d.reset();
    d.setAudio(nullptr);
    d.setStore(nullptr);
    d.setRenderer(nullptr);
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(opts_.dataDir, ec);
    }
}

bool HeadlessPlatform::launch(engine::Application& app) {
    app_ = &app;
    auto& d = engine::Director::instance();
    d.reset();
    // Seeded before the application launches, so random draws during launch also follow from the
    // seed.
    engine::random().seed_(opts_.seed);
    d.setView(std::make_unique<engine::View>("stitchloft-sim", opts_.window));
    d.setAudio(&audio_);
    d.setStore(&store_);
    d.setRenderer(&renderer_);
    // Labels measure with the real fonts, as the desktop draws them.
    static TtfMeasurer measurer;
    // The destructor does not withdraw this pointer, so the measurer is static and outlives the
    // platform.
    engine::setTextMeasurer(&measurer);
    auto& res = engine::Resources::instance();
    res.setSearchPaths(opts_.resourceDir.empty() ? std::vector<std::string>{}
                                                 : std::vector{opts_.resourceDir});
    res.setWritablePath(opts_.dataDir);
    engine::SurfaceAttributes attrs;
    app.initSurfaceAttributes(attrs);
    return app.applicationDidFinishLaunching();
}

void HeadlessPlatform::step(int frames) {
    auto& d = engine::Director::instance();
    for (int i = 0; i < frames; ++i) d.mainLoop(kFrame);
}

}  // namespace platform
