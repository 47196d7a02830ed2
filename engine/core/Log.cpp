/*
 * Passes each message to the installed sink or, without one, to standard error. The sink, the
 * quiet flag and the keys logOnce() has seen are process-wide.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <unordered_set>

namespace engine {
namespace {
bool gQuiet = false;
void (*gSink)(LogLevel, const std::string&) = nullptr;
std::unordered_set<std::string>& onceKeys() {
    static std::unordered_set<std::string> keys;
    return keys;
}
}  // namespace

void log(LogLevel level, const std::string& message) {
    // The sink is asked before the quiet flag, so it receives Info lines even when quiet is set.
    if (gSink) {
        gSink(level, message);
        return;
    }
    if (level == LogLevel::Info && gQuiet) return;
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    std::fprintf(stderr, "stitchloft %s: %s\n", tag, message.c_str());
}

void logOnce(const std::string& key, const std::string& message) {
    // insert() reports true only for a new key; later messages under it are dropped, even if their
    // text differs.
    if (onceKeys().insert(key).second) log(LogLevel::Warning, message);
}

void setLogQuiet(bool quiet) { gQuiet = quiet; }
void setLogSink(void (*sink)(LogLevel, const std::string&)) { gSink = sink; }
void resetLogOnce() { onceKeys().clear(); }

}  // namespace engine
