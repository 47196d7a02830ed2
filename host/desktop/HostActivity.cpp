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
#include "host/desktop/ArchiveSource.h"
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
    std::string mounted;  // the Archive/ folder served from the archive itself, or ""
    // A process may end without the host being uninstalled (exit() from inside a library): the worker must
    // not be left joinable then, which would abort the process.
    ~State() {
        cancel = true;
        if (!worker.joinable()) return;
        // A thread cannot join itself, so if the process exits from within the worker it is
        // detached instead.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
};

State& state() {
    // Built on first use and destroyed at process exit, which is when the destructor above runs.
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
                    "host: settings.ini 'archive' is not a plain file name: " + shownName(name));
        return "";
    }
    return (fs::path(dir) / clean).string();
}

// What asking for the archive came to: unpacked (or not), and when its files could not be written where they
// belong, the archive opened to be read in place.
struct UnpackOutcome {
    UnpackResult result;
    std::shared_ptr<ArchiveSource> inPlace;
    std::string inPlaceError;  // why it could not be read in place either
};

// The archive's files could not be written, but the archive itself is sound.
bool readableInPlace(UnpackStatus s) {
    return s == UnpackStatus::WriteFailed || s == UnpackStatus::InTheWay;
}

// Unpacks into `dir` ("": there is no folder for it), else opens the archive to be read in place.
UnpackOutcome unpackOrOpen(const std::string& archive, const std::string& password, const std::string& dir,
                           const std::atomic<bool>* cancel) {
    UnpackOutcome o;
    if (dir.empty()) {
        o.result.status = UnpackStatus::WriteFailed;
        o.result.message = "resource archive " + archive + ": there is no folder to unpack it into";
    } else {
        o.result = unpackArchive(archive, password, dir, {}, cancel);
    }
    if (readableInPlace(o.result.status)) o.inPlace = ArchiveSource::open(archive, password, o.inPlaceError);
    return o;
}

// Where the files of an archive unpacked into `dir` lie: the folder on the search paths.
std::string archiveFolder(const std::string& dir) {
    return (dir.empty() || dir.back() == '/' ? dir : dir + "/") + "Archive/";
}

// Whether the archive's files have become available, newly unpacked or newly read in place: the game is
// called back then.
bool becameAvailable(const UnpackOutcome& o, bool readInPlaceAlready) {
    return o.result.status == UnpackStatus::Unpacked || (o.inPlace && !readInPlaceAlready);
}

// On the main thread: says what happened, and puts an archive read in place where the unpacked files would
// be (the "Archive/" folder of the writable directory on the search paths).
void finishUnpack(const UnpackOutcome& o, const std::string& dir) {
    const UnpackResult& r = o.result;
    State& s = state();
    if (r.ok()) {
        engine::log(engine::LogLevel::Info, "host: " + r.message);
        if (!s.mounted.empty()) engine::Resources::instance().mount(s.mounted, nullptr);  // on disk now
        s.mounted.clear();
        return;
    }
    if (!o.inPlace) {
        engine::log(engine::LogLevel::Warning, "host: " + r.message +
                                                   (o.inPlaceError.empty() ? "" : "; " + o.inPlaceError) +
                                                   "; going on with the resources that came with the app");
        return;
    }
    s.mounted = archiveFolder(dir);
    engine::Resources::instance().mount(s.mounted, o.inPlace);
    engine::logOnce("host:in-place", "host: " + r.message + "; its " + std::to_string(o.inPlace->files()) +
                                         " files are read from the archive itself");
}

void unzipResources(const std::vector<std::string>& args) {
    record("unzipResources", kUnzipSig, {args.size() > 0 ? args[0] : "", "***"});
    if (args.size() < 2) {
        engine::log(engine::LogLevel::Warning,
                    "host: unzipResources needs the writable folder and the password");
        return;
    }
    State& s = state();
    const std::string archive = archivePath();
    if (archive.empty()) return;
    const std::string dir = args[0], password = args[1];
    const bool inPlaceAlready = s.mounted == archiveFolder(dir);
    if (s.options.recordOnly) {
        const UnpackOutcome o = unpackOrOpen(archive, password, dir, nullptr);
        finishUnpack(o, dir);
        if (becameAvailable(o, inPlaceAlready)) game::Host::nativeUnzipCallBack();
        return;
    }
    if (s.busy.load()) {
        engine::log(engine::LogLevel::Warning, "host: an unpack is already running; this request is dropped");
        return;
    }
    if (s.worker.joinable()) s.worker.join();
    s.cancel = false;
    s.busy = true;
    s.worker = std::thread([archive, dir, password, inPlaceAlready] {
        State& st = state();
        UnpackOutcome o = unpackOrOpen(archive, password, dir, &st.cancel);
        // Log lines and the search paths are the main thread's: what happened is finished there, before the
        // callback queued after it.
        engine::Director::instance().performInMainThread([o, dir] { finishUnpack(o, dir); });
        if (becameAvailable(o, inPlaceAlready)) game::Host::nativeUnzipCallBack();
        st.busy = false;
    });
}

bool spawnDetached(const std::vector<std::string>& argv) {
    std::vector<char*> cargs;
    // The pointers borrow from argv, which outlives the spawn call; the list must end in a null
    // pointer.
    for (const auto& a : argv) cargs.push_back(const_cast<char*>(a.c_str()));
    cargs.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, cargs[0], nullptr, nullptr, cargs.data(), environ) != 0) return false;
    // Someone must wait for the child or it stays a zombie after it ends. This thread does so
    // without holding up the game, and starts over when a signal interrupts the wait. True
    // therefore means only that the program was started.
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
    // Record-only mode stops here, after the settings and the address have been checked, so their
    // warnings still appear.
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
    // The store is written out before quit is called, while the game is still running.
    d.store().flush();
    if (s.options.quit) s.options.quit();
}

}  // namespace

void installDesktopHost(const DesktopHostOptions& options) {
    State& s = state();
    // An archive an earlier host read in place stays mounted until here (pictures still on screen as a
    // program ends keep their files); a new host starts from the disk.
    if (!s.mounted.empty()) engine::Resources::instance().mount(s.mounted, nullptr);
    s.mounted.clear();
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
    // The worker is joined before the methods are cleared, so its callback cannot run after this
    // returns. The log is left alone and can still be taken afterwards.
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
    // Returns at once when no worker was started. It waits for the thread alone, not for the
    // report handed to the main thread.
    if (s.worker.joinable()) s.worker.join();
}

std::vector<HostCall> takeHostLog() {
    std::vector<HostCall> out;
    // The swap leaves the log empty, so each call is handed out once.
    out.swap(state().log);
    return out;
}

namespace {

// $<variable>/stitchloft (an absolute path only, as the base directory rules ask), else
// ~/<fallback>/stitchloft.
std::string appDir(const char* variable, const char* fallback) {
    fs::path base;
    // With the variable set to /srv/x the result is /srv/x/stitchloft/; a relative value such as
    // data is passed over and HOME is used.
    if (const char* x = std::getenv(variable); x && *x && fs::path(x).is_absolute())
        base = x;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / fallback;
    else
        return "";
    fs::path dir = base / "stitchloft";
    std::error_code ec;
    // A failure is not reported here; whyNotWritable finds it later for the data folder.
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
