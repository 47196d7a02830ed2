#include "game/app/GameState.h"

namespace game {

int MUSIC = 1;
unsigned int VocalSound = 0;
int VocalSoundFlag = 0;
unsigned int ItemSound = 0;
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

const std::vector<SharedValue>& sharedValues() {
    static const std::vector<SharedValue> values = {
        {"MUSIC", SharedValue::Int, &MUSIC},
        {"STORE_FACE", SharedValue::Int, &STORE_FACE},
        {"STORE_BODY", SharedValue::Int, &STORE_BODY},
        {"STORE_SHOES", SharedValue::Int, &STORE_SHOES},
        {"STORE_TOP", SharedValue::Int, &STORE_TOP},
        {"STORE_BTM", SharedValue::Int, &STORE_BTM},
        {"RGB_TOP", SharedValue::Int, &RGB_TOP},
        {"RGB_BTM", SharedValue::Int, &RGB_BTM},
        {"STORE_WEAR", SharedValue::Int, &STORE_WEAR},
        {"STORE_RGB", SharedValue::Int, &STORE_RGB},
        {"RILL_CLR", SharedValue::Int, &RILL_CLR},
        {"SCALE_Y", SharedValue::Float, &SCALE_Y},
        {"ONE_TIME_LOAD", SharedValue::Int, &ONE_TIME_LOAD},
        {"VocalSound", SharedValue::Unsigned, &VocalSound},
        {"VocalSoundFlag", SharedValue::Int, &VocalSoundFlag},
        {"ItemSound", SharedValue::Unsigned, &ItemSound},
    };
    return values;
}

void resetGameState() {
    MUSIC = 1;
    VocalSound = 0;
    VocalSoundFlag = 0;
    ItemSound = 0;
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
    SCALE_Y = 0.0f;
    ONE_TIME_LOAD = 0;
}

}  // namespace game
