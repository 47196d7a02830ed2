/*
 * Plays cues through the engine's audio service and keeps spoken voices from overlapping. Sounds
 * start in playCue, which checks the switches by kind of file and returns 0 when nothing may
 * sound. speakLine and praise share one record of the current line, its end time and the praise
 * word: a line cuts off both, while a praise word asked for too early waits on a timer of the
 * running scene.
 */
#include "game/kit/SoundCues.h"

#include <cstdio>
#include <map>

#include "engine/audio/Audio.h"
#include "engine/audio/Mp3Length.h"
#include "engine/core/Random.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameState.h"
#include "game/kit/Names.h"

namespace game {

namespace {
engine::AudioService& audio() {
    return engine::Director::instance().audio();
}
double now() {
    return engine::Director::instance().time();
}

constexpr const char* kPraiseTimer = "praise_after_line";

// The one voice: the line being spoken and until when, and the praise word playing.
struct Voice {
    unsigned line = 0;
    // In the director's time, in seconds; 0 means no line is being waited for.
    double lineEnds = 0;
    unsigned praise = 0;
};
Voice voice;

void dropWaitingPraise() {
    if (engine::Scene* s = engine::Director::instance().getRunningScene()) s->unschedule(kPraiseTimer);
}

unsigned playPraise(const std::string& file) {
    if (voice.praise) audio().stopEffect(voice.praise);
    voice.praise = playCue(file);
    return voice.praise;
}
}  // namespace

bool isVoiceFile(const std::string& file) {
    return file.rfind("Chat_S", 0) == 0 || file.rfind("Vocal_", 0) == 0;
}

unsigned playCue(const std::string& file, bool loop) {
    if (MUSIC != 1) return 0;
    if ((isVoiceFile(file) ? VOICES_ON : EFFECTS_ON) != 1) return 0;
    return audio().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

double soundSeconds(const std::string& file) {
    static std::map<std::string, double> known;
    auto it = known.find(file);
    if (it != known.end()) return it->second;
    std::string bytes;
    // A failed read is stored as 0 too, so the file is not tried again, and a line of that length
    // holds no praise word back.
    const double s = engine::Resources::instance().readFile(file, bytes) ? engine::mp3Seconds(bytes) : 0;
    known[file] = s;
    return s;
}

unsigned speakLine(const std::string& file) {
    dropWaitingPraise();
    if (voice.praise) audio().stopEffect(voice.praise);
    voice.praise = 0;
    if (voice.line) audio().stopEffect(voice.line);
    voice.line = playCue(file);
    voice.lineEnds = voice.line ? now() + soundSeconds(file) : 0;
    return voice.line;
}

void praise(const std::string& file, unsigned* keep) {
    const double wait = voice.lineEnds - now();
    // A line started at 10 s that lasts 3 s ends at 13, so praise asked for at 11.5 waits 1.5 s.
    if (wait <= 0) {
        const unsigned id = playPraise(file);
        if (keep) *keep = id;
        return;
    }
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene) return;
    // The id at the time of asking. The timer writes through keep later, so keep must point to
    // something that outlives the wait.
    const unsigned before = keep ? *keep : 0;
    scene->scheduleOnce(
        [file, keep, before](float) {
            const unsigned id = playPraise(file);
            if (keep && *keep == before) *keep = id;
        },
        static_cast<float>(wait), kPraiseTimer);
}

void Bridge_Mp3::Tap_Method(int n) {
    playCue(numbered("Tap_%d.mp3", n));
}

void Bridge_Mp3::Effect_Method(int n) {
    playCue(numbered("Sparkle_S_%d.mp3", n));
}

void Bridge_Mp3::ITEM_Method(int n) {
    if (MUSIC != 1) return;
    audio().stopEffect(ItemSound);
    // That id has just been stopped, so speakLine need not stop it a second time.
    if (voice.line == ItemSound) voice.line = 0;
    ItemSound = speakLine(numbered("Chat_S%d.mp3", n));
}

void Bridge_Mp3::Vocal_Sound() {
    if (MUSIC != 1) return;
    audio().stopEffect(VocalSound);
    praise(numbered("Vocal_S_%d.mp3", engine::random().range(1, 9)), &VocalSound);
}

void resetVoices() {
    voice = Voice{};
}

void applyMusicSwitch() {
    audio().setBackgroundMusicVolume(TUNE_ON == 1 ? 0.5f : 0.0f);
}

void stopLeftoverVoices() {
    audio().stopEffect(ItemSound);
    // The stopped line must also give up its end time, or praise in the new scene would wait for a
    // voice that is no longer heard.
    if (ItemSound == voice.line) {
        voice.line = 0;
        voice.lineEnds = 0;
    }
    if (VocalSoundFlag == 1) {
        VocalSoundFlag = 0;
        audio().stopEffect(VocalSound);
    }
}

}  // namespace game
