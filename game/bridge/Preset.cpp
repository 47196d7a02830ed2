/*
 * Keeps one process-wide preset, both strings empty until set; each set replaces it whole.
 */
#include "game/bridge/Preset.h"

namespace game {

namespace {
SystemPreset& held() {
    static SystemPreset p;
    return p;
}
}  // namespace

void setSystemPreset(SystemPreset preset) {
    held() = std::move(preset);
}

const SystemPreset& systemPreset() {
    return held();
}

}  // namespace game
