/*
 * Finds the game's data folder and checks that it is whole before anything is loaded from it.
 * dataFolder joins the two steps: findDataFolder picks a folder, the given one or the first
 * candidate with a list file, and checkDataFolder compares that list with what is on disk.
 * Failures come back as message text for the user. The file system is asked through error codes,
 * so an unreadable path counts as absent and does not throw.
 */
#include "programs/script/DataFolder.h"

#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <vector>

#include "host/desktop/Unpack.h"

#ifndef STITCHLOFT_DATA_FROM_BIN
// Used when the build sets no path of its own; it is joined to the program's folder, so it is
// relative to that and not to the working directory.
#define STITCHLOFT_DATA_FROM_BIN "../share/stitchloft"
#endif

namespace programs {

namespace fs = std::filesystem;

const char* const kInstalledDataFromProgram = STITCHLOFT_DATA_FROM_BIN;

namespace {

constexpr const char* kList = "files.list";

}  // namespace

std::string programFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return "";
    return exe.parent_path().string();
}

std::string findDataFolder(const std::string& given, const std::string& programDir, std::string& error) {
    // A given folder is returned unchecked and never replaced by a candidate, so a wrong
    // --resources is reported by checkDataFolder and not hidden by a fallback.
    if (!given.empty()) return given;
    if (programDir.empty()) {
        error =
            "cannot tell where this program is (/proc/self/exe); give the data folder with --resources DIR";
        return "";
    }
    // Installed, then the build tree.
    const std::vector<fs::path> candidates = {fs::path(programDir) / kInstalledDataFromProgram,
                                              fs::path(programDir) / "resources"};
    std::error_code ec;
    for (const fs::path& dir : candidates)
        if (fs::is_regular_file(dir / kList, ec)) return dir.lexically_normal().string();
    // Normalised for reading: with the program in /opt/bin the default path shows as
    // /opt/share/stitchloft and not /opt/bin/../share/stitchloft.
    error = "no data folder: neither " + candidates[0].lexically_normal().string() + " nor " +
            candidates[1].lexically_normal().string() + " holds the game's " + kList +
            "; give the folder with --resources DIR";
    return "";
}

std::string checkDataFolder(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "data folder " + dir + " does not exist";
    std::ifstream list(fs::path(dir) / kList);
    if (!list) return "data folder " + dir + " is not the game's: it has no " + kList;
    // One read of the folder instead of a file-system call per name: it runs before the first frame. A
    // link (the font) counts only when what it points at is there.
    std::unordered_set<std::string> present;
    // If the folder cannot be opened the set stays empty, and every plain name in the list is then
    // reported missing. Entries whose type the file system does not tell also go through the
    // exists() test.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_type == DT_REG || e->d_type == DT_DIR || fs::exists(fs::path(dir) / e->d_name, ec))
                present.insert(e->d_name);
        ::closedir(d);
    }
    std::vector<std::string> missing;
    size_t listed = 0;
    // Each listed name is a plain relative name inside the folder (as an archive's entries must be); names
    // from the list are shown shortened and escaped.
    for (std::string name; std::getline(list, name);) {
        if (name.empty()) continue;
        ++listed;
        std::string clean;
        if (!host::safeEntryPath(name, clean) || clean.empty())
            return "data folder " + dir + " is not the game's: its " + kList + " names " +
                   host::shownName(name) + ", which is not a name inside the folder";
        // The scan read the top level alone, so a name with a slash in it needs its own look at
        // the disk.
        bool there = clean.find('/') == std::string::npos ? present.count(clean) > 0
                                                          : fs::exists(fs::path(dir) / clean, ec);
        if (!there) missing.push_back(clean);
    }
    if (listed == 0) return "data folder " + dir + " is incomplete: its " + kList + " is empty";
    if (missing.empty()) return "";
    std::string names;
    // At most five names are shown: with 7 of 40 missing, the message gives the count 7, five
    // names and "...".
    for (size_t i = 0; i < missing.size() && i < 5; ++i)
        names += (i ? ", " : "") + host::shownName(missing[i]);
    if (missing.size() > 5) names += ", ...";
    return "data folder " + dir + " is incomplete: " + std::to_string(missing.size()) + " of " +
           std::to_string(listed) + " files missing (" + names + ")";
}

std::string dataFolder(const std::string& given, std::string& error) {
    std::string dir = findDataFolder(given, given.empty() ? programFolder() : "", error);
    if (dir.empty()) return "";
    // Assigning the result also clears the text on success, so error is empty whenever a folder is
    // returned.
    error = checkDataFolder(dir);
    return error.empty() ? dir : "";
}

}  // namespace programs
