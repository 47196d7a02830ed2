/*
 * Picks the desktop game's folders, tests the data folder with a real write, clears cache files
 * out of it and looks up the system-wide preset. chooseAppFolders must run before tidyDataFolder,
 * which reads the outcome of the write test from its result. Problems come back as text or go to
 * the log.
 */
#include "host/desktop/AppFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "host/desktop/HostActivity.h"
#include "host/desktop/Unpack.h"

namespace host {

namespace fs = std::filesystem;

// Writes a real file because permission bits don't reveal a full disk or a read-only mount. The
// random name keeps it off existing files and apart from another copy testing at the same time.
std::string whyNotWritable(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "it does not exist and cannot be made";
    std::string probe = (fs::path(dir) / ".write-test-XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    // Some failures show only when the data reaches the disk, hence the fsync.
    const bool ok = ::write(fd, "ok\n", 3) == 3 && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return ok ? "" : std::strerror(error);
}

AppFolders chooseAppFolders(const std::string& dataOption) {
    AppFolders f;
    if (!dataOption.empty()) {
        f.data = dataOption.back() == '/' ? dataOption : dataOption + "/";
        std::error_code ec;
        // The error is dropped here; the write test below finds the folder missing and says so.
        fs::create_directories(f.data, ec);
        f.cache = f.data;
    } else {
        f.data = desktopDataDir();
        f.cache = desktopCacheDir();
    }
    if (f.data.empty())
        f.unwritable = "there is no data folder (neither XDG_DATA_HOME nor HOME is set)";
    else if (const std::string why = whyNotWritable(f.data); !why.empty())
        f.unwritable = "the data folder " + f.data + " cannot be written (" + why + ")";
    return f;
}

// Compares device and inode, as inode numbers repeat across devices; stat follows links. If either
// folder can't be looked up, only equal spellings match.
bool sameFolder(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return a == b;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int tidyDataFolder(const AppFolders& folders) {
    // With one folder for both, the files removed below would be the cache in use.
    if (folders.data.empty() || sameFolder(folders.data, folders.cache) || !folders.unwritable.empty())
        return 0;
    int removed = removeUnpacked(folders.data);
    for (const char* name : {"gl-program.bin", "gl-program.bin.new"}) {
        std::error_code ec;
        // remove gives false for a file that isn't there, so only real deletions are counted.
        if (fs::remove(fs::path(folders.data) / name, ec)) ++removed;
    }
    return removed;
}

}  // namespace host

namespace host {

PresetFile findSystemPreset() {
    namespace fs = std::filesystem;
    const char* env = std::getenv("XDG_CONFIG_DIRS");
    std::string dirs = env && *env ? env : "/etc/xdg";
    std::size_t pos = 0;
    // An end at dirs.size() puts pos one past it and stops the loop. "/a::/b" gives "/a", an empty
    // entry that is skipped, and "/b".
    while (pos <= dirs.size()) {
        std::size_t end = dirs.find(':', pos);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(pos, end - pos);
        pos = end + 1;
        if (dir.empty() || !fs::path(dir).is_absolute()) continue;
        const fs::path file = fs::path(dir) / "stitchloft" / "preset.conf";
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        const auto size = fs::file_size(file, ec);
        std::ifstream in(file, std::ios::binary);
        if (ec || size > 64 * 1024 || !in) {
            engine::log(engine::LogLevel::Warning,
                        file.string() + ": the preset cannot be read" + (size > 64 * 1024 ? " (too large)" : ""));
            // Ends the search instead of trying the next folder, so a less important preset
            // doesn't silently take this one's place.
            return {};
        }
        std::ostringstream text;
        text << in.rdbuf();
        return {text.str(), file.string()};
    }
    return {};
}

}  // namespace host
