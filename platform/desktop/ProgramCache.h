// The renderer's linked shader program kept on disk in the driver's own binary form, so that later starts
// skip compiling it (the first compile of a process is a good part of the time to the first frame). The
// file says which driver made it and for which shader sources; a file from another driver or other
// sources, a damaged file or one the driver refuses is passed over, and the program is compiled and saved
// afresh.
#pragma once
#include <string>

namespace platform {

// What a cached binary must have been made for: the driver's names and version and the program's sources.
std::string programCacheKey(const std::string& vertexSource, const std::string& fragmentSource);

// A program object made from the binary in `path` when it was saved under `key` and the driver takes it
// back (linked); 0 otherwise. Needs a current GL context.
unsigned loadCachedProgram(const std::string& path, const std::string& key);

// Saves the linked `program` under `key`; false (and nothing written) when the driver gives no binary or
// the file cannot be written. Needs a current GL context.
bool saveCachedProgram(const std::string& path, const std::string& key, unsigned program);

}  // namespace platform
