#include "programs/desktop/DesktopProgram.h"

#include <filesystem>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/store/FileStore.h"
#include "host/common/PhotoFolder.h"
#include "host/desktop/AppFolders.h"
#include "host/desktop/Pictures.h"
#include "host/desktop/HostActivity.h"
#include "platform/desktop/DisplayLoss.h"
#include "platform/headless/HeadlessPlatform.h"
#include "programs/script/HostCommands.h"
#include "programs/script/ScriptRunner.h"

namespace programs {

namespace {

constexpr float kScriptFrame = 1.0f / 60.0f;

// During a script: every call is recorded (for the script's audio command) and also played.
class ScriptAudio : public engine::RecordingAudio {
  public:
    // Keeps a reference, so the real service must outlive this object.
    explicit ScriptAudio(engine::AudioService& real) : real_(real) {}
    void playBackgroundMusic(const std::string& f, bool loop) override {
        RecordingAudio::playBackgroundMusic(f, loop);
        real_.playBackgroundMusic(f, loop);
    }
    void stopBackgroundMusic() override {
        RecordingAudio::stopBackgroundMusic();
        real_.stopBackgroundMusic();
    }
    void pauseBackgroundMusic() override {
        RecordingAudio::pauseBackgroundMusic();
        real_.pauseBackgroundMusic();
    }
    void resumeBackgroundMusic() override {
        RecordingAudio::resumeBackgroundMusic();
        real_.resumeBackgroundMusic();
    }
    void setBackgroundMusicVolume(float v) override {
        RecordingAudio::setBackgroundMusicVolume(v);
        real_.setBackgroundMusicVolume(v);
    }
    unsigned playEffect(const std::string& f, bool loop, float pitch, float pan, float gain) override {
        // The recorder and the real service number their effects separately. The game gets the
        // recorder's id, and realIds_ maps it to the real one for stopEffect.
        unsigned id = RecordingAudio::playEffect(f, loop, pitch, pan, gain);
        realIds_[id] = real_.playEffect(f, loop, pitch, pan, gain);
        return id;
    }
    void stopEffect(unsigned id) override {
        RecordingAudio::stopEffect(id);
        auto it = realIds_.find(id);
        // An id that playEffect did not hand out is recorded but not passed on.
        if (it != realIds_.end()) real_.stopEffect(it->second);
    }
    void pauseAllEffects() override {
        RecordingAudio::pauseAllEffects();
        real_.pauseAllEffects();
    }
    void resumeAllEffects() override {
        RecordingAudio::resumeAllEffects();
        real_.resumeAllEffects();
    }

