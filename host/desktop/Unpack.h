// Safe unpacking of the resource archive (a password-protected zip) into "<dir>/Archive/". Entries that
// would land outside the folder (absolute names, "..", links, devices) make the whole archive refused; sizes
// are bounded against archive bombs (declared and actually read); everything is written to a fresh temporary
// folder first and moved into place only when complete, so a failed or interrupted unpack leaves the earlier
// files as they were. A stamp in the folder remembers which archive it holds, so the same archive is not
// unpacked twice. The password is never logged or put in a message.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace host {

struct UnpackLimits {
    std::uint64_t maxEntries = 20000;
    std::uint64_t maxFileBytes = 256ull << 20;  // one entry, unpacked
    std::uint64_t maxTotalBytes = 1ull << 30;   // the whole archive, unpacked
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
    Cancelled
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

// The entry name made relative and clean ("a/./b" -> "a/b"); false when it would leave the folder.
bool safeEntryPath(const std::string& name, std::string& clean);

const char* unpackStatusName(UnpackStatus s);

}  // namespace host
