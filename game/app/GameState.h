// The shared game state: process-wide plain values that outlive scenes (the sound switch, the customer
// being served, the dress, cloth colour and thread chosen for her, the device profile and the ids of
// playing voice effects). Only the main thread touches them. Nothing here is saved.
#pragma once
#include <string>
#include <vector>

namespace game {

// Sound
extern int MUSIC;                // 1 sound on, 0 off
extern unsigned int VocalSound;  // id of the last random voice cue or looping tool sound
extern int VocalSoundFlag;       // 1 while a looping tool sound runs
extern unsigned int ItemSound;   // id of the last chat voice

// The parent's corner (kept in the store; see game/app/ParentSettings.h)
extern int ASSIST_MODE;  // 1: the gentler gestures and hints for young or less steady hands
extern int EFFECTS_ON;   // 1: sound effects play (under the title's switch, MUSIC)
extern int TUNE_ON;      // 1: the background music is heard
extern int VOICES_ON;    // 1: the spoken lines and praise words play

// Customer of the current visit
extern int STORE_FACE;   // 1..6; odd faces are kind B, even kind G
extern int STORE_BODY;   // 1..3, follows the face
extern int STORE_SHOES;  // 1..3
extern int STORE_TOP;    // wear picture number of the top she arrives in
extern int STORE_BTM;    // wear picture number of the bottom
extern int RGB_TOP;      // palette index 0..11
extern int RGB_BTM;      // palette index 0..11

// Order in progress
extern int STORE_WEAR;  // the dress, 1..10 (kind B) or 1..19 (kind G)
extern int STORE_RGB;   // cloth colour, palette index 0..11
extern int RILL_CLR;    // thread reel 0..7

// Display
extern float SCALE_Y;      // 1.0, 0.75 or 0.65 by device profile
extern int ONE_TIME_LOAD;  // 1 after launch

// The customer's faces and shoes, numbered from 1; two faces share each body.
inline constexpr int kFaces = 6;
inline constexpr int kShoes = 3;

inline bool isKindB(int face) {
    return face % 2 == 1;
}

// Every shared value by name with the values the game itself gives it, for the simulator's state and set
// commands: the colours index their palettes and the dress its tables, so nothing outside may be written.
struct SharedValue {
    const char* name;
    enum Kind { Int, Unsigned, Float } kind;
    void* ptr;
    double min, max;

    // Whether `v` is one of the variable's values (whole for the integer kinds).
    bool accepts(double v) const;
};
const std::vector<SharedValue>& sharedValues();
// Puts every value back to its start-of-process default.
void resetGameState();

}  // namespace game
