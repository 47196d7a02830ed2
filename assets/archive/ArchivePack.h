// Packing the resource archive: every file of a folder into a zip whose entries are each AES-256 encrypted
// with one password. The same files give the same archive, byte for byte (nothing random, and nothing of the
// files' times or modes, goes in). The archive is written to "<out>.tmp" and renamed into place, so a
// failed run leaves the earlier archive as it was. Tests use the extra entries to make archives with odd or
// hostile names; a wrong-password archive is one packed with another password, a truncated one is a good one
// cut short.
#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assets {

// One entry added from memory, under a name used exactly as given (even "../x" or "/x").
struct ArchiveEntry {
    std::string name;
    std::string data;
    bool encrypt = true;
};

// Goes up whenever the packer writes other bytes for the same files, so an archive packed before is
// packed again (the build's stamp holds it).
constexpr int kPackFormat = 2;

struct PackResult {
    bool ok = false;
    std::string message;  // what went wrong and where; never the password
    std::size_t files = 0;
};

// Packs the regular files under `srcDir` (names relative to it, '/'-separated, in sorted order; an empty
// path packs only `extraEntries`) and then `extraEntries` into `outFile`. The password must not be empty.
PackResult packArchive(const std::filesystem::path& srcDir, const std::filesystem::path& outFile,
                       const std::string& password, const std::vector<ArchiveEntry>& extraEntries = {});

// key=value lines, trimmed; blank lines and lines starting with '#' or ';' are skipped.
std::map<std::string, std::string> readSettings(const std::filesystem::path& file);

// The file names a contents list (contents.txt) stands for, in its order; throws naming a bad line.
std::vector<std::string> archiveContents(const std::filesystem::path& contentsFile);

}  // namespace assets
