// The audio service on SDL_mixer: background music streamed from its file, effects decoded once and cached
// (within a budget), 32 mixing channels; MP3 files are decoded by us, quietly (Mp3.h). Effect ids count up
// from 1 and are never reused, so stopping a stale id never stops a newer sound. With no audio device, or a
// file that will not decode, play is silent with one log line. Opening the device (and SDL's audio system and
// the mixer's codecs with it) takes a while, so the program can show its first frame before: made with
// Start::Later, the device opens on start(); what is asked before that (music, its volume and pause, effects
// not stopped yet) is kept and begins then, with the same ids.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

struct Mix_Chunk;
struct SDL_RWops;
typedef struct _Mix_Music Mix_Music;

namespace platform {

class SdlAudio : public engine::AudioService {
  public:
    static constexpr int kChannels = 32;
    // Decoded effects kept for playing again: beyond this, the least recently played that are not playing
    // now are let go of (and decoded again if they come back).
    static constexpr std::size_t kEffectCacheBytes = 4u << 20;
    enum class Start { Now, Later };
    explicit SdlAudio(Start when = Start::Now, std::size_t effectCacheBytes = kEffectCacheBytes);
    ~SdlAudio() override;
    // Opens the device if that was not tried yet and begins what was asked before; true when one is open.
    bool start();
    // True when a device is open (false: every call is silent). Opens it if that was not tried yet.
    bool hasDevice() { return start(); }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float v) override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    std::vector<std::string> loopingEffects() const override;

    // The id now playing on a channel, 0 when none (for tests).
    unsigned idOnChannel(int channel) const;
    // Bytes of decoded effects kept now.
    std::size_t cachedEffectBytes() const { return cachedBytes_; }

  private:
    struct Effect {
        unsigned id;
        std::string file;
        bool loop;
        float pan, gain;
    };
    Mix_Chunk* chunk(const std::string& file);
    bool playingNow(const std::string& file) const;
    void trimEffectCache(const std::string& keep);
    void startMusic(const std::string& file, bool loop);
    // The effect `path` decoded into `pcm` as a WAV image, and a reader of it (null and `error` when it will
    // not decode); a damaged stream is logged once.
    static SDL_RWops* decodedMp3(const std::string& file, const std::string& path,
                                 std::vector<std::uint8_t>& pcm, std::string& error);
    void startEffect(const Effect& e);
    static void channelDone(int channel);
    bool tried_ = false, open_ = false;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;
    float musicVolume_ = 1;
    struct Cached {
        Mix_Chunk* chunk;  // null: known not to decode
        std::uint64_t lastPlayed;
    };
    std::map<std::string, Cached> chunks_;
    std::size_t cacheBudget_, cachedBytes_ = 0;
    std::uint64_t playClock_ = 0;
    // Per channel: the id playing (cleared from the audio thread when it ends), its file, whether it loops.
    std::array<std::atomic<unsigned>, kChannels> ids_{};
    std::array<std::string, kChannels> files_;
    std::array<bool, kChannels> loops_{};
    unsigned nextId_ = 1;
    // Asked before the device was tried (Start::Later).
    bool waiting_ = false, waitingMusicLoop_ = false, waitingMusicPaused_ = false,
         waitingEffectsPaused_ = false;
    std::string waitingMusic_;
    std::vector<Effect> waitingEffects_;
};

}  // namespace platform
