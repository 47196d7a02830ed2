/*
 * Fills the parent's switches from one table in three passes: default, preset text, store.
 * applyPreset writes straight into the shared values, and the store is then asked with that result
 * as its fallback, which is how a missing key leaves the preset standing. For a later change,
 * parentSettingFor finds the row by the variable's address, not its value, and keepParentSetting
 * copies the variable into the store, so it must be set beforehand.
 */
#include "game/app/ParentSettings.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/app/GameState.h"
#include "game/bridge/AppSettings.h"

namespace game {

namespace {

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 may
    // be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// 1 on, 0 off, -1 not a switch word.
int switchWord(const std::string& w) {
    const std::string v = lower(w);
    if (v == "on" || v == "yes" || v == "true" || v == "1") return 1;
    if (v == "off" || v == "no" || v == "false" || v == "0") return 0;
    return -1;
}

void applyPreset(const std::string& text, const std::string& where) {
    std::size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack its line end; pos then passes the text's size and the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        // Counted before blank and comment lines are skipped, so the logged number is the line's
        // place in the text.
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const std::string at = where + ":" + std::to_string(lineNo) + ": ";
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            engine::log(engine::LogLevel::Warning, at + "expected 'name = on' or 'name = off', skipped");
            continue;
        }
        const std::string name = lower(trimmed(line.substr(0, eq)));
        const std::string word = trimmed(line.substr(eq + 1));
        const ParentSetting* found = nullptr;
        for (const ParentSetting& s : parentSettings())
            if (name == s.presetName) found = &s;
        if (!found) {
            engine::log(engine::LogLevel::Warning, at + "no setting named '" + name + "', skipped");
            continue;
        }
        const int v = switchWord(word);
        if (v < 0) {
            engine::log(engine::LogLevel::Warning, at + "'" + name + "' is on or off, not '" + word + "'; skipped");
            continue;
        }
        *found->value = v;
    }
}

}  // namespace

const std::vector<ParentSetting>& parentSettings() {
    static const std::vector<ParentSetting> table = {
        {"assist", "ASSIST_MODE_KEY", &ASSIST_MODE, 0},
        {"effects", "SOUND_EFFECTS_KEY", &EFFECTS_ON, 1},
        {"music", "SOUND_MUSIC_KEY", &TUNE_ON, 1},
        {"voices", "SOUND_VOICES_KEY", &VOICES_ON, 1},
    };
    return table;
}

void loadParentSettings(const engine::KeyValueStore& store, const std::string& presetText,
                        const std::string& where) {
    // Defaults go in first, so a repeated load keeps nothing from the previous one.
    for (const ParentSetting& s : parentSettings()) *s.value = s.fallback;
    applyPreset(presetText, where);
    // With "music = off" in the preset, TUNE_ON is 0 here: a store without SOUND_MUSIC_KEY leaves
    // it 0, one holding true makes it 1.
    for (const ParentSetting& s : parentSettings())
        *s.value = store.getBoolForKey(s.storeKey, *s.value == 1) ? 1 : 0;
}

void keepParentSetting(engine::KeyValueStore& store, const ParentSetting& s) {
    store.setBoolForKey(s.storeKey, *s.value == 1);
    store.flush();
}

const ParentSetting* parentSettingFor(const int* value) {
    for (const ParentSetting& s : parentSettings())
        if (s.value == value) return &s;
    return nullptr;
}

}  // namespace game
