// The host's settings file, "settings.ini" beside the resources (key=value lines: the archive's name and
// password, the addresses of the outside pages), as every host reads it.
#pragma once
#include <map>
#include <string>

namespace host {

// Reads the settings from `resourceDir` + "/settings.ini", or, with `resourceDir` empty, from where
// "settings.ini" is found along the resource search paths; `dir` is the folder it was read from. False
// (with a warning logged naming the file) when it is missing or cannot be read.
bool loadHostSettings(const std::string& resourceDir, std::map<std::string, std::string>& settings,
                      std::string& dir);

// The outside page under `key` ("rate_page", "more_games_page") when it is an http or https address;
// otherwise "" with a warning logged.
std::string pageAddress(const std::map<std::string, std::string>& settings, const char* key);

// True for an http:// or https:// address with a host and no spaces or control characters.
bool isWebAddress(const std::string& url);

}  // namespace host
