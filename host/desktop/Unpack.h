// Safe unpacking of the resource archive (a password-protected zip) into "<dir>/Archive/". Entries that
// would land outside the folder (absolute names, "..", links, devices) make the whole archive refused; sizes
// are bounded against archive bombs (declared and actually read); everything is written to a fresh temporary
// folder first and moved into place only when complete, so a failed or interrupted unpack leaves the earlier
// files as they were. A stamp in the folder remembers which archive it holds; at every call the unpacked
// files are checked against the archive's central directory (each entry's size, and its CRC-32 within a byte
// budget), so the same archive is not unpacked twice while a missing or damaged file is unpacked again.
// Unpacking holds a lock on the destination folder (flock), so two copies of the game never unpack into it
// at once; whoever holds it removes the temporary folders a killed unpack left behind. Only what the unpacker
// made is ever replaced or removed: a folder holding its stamp as a regular file (a link never counts), or
// one of its temporary folders holding its stamp or nothing; an Archive/ of someone else's is left as it is
// (InTheWay). The password is never logged or put in a message.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct zip;  // libzip's archive (zip_t)

namespace host {

struct UnpackLimits {
    std::uint64_t maxEntries = 20000;
    std::uint64_t maxFileBytes = 256ull << 20;  // one entry, unpacked
    std::uint64_t maxTotalBytes = 1ull << 30;   // the whole archive, unpacked
    std::uint64_t maxNameBytes = 1024;          // an entry's whole name
    std::uint64_t maxDepth = 32;                // folders an entry lies in
    // Unpacked files whose checksum is read again at each start, in archive order (beyond it, their size
    // alone is checked): reading is the cost of the check.
    std::uint64_t maxCheckedBytes = 64ull << 20;
};

enum class UnpackStatus {
    Unpacked,
    AlreadyUnpacked,
    Missing,
    Broken,
    WrongPassword,
    Refused,
    TooLarge,
    WriteFailed,
    Cancelled,
    InTheWay  // an Archive/ folder (or file) that is not the game's is where the files belong
};

struct UnpackResult {
    UnpackStatus status = UnpackStatus::Broken;
    std::string message;  // what went wrong and where (never the password)
    std::uint64_t files = 0, bytes = 0;
    bool ok() const { return status == UnpackStatus::Unpacked || status == UnpackStatus::AlreadyUnpacked; }
};

// Unpacks `archivePath` into `destDir` + "Archive/". `cancel` (may be null) is checked between chunks.
UnpackResult unpackArchive(const std::string& archivePath, const std::string& password,
                           const std::string& destDir, const UnpackLimits& limits = {},
                           const std::atomic<bool>* cancel = nullptr);

// Removes from `dir` an unpacked archive (only an Archive/ folder that holds the unpack stamp) and what
// stopped unpacks left there, under the folder's lock: for a folder that no longer holds the unpacked
// archive (the data folder of earlier builds, which kept it there). The number of folders removed.
int removeUnpacked(const std::string& dir);

// One entry of an archive as unpacking takes it.
struct ArchiveItem {
    std::uint64_t index = 0;  // in the archive
    std::string path;         // clean, relative ("a/b.png")
    bool dir = false;
    std::uint64_t size = 0;  // unpacked, as the archive declares it
};

// Checks every entry of an open archive as unpacking does before it writes anything (names that would leave
// the folder, too long or too deep; links and special files; the count and the sizes): true with its files
// and folders in `items`, false with `failure` saying why the archive is refused. Names are the archive's
// own bytes, never converted.
bool checkArchiveEntries(zip* za, const std::string& archivePath, const UnpackLimits& limits,
                         std::vector<ArchiveItem>& items, UnpackResult& failure);

// The entry name made relative and clean ("a/./b" -> "a/b"); false when it would leave the folder.
bool safeEntryPath(const std::string& name, std::string& clean);

// A name as a message shows it: control characters escaped, and a long one cut in its middle with its length
// said, so a hostile name never makes a long or broken log line.
std::string shownName(const std::string& name);

const char* unpackStatusName(UnpackStatus s);

}  // namespace host
