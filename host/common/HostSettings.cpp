/*
 * Finds and reads settings.ini and vets the page addresses in it. loadHostSettings passes the raw
 * text to game::parseSettings and hands back the map; pageAddress looks a key up in that map and
 * lets the value through only if isWebAddress accepts it.
 */
#include "host/common/HostSettings.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/bridge/AppSettings.h"

namespace host {

namespace fs = std::filesystem;

bool loadHostSettings(const std::string& resourceDir, std::map<std::string, std::string>& settings,
                      std::string& dir) {
    // dir is overwritten even when the call fails, while settings is changed only on success.
    dir = resourceDir;
    std::string path;
    if (dir.empty()) {
        path = engine::Resources::instance().fullPathFor("settings.ini");
        if (path.empty()) {
            engine::log(engine::LogLevel::Warning, "host: settings.ini not found along the resource paths");
            return false;
        }
        dir = fs::path(path).parent_path().string();
    } else {
        path = (fs::path(dir) / "settings.ini").string();
    }
    std::string text;
    std::error_code ec;
    // With an error code this does not throw, and a folder of that name is turned down like a
    // missing file.
    if (!fs::is_regular_file(path, ec)) {
        engine::log(engine::LogLevel::Warning, "host: settings file " + path + " is missing");
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        engine::log(engine::LogLevel::Warning, "host: settings file " + path + " cannot be read");
        return false;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    settings = game::parseSettings(text);
    return true;
}

std::string pageAddress(const std::map<std::string, std::string>& settings, const char* key) {
    auto it = settings.find(key);
    const std::string url = it != settings.end() ? it->second : "";
    if (isWebAddress(url)) return url;
    engine::log(engine::LogLevel::Warning, std::string("host: settings.ini '") + key +
                                               "' is not an http or https address; nothing opened");
    return "";
}

bool isWebAddress(const std::string& url) {
    std::string rest;
    auto starts = [&](const char* scheme) {
        const std::string s = scheme;
        if (url.size() < s.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != s[i]) return false;
        rest = url.substr(s.size());
        return true;
    };
    if (!starts("https://") && !starts("http://")) return false;
    if (rest.empty() || rest[0] == '/' || rest[0] == '-') return false;
    // Read as unsigned, bytes of 0x80 and above do not turn negative and so are not mistaken for
    // control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace host
