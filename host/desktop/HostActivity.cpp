#include "host/desktop/HostActivity.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/store/Store.h"
#include "game/bridge/Host.h"
#include "game/bridge/Preset.h"
#include "host/desktop/AppFolders.h"
#include "host/common/HostSettings.h"
#include "host/desktop/Unpack.h"

extern char** environ;

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnzipSig = "(Ljava/lang/String;Ljava/lang/String;)V";

struct State {
    DesktopHostOptions options;
    bool kiosk = false;
    std::vector<HostCall> log;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> busy{false};
    // A process may end without the host being uninstalled (exit() from inside a library): the worker must
    // not be left joinable then, which would abort the process.
    ~State() {
        cancel = true;
        if (!worker.joinable()) return;
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
};

State& state() {
    static State s;
    return s;
}

void record(const std::string& method, const std::string& sig, std::vector<std::string> args) {
    state().log.push_back({engine::Director::instance().time(), method, sig, std::move(args)});
}

bool loadSettings(std::map<std::string, std::string>& out, std::string& dir) {
    return loadHostSettings(state().options.resourceDir, out, dir);
}

std::string archivePath() {
    std::map<std::string, std::string> settings;
    std::string dir;
    if (!loadSettings(settings, dir)) return "";
    std::string name = settings.count("archive") ? settings["archive"] : "Archive.zip";
    std::string clean;
    if (!safeEntryPath(name, clean) || clean.empty()) {
        engine::log(engine::LogLevel::Warning,
                    "host: settings.ini 'archive' is not a plain file name: " + name);
        return "";
    }
    return (fs::path(dir) / clean).string();
}

void reportUnpack(const UnpackResult& r) {
    if (r.status == UnpackStatus::Unpacked || r.status == UnpackStatus::AlreadyUnpacked)
        engine::log(engine::LogLevel::Info, "host: " + r.message);
    else
        engine::log(engine::LogLevel::Warning,
                    "host: " + r.message + "; going on with the resources that came with the app");
}

void unzipResources(const std::vector<std::string>& args) {
    record("unzipResources", kUnzipSig, {args.size() > 0 ? args[0] : "", "***"});
    if (args.size() < 2) {
        engine::log(engine::LogLevel::Warning,
                    "host: unzipResources needs the writable folder and the password");
        return;
    }
    if (args[0].empty()) {
        engine::log(engine::LogLevel::Warning, "host: there is no folder to unpack the archive into");
        return;
    }
    State& s = state();
    const std::string archive = archivePath();
    if (archive.empty()) return;
    const std::string dir = args[0], password = args[1];
    if (s.options.recordOnly) {
        UnpackResult r = unpackArchive(archive, password, dir);
        reportUnpack(r);
        if (r.status == UnpackStatus::Unpacked) game::Host::nativeUnzipCallBack();
        return;
    }
    if (s.busy.load()) {
        engine::log(engine::LogLevel::Warning, "host: an unpack is already running; this request is dropped");
        return;
    }
    if (s.worker.joinable()) s.worker.join();
    s.cancel = false;
    s.busy = true;
    s.worker = std::thread([archive, dir, password] {
        State& st = state();
        UnpackResult r = unpackArchive(archive, password, dir, {}, &st.cancel);
        // Log lines go through the main thread too, so they never interleave with the game's own.
        engine::Director::instance().performInMainThread([r] { reportUnpack(r); });
        if (r.status == UnpackStatus::Unpacked) game::Host::nativeUnzipCallBack();
        st.busy = false;
    });
}

bool spawnDetached(const std::vector<std::string>& argv) {
    std::vector<char*> cargs;
    for (const auto& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
    cargs.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, cargs[0], nullptr, nullptr, cargs.data(), environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void openPage(const char* method, const char* settingKey) {
    record(method, "()V", {});
    State& s = state();
    std::map<std::string, std::string> settings;
    std::string dir;
    if (!loadSettings(settings, dir)) return;
    const std::string url = pageAddress(settings, settingKey);
    if (url.empty() || s.options.recordOnly) return;
    auto spawn = s.options.spawn ? s.options.spawn : spawnDetached;
    if (!spawn({"xdg-open", url}))
        engine::log(engine::LogLevel::Warning,
                    "host: could not start xdg-open for " + std::string(settingKey));
}

void backButtonClicked(const std::vector<std::string>&) {
    record("BackButtonClicked", "()V", {});
    State& s = state();
    if (s.options.recordOnly) return;
    if (s.kiosk) {
        engine::logOnce("host:kiosk-back",
                        "host: kiosk mode, the back key does not quit (Ctrl+Shift+Escape does)");
        return;
    }
    auto& d = engine::Director::instance();
    d.store().flush();
    if (s.options.quit) s.options.quit();
}

}  // namespace

void installDesktopHost(const DesktopHostOptions& options) {
    State& s = state();
    s.options = options;
    s.kiosk = options.kiosk;
    s.log.clear();
    const PresetFile preset = findSystemPreset();
    game::setSystemPreset({preset.text, preset.path});
    const std::string cls = game::kHostActivityClass;
    game::Host::registerMethod(cls, "unzipResources", kUnzipSig, unzipResources);
    game::Host::registerMethod(cls, "BackButtonClicked", "()V", backButtonClicked);
    game::Host::registerMethod(cls, "openRateGame", "()V", [](const std::vector<std::string>&) {
        openPage("openRateGame", "rate_page");
    });
    game::Host::registerMethod(cls, "OpenMoreGame", "()V", [](const std::vector<std::string>&) {
        openPage("OpenMoreGame", "more_games_page");
    });
}

void uninstallDesktopHost() {
    State& s = state();
    s.cancel = true;
    if (s.worker.joinable()) s.worker.join();
    s.busy = false;
    game::Host::clearMethods();
    s.options = {};
    s.kiosk = false;
}

void setKioskMode(bool on) {
    state().kiosk = on;
}
bool kioskMode() {
    return state().kiosk;
}

void waitForUnpack() {
    State& s = state();
    if (s.worker.joinable()) s.worker.join();
}

std::vector<HostCall> takeHostLog() {
    std::vector<HostCall> out;
    out.swap(state().log);
    return out;
}

namespace {

// $<variable>/stitchloft (an absolute path only, as the base directory rules ask), else
// ~/<fallback>/stitchloft.
std::string appDir(const char* variable, const char* fallback) {
    fs::path base;
    if (const char* x = std::getenv(variable); x && *x && fs::path(x).is_absolute())
        base = x;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / fallback;
    else
        return "";
    fs::path dir = base / "stitchloft";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir.string() + "/";
}

}  // namespace

std::string desktopDataDir() {
    return appDir("XDG_DATA_HOME", ".local/share");
}

std::string desktopCacheDir() {
    return appDir("XDG_CACHE_HOME", ".cache");
}

}  // namespace host
