// The app's settings file "settings.ini" that ships beside its resources, read by the game and its host: one
// "key=value" a line, '#' or ';' starts a comment line. It holds what must not live in code (the archive
// password, the outside pages).
#pragma once
#include <map>
#include <string>

namespace game {

// Parses the file's text; lines without '=' are ignored, keys and values are trimmed.
std::map<std::string, std::string> parseSettings(const std::string& text);
// The value of `key` in the settings file found along the resource search paths; "" when missing.
std::string appSetting(const std::string& key);
// `s` without the blanks (spaces, tabs, line ends) at either end.
std::string trimmed(const std::string& s);

}  // namespace game
