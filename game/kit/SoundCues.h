// Sound cues: every sound the game plays goes through here or through a scene's own sound methods
// (PlayScene). Every play is gated on MUSIC being 1 at the moment of the call; stopping never is. Effects
// play with pitch 1, pan 0, gain 1. The ids worth keeping live in the shared state (ItemSound for the chat
// voice, VocalSound for the last random voice cue or looping tool sound).
#pragma once
#include <string>

namespace game {

class Bridge_Mp3 {
  public:
    // "Tap_%d.mp3" with n.
    static void Tap_Method(int n);
    // "Sparkle_S_%d.mp3" with n.
    static void Effect_Method(int n);
    // Chat voice: stops the one in ItemSound, plays "Chat_S%d.mp3" with n and keeps its id in ItemSound.
    // With sound off nothing is stopped or stored.
    static void ITEM_Method(int n);
    // Random voice cue: stops the effect in VocalSound, plays "Vocal_S_%d.mp3" (1..9 at random) and keeps
    // its id in VocalSound.
    static void Vocal_Sound();
};

// Plays an effect by file name when MUSIC is 1; returns its id, or 0 when sound is off.
unsigned playCue(const std::string& file, bool loop = false);

// What the title screen and every play scene do when built: stop the chat voice in ItemSound, and if a
// looping tool sound is still marked running (VocalSoundFlag 1) stop it too and clear the flag, so a tool
// loop left behind by a scene that was left mid-stroke never runs on into the next scene.
void stopLeftoverVoices();

}  // namespace game
