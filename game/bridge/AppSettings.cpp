/*
 * Looks up one setting by asking for settings.ini and parsing it afresh on each call; no parsed
 * copy is kept here. A missing file, a missing key and an empty value all come back as "", and
 * only the first two are logged.
 */
#include "game/bridge/AppSettings.h"

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace game {

std::string trimmed(const std::string& s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

std::map<std::string, std::string> parseSettings(const std::string& text) {
    std::map<std::string, std::string> out;
    std::size_t pos = 0;
    // Empty text still takes one pass, whose blank line is skipped; pos then stands past the end.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Only the first '=' splits, so "a=b=c" stores "b=c" under "a"; of repeated keys the last
        // one wins.
        out[trimmed(line.substr(0, eq))] = trimmed(line.substr(eq + 1));
    }
    return out;
}

std::string appSetting(const std::string& key) {
    std::string text;
    if (!engine::Resources::instance().readFile("settings.ini", text)) {
        engine::logOnce("settings.ini", "settings.ini not found along the resource paths");
        return "";
    }
    auto all = parseSettings(text);
    auto it = all.find(key);
    if (it == all.end()) {
        engine::logOnce("settings:" + key, "settings.ini has no '" + key + "' line");
        return "";
    }
    return it->second;
}

}  // namespace game
