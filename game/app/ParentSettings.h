// The parent's corner: the assist mode and the three kinds of sound, each on or off. Each is kept in the store
// as a boolean under its own key (a store from before the corner has none and reads as the defaults). At
// launch a value starts from its default, then the system-wide preset (game/bridge/Preset.h), then the
// store, so a parent's choice overrides the preset.
//
// The preset's text: one "name = on" or "name = off" a line (also yes/no, true/false, 1/0), '#' starts a
// comment line; the names are those of the table below (assist, effects, music, voices).
#pragma once
#include <string>
#include <vector>

namespace engine {
class KeyValueStore;
}

namespace game {

struct ParentSetting {
    const char* presetName;  // its name in the preset file
    const char* storeKey;    // its key in the store
    int* value;              // the shared value (GameState.h)
    int fallback;            // with neither preset nor store
};
const std::vector<ParentSetting>& parentSettings();

// Sets every value from its default, the preset's text and the store. A preset line that is not understood
// is logged with `where` and its line number and skipped; the others still apply.
void loadParentSettings(const engine::KeyValueStore& store, const std::string& presetText,
                        const std::string& where);
// Keeps the setting's current value in the store and saves it.
void keepParentSetting(engine::KeyValueStore& store, const ParentSetting& s);
// The setting of that shared value (null when it is none of them).
const ParentSetting* parentSettingFor(const int* value);

}  // namespace game
