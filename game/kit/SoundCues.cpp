/*
 * Turns cue numbers into file names and plays them through the director's audio service, with
 * playCue as the common gate on MUSIC. Ids kept in shared state let a later call stop an earlier
 * voice.
 */
#include "game/kit/SoundCues.h"

#include <cstdio>

#include "engine/audio/Audio.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "game/app/GameState.h"
#include "game/kit/Names.h"

namespace game {

namespace {
engine::AudioService& audio() {
    return engine::Director::instance().audio();
}
}  // namespace

unsigned playCue(const std::string& file, bool loop) {
    if (MUSIC != 1) return 0;
    return audio().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void Bridge_Mp3::Tap_Method(int n) {
    playCue(numbered("Tap_%d.mp3", n));
}

void Bridge_Mp3::Effect_Method(int n) {
    playCue(numbered("Sparkle_S_%d.mp3", n));
}

void Bridge_Mp3::ITEM_Method(int n) {
    if (MUSIC != 1) return;
    // Must precede the assignment below, which overwrites the old id.
    audio().stopEffect(ItemSound);
    ItemSound = playCue(numbered("Chat_S%d.mp3", n));
}

void Bridge_Mp3::Vocal_Sound() {
    if (MUSIC != 1) return;
    audio().stopEffect(VocalSound);
    VocalSound = playCue(numbered("Vocal_S_%d.mp3", engine::random().range(1, 9)));
}

void stopLeftoverVoices() {
    audio().stopEffect(ItemSound);
    // With the flag at 0, a one-shot voice in VocalSound may finish in the next scene.
    if (VocalSoundFlag == 1) {
        VocalSoundFlag = 0;
        audio().stopEffect(VocalSound);
    }
}

}  // namespace game
