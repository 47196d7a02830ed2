// Sound cues: every sound the game plays goes through here or through a scene's own sound methods
// (PlayScene). Every play is gated on MUSIC being 1 at the moment of the call, and on its kind being switched
// on in the parent's corner (VOICES_ON for the spoken lines and praise words, EFFECTS_ON for the rest);
// stopping never is. Effects play with pitch 1, pan 0, gain 1. The ids worth keeping live in the shared state
// (ItemSound for the chat voice, VocalSound for the last random voice cue or looping tool sound).
//
// One voice at a time: a spoken line (a chat voice, the farewell cheer) stops the praise word that plays or
// waits; a praise word asked for while a line is still being spoken waits for the line's end (a timer on the
// running scene, so a scene left before then drops it) and stops the praise word before it.
#pragma once
#include <string>

namespace game {

class Bridge_Mp3 {
  public:
    // "Tap_%d.mp3" with n.
    static void Tap_Method(int n);
    // "Sparkle_S_%d.mp3" with n.
    static void Effect_Method(int n);
    // Chat voice: stops the one in ItemSound, plays "Chat_S%d.mp3" with n as a spoken line and keeps its id
    // in ItemSound. With sound off nothing is stopped or stored.
    static void ITEM_Method(int n);
    // Random voice cue: stops the effect in VocalSound, draws 1..9 and praises with "Vocal_S_%d.mp3",
    // keeping its id in VocalSound (a praise that had to wait keeps it only if VocalSound was not taken
    // meanwhile, by a tool loop say).
    static void Vocal_Sound();
};

// Plays an effect by file name when MUSIC is 1; returns its id, or 0 when sound is off.
unsigned playCue(const std::string& file, bool loop = false);

// Whether the file is one of the voices (chat lines, praise words, cheers) rather than an effect.
bool isVoiceFile(const std::string& file);
// A spoken line: stops the praise word playing or waiting and the line before, plays `file` and marks the
// voice busy until its end. Returns its id (0 when sound or voices are off).
unsigned speakLine(const std::string& file);
// A praise word, waiting for a spoken line in progress. `keep`, when given, receives its id.
void praise(const std::string& file, unsigned* keep = nullptr);
// Seconds the sound file plays (read from the file once; 0 when it cannot be read).
double soundSeconds(const std::string& file);

// Sets the music's volume from the grown-ups' music switch (TUNE_ON): half volume when on, silent when off.
void applyMusicSwitch();

// Forgets the line and praise word in progress (a fresh simulator run, tests).
void resetVoices();

// What the title screen and every play scene do when built: stop the chat voice in ItemSound, and if a
// looping tool sound is still marked running (VocalSoundFlag 1) stop it too and clear the flag, so a tool
// loop left behind by a scene that was left mid-stroke never runs on into the next scene.
void stopLeftoverVoices();

}  // namespace game