  private:
    engine::AudioService& real_;
    std::map<unsigned, unsigned> realIds_;
};

}  // namespace

platform::DesktopPlatform::Config platformConfig(const DesktopOptions& o) {
    platform::DesktopPlatform::Config c;
    c.title = "Stitch Loft";
    // With no resource folder the icon stays unset, rather than pointing at "/App_Icon.png" in the
    // root.
    if (!o.resourceDir.empty()) c.iconFile = o.resourceDir + "/App_Icon.png";
    c.deviceWidth = o.deviceWidth;
    c.deviceHeight = o.deviceHeight;
    c.windowWidth = o.windowWidth;
    c.windowHeight = o.windowHeight;
    c.fullscreen = o.fullscreen;
    c.kiosk = o.kiosk;
    c.stats = o.stats;
    c.fullRedraw = o.fullRedraw;
    c.frameLog = o.frameLog;
    c.frameHash = o.frameHash;
    c.scripted = !o.scriptFile.empty();
    return c;
}

// platform_ is configured from opts_, not from o, which has been moved from by then. This relies
// on opts_ being declared before platform_ in the class.
DesktopProgram::DesktopProgram(DesktopOptions o) : opts_(std::move(o)), platform_(platformConfig(opts_)) {}

DesktopProgram::~DesktopProgram() {
    shutdown();
}

void DesktopProgram::chooseDataDir() {
    if (opts_.dataDir.empty() && !opts_.scriptFile.empty()) {
        // a script starts from a fresh data directory, so its runs repeat
        dataDir_ = cacheDir_ = platform::makeTempDir("stitchloft-data-");
        ownsDataDir_ = true;
        return;
    }
    host::AppFolders f = host::chooseAppFolders(opts_.dataDir);
    dataDir_ = f.data;
    cacheDir_ = f.cache;
    saving_ = f.unwritable.empty();
    unwritable_ = f.unwritable;  // said once the store is read, which tells whether anything was saved
    if (saving_ && host::tidyDataFolder(f) > 0)
        engine::log(engine::LogLevel::Info,
                    "an earlier version's unpacked archive and shader program were "
                    "removed from the data folder (the cache folder " +
                        cacheDir_ + " keeps them now)");
}

bool DesktopProgram::start(engine::Application& app, std::string& error) {
    app_ = &app;
    // From the first connection to the display until the window is up, a lost display ends the start.
    platform::onDisplayLost([this] { return endWithoutDisplay(); });
    platform::DisplayLossWatch watch(
        "stitchloft error: display: the connection to the display was lost while the window was being made "
        "(the GL driver stopped on it); the game ends");
    if (!platform_.open(error)) return false;
    auto& d = engine::Director::instance();
    d.reset();
    engine::random().seed_(opts_.seedSet ? opts_.seed : engine::RandomSource::osSeed());
    platform_.provideServices();
    chooseDataDir();
    if (!opts_.scriptFile.empty()) scriptAudio_ = std::make_unique<ScriptAudio>(platform_.audio());
    d.setAudio(scriptAudio_ ? scriptAudio_.get() : &platform_.audio());
    bool unreadable = false;
    if (dataDir_.empty()) {
        store_ = std::make_unique<engine::MemoryStore>();  // no folder at all: progress lasts this run
    } else {
        auto file = std::make_unique<engine::FileStore>(
            dataDir_ + "store.txt", saving_ ? engine::FileStore::Saving::On : engine::FileStore::Saving::Off);
        unreadable = file->wasCorrupt();
        store_ = std::move(file);
    }
    d.setStore(store_.get());
    if (!saving_)
        engine::log(engine::LogLevel::Error,
                    "progress cannot be saved: " + unwritable_ +
                        (!store_->entries().empty() ? "; the game plays on with what was saved there before"
                         : unreadable ? "; what was saved there cannot be read, so the game starts afresh"
                                      : "; nothing was saved there yet, so the game starts afresh"));
    auto& res = engine::Resources::instance();
    res.setSearchPaths(opts_.resourceDir.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{opts_.resourceDir});
    res.setWritablePath(cacheDir_);  // where the game has the archive unpacked
    if (!opts_.scriptFile.empty()) {
        installSimulatorHost(dataDir_);
    } else {
        host::DesktopHostOptions ho;
        ho.kiosk = opts_.kiosk;
        ho.quit = [this] { platform_.quit(); };
        host::installDesktopHost(ho);
        // The photos go where a parent finds them, the Pictures folder; with --data, under DIR.
        const std::string pictures = opts_.dataDir.empty() ? host::desktopPicturesDir() : dataDir_;
        photos_ = std::make_unique<host::PhotoFolder>(
            pictures.empty() ? "" : pictures + (opts_.dataDir.empty() ? "Stitch Loft/" : "photos/"),
            cacheDir_.empty() ? "" : cacheDir_ + "photo-thumbnails/", game::kPhotoWidth, game::kPhotoHeight);
        game::setPhotoStore(photos_.get());
    }
    hostInstalled_ = true;
    if (!app.applicationDidFinishLaunching()) {
        error = "the game did not start";
        return false;
    }
    if (!platform_.show(app, *store_, cacheDir_.empty() ? "" : cacheDir_ + "gl-program.bin", error))
        return false;
    started_ = true;
    return true;
}

int DesktopProgram::play() {
    while (platform_.loopOnce()) {
    }
    shutdown();
    return 0;
}

int DesktopProgram::runScript(std::istream& script, std::ostream& out) {
    ScriptRunner::Env env;
    int virtualFrames = 0;
    // Offscreen nobody sees the window: the frames only go to the device framebuffer for screenshots.
    bool showScriptFrames = !platform_.offscreen();
    bool shownFirst = false;  // the first frame is always presented
    // The callback refers to locals of this function, so it must not be kept beyond the script's
    // run.
    env.stepFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            platform_.pumpEvents(false);  // the window stays alive; input comes only from the script
            platform_.frame(kScriptFrame, showScriptFrames || !shownFirst);
            shownFirst = true;
            // Counted only with --stats. At 1/60 s a frame, every 60th frame is one report per
            // virtual second, however fast the script really runs.
            if (opts_.stats && ++virtualFrames % 60 == 0) platform_.reportStats();
        }
    };
    env.app = app_;
    env.audio = scriptAudio_.get();
    ScriptRunner runner(out, env);
    addHostCommands(runner);
    runner.addCommand("screenshot", [this](const std::vector<std::string>& w) -> std::string {
        if (w.size() != 2) return "'screenshot' takes a file name";
        std::string err = platform_.screenshot(w[1]);
        return err.empty() ? "" : "'screenshot': " + err;
    });
    runner.run(script);
    shutdown();
    // A command that fails shows up as an error line in out; it does not change the exit status.
    return 0;
}

int DesktopProgram::endWithoutDisplay() {
    if (hostInstalled_) host::uninstallDesktopHost();  // stops a running unpack first
    hostInstalled_ = false;
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    if (!started_) {
        // No window yet: the game never started, as when there is no display at all.
        engine::log(engine::LogLevel::Error,
                    "display: the connection to the display was lost while the window was being made; the "
                    "game ends");
        return 1;
    }
    const bool saved = !store_ || (saving_ && store_->flush());
    engine::log(engine::LogLevel::Warning, std::string("display: the connection to the display was lost; ") +
                                               (saved ? "progress saved" : "progress could not be saved") +
                                               ", the game ends");
    return 0;
}

void DesktopProgram::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    if (hostInstalled_) host::uninstallDesktopHost();  // stops a running unpack first
    hostInstalled_ = false;
    if (photos_) game::setPhotoStore(nullptr);
    photos_.reset();
    if (store_ && !store_->flush() && saving_)
        engine::log(engine::LogLevel::Error, "the game's progress could not be saved");
    platform_.shutdown();  // the director lets go of the audio and the store here
    // Only now: a display lost while the window and SDL go (after a start that failed on it) still ends
    // with the game's own line, not the windowing library's.
    platform::onDisplayLost(nullptr);
    scriptAudio_.reset();
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

}  // namespace programs
