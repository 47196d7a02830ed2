/*
 * Holds the shared values themselves and describes them in one table of name, type, address and
 * range, so they can be reached by name. Most limits are computed from the palettes, the dress
 * count and the device profiles, so they move with that data. SharedValue::accepts tests a number
 * against its row but writes nothing; a caller has to ask before it stores through the pointer.
 * resetGameState repeats the starting values given at the definitions, so a new default must be
 * changed in both places.
 */
#include "game/app/GameState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/app/DeviceProfile.h"
#include "game/app/Palette.h"
#include "game/kit/SoundCues.h"
#include "game/scenes/cutting/CuttingTables.h"

namespace game {

int MUSIC = 1;
unsigned int VocalSound = 0;
int VocalSoundFlag = 0;
unsigned int ItemSound = 0;
int ASSIST_MODE = 0;
int EFFECTS_ON = 1;
int TUNE_ON = 1;
int VOICES_ON = 1;
int STORE_FACE = 1;
int STORE_BODY = 1;
int STORE_SHOES = 1;
int STORE_TOP = 6;
int STORE_BTM = 2;
int RGB_TOP = 0;
int RGB_BTM = 0;
int STORE_WEAR = 1;
int STORE_RGB = 0;
int RILL_CLR = 0;
float SCALE_Y = 0.0f;
int ONE_TIME_LOAD = 0;

namespace {

constexpr double kLastColour = static_cast<double>(kPalette.size()) - 1;
constexpr double kLastThread = kThreadColors - 1;
constexpr double kLastId = std::numeric_limits<unsigned int>::max();
// Wear pictures and dresses share their numbers.
constexpr double kLastWear = kCuttingDresses;

// Starts from kPhoneProfile because that row is not in the table; the results are 0.65 for the
// smallest and 1.0 for the largest.
constexpr float profileScale(bool largest) {
    float v = kPhoneProfile.scaleY;
    for (const ProfileRow& r : kProfileTable) v = largest ? std::max(v, r.scaleY) : std::min(v, r.scaleY);
    return v;
}

}  // namespace

bool SharedValue::accepts(double v) const {
    // Put as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(v >= min && v <= max)) return false;
    return kind == Float || std::floor(v) == v;
}

const std::vector<SharedValue>& sharedValues() {
    // Built on the first call; the rows point at the globals, so ptr gives the current value, not
    // a copy. With six faces the body's limit is (6 + 1) / 2 = 3.
    static const std::vector<SharedValue> values = {
        {"MUSIC", SharedValue::Int, &MUSIC, 0, 1},
        {"STORE_FACE", SharedValue::Int, &STORE_FACE, 1, kFaces},
        {"STORE_BODY", SharedValue::Int, &STORE_BODY, 1, (kFaces + 1) / 2},
        {"STORE_SHOES", SharedValue::Int, &STORE_SHOES, 1, kShoes},
        {"STORE_TOP", SharedValue::Int, &STORE_TOP, 1, kLastWear},
        {"STORE_BTM", SharedValue::Int, &STORE_BTM, 1, kLastWear},
        {"RGB_TOP", SharedValue::Int, &RGB_TOP, 0, kLastColour},
        {"RGB_BTM", SharedValue::Int, &RGB_BTM, 0, kLastColour},
        {"STORE_WEAR", SharedValue::Int, &STORE_WEAR, 1, kCuttingDresses},
        {"STORE_RGB", SharedValue::Int, &STORE_RGB, 0, kLastColour},
        {"RILL_CLR", SharedValue::Int, &RILL_CLR, 0, kLastThread},
        {"SCALE_Y", SharedValue::Float, &SCALE_Y, profileScale(false), profileScale(true)},
        {"ONE_TIME_LOAD", SharedValue::Int, &ONE_TIME_LOAD, 0, 1},
        {"VocalSound", SharedValue::Unsigned, &VocalSound, 0, kLastId},
        {"VocalSoundFlag", SharedValue::Int, &VocalSoundFlag, 0, 1},
        {"ItemSound", SharedValue::Unsigned, &ItemSound, 0, kLastId},
        {"ASSIST_MODE", SharedValue::Int, &ASSIST_MODE, 0, 1},
        {"EFFECTS_ON", SharedValue::Int, &EFFECTS_ON, 0, 1},
        {"TUNE_ON", SharedValue::Int, &TUNE_ON, 0, 1},
        {"VOICES_ON", SharedValue::Int, &VOICES_ON, 0, 1},
    };
    return values;
}

void resetGameState() {
    MUSIC = 1;
    VocalSound = 0;
    VocalSoundFlag = 0;
    ItemSound = 0;
    ASSIST_MODE = 0;
    EFFECTS_ON = 1;
    TUNE_ON = 1;
    VOICES_ON = 1;
    resetVoices();
    STORE_FACE = 1;
    STORE_BODY = 1;
    STORE_SHOES = 1;
    STORE_TOP = 6;
    STORE_BTM = 2;
    RGB_TOP = 0;
    RGB_BTM = 0;
    STORE_WEAR = 1;
    STORE_RGB = 0;
    RILL_CLR = 0;
    // Zero lies outside the range in the table and stands until launch picks a profile.
    SCALE_Y = 0.0f;
    ONE_TIME_LOAD = 0;
}

}  // namespace game
