#include "platform/desktop/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "platform/LateLibrary.h"

namespace platform {

// SDL_mixer's functions, looked up in the library loaded at run time (it stays loaded until the end).
struct SdlAudio::Mixer {
#define STITCHLOFT_MIX_FUNCTIONS(X) \
    X(Mix_Init)                     \
    X(Mix_Quit)                     \
    X(Mix_OpenAudio)                \
    X(Mix_CloseAudio)               \
    X(Mix_AllocateChannels)         \
    X(Mix_ChannelFinished)          \
    X(Mix_LoadMUS)                  \
    X(Mix_FreeMusic)                \
    X(Mix_PlayMusic)                \
    X(Mix_HaltMusic)                \
    X(Mix_PauseMusic)               \
    X(Mix_ResumeMusic)              \
    X(Mix_VolumeMusic)              \
    X(Mix_LoadWAV)                  \
    X(Mix_FreeChunk)                \
    X(Mix_PlayChannel)              \
    X(Mix_HaltChannel)              \
    X(Mix_Pause)                    \
    X(Mix_Resume)                   \
    X(Mix_Volume)                   \
    X(Mix_SetPanning)
    STITCHLOFT_LATE_TABLE(STITCHLOFT_MIX_FUNCTIONS)
};

namespace {

SdlAudio* gActive = nullptr;  // the instance SDL_mixer's channel-finished call reports to

}  // namespace

// Loads SDL_mixer once per run; null with the reason when it is not there.
const SdlAudio::Mixer* SdlAudio::loadMixer(std::string& error) {
    return lateLibrary<Mixer>("libSDL2_mixer-2.0.so.0", "SDL_mixer", error);
}

SdlAudio::SdlAudio(Start when, std::size_t effectCacheBytes)
    : cacheBudget_(effectCacheBytes), waiting_(when == Start::Later) {
    if (!waiting_) start();
}

bool SdlAudio::start() {
    if (tried_) return open_;
    tried_ = true;
    waiting_ = false;
    std::string music = std::move(waitingMusic_);
    std::vector<Effect> effects = std::move(waitingEffects_);
    waitingMusic_.clear();
    waitingEffects_.clear();
    std::string err;
    const Mixer* m = loadMixer(err);
    if (!m) {
        engine::log(engine::LogLevel::Warning, "audio: " + err + "; the game plays silently");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log(engine::LogLevel::Warning,
                    std::string("audio: no audio system (") + SDL_GetError() + "); the game plays silently");
        return false;
    }
    m->Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (m->Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::log(engine::LogLevel::Warning,
                    std::string("audio: no audio device (") + Mix_GetError() + "); the game plays silently");
        m->Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix_ = m;
    open_ = true;
    mix_->Mix_AllocateChannels(kChannels);
    gActive = this;
    mix_->Mix_ChannelFinished(&SdlAudio::channelDone);
    // what was asked before the device was open
    mix_->Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    if (!music.empty()) {
        startMusic(music, waitingMusicLoop_);
        if (waitingMusicPaused_) mix_->Mix_PauseMusic();
    }
    for (const Effect& e : effects) startEffect(e);
    if (waitingEffectsPaused_) mix_->Mix_Pause(-1);
    return true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    mix_->Mix_ChannelFinished(nullptr);
    mix_->Mix_HaltChannel(-1);
    mix_->Mix_HaltMusic();
    if (music_) mix_->Mix_FreeMusic(music_);
    for (auto& [f, c] : chunks_)
        if (c.chunk) mix_->Mix_FreeChunk(c.chunk);
    gActive = nullptr;
    mix_->Mix_CloseAudio();
    mix_->Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::channelDone(int channel) {
    // Runs on the audio thread; only clears the slot so a later stop of that id finds nothing.
    if (gActive && channel >= 0 && channel < kChannels) gActive->ids_[channel] = 0;
}

void SdlAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (waiting_) {
        waitingMusic_ = file;
        waitingMusicLoop_ = loop;
        waitingMusicPaused_ = false;
        return;
    }
    if (open_) startMusic(file, loop);
}

void SdlAudio::startMusic(const std::string& file, bool loop) {
    std::string path = engine::Resources::instance().fullPathFor(file);
    if (path.empty()) {
        engine::logOnce("music:" + file, "music \"" + file + "\" not found; it plays silently");
        return;
    }
    mix_->Mix_HaltMusic();
    if (music_) mix_->Mix_FreeMusic(music_);
    music_ = mix_->Mix_LoadMUS(path.c_str());
    musicFile_ = file;
    if (!music_) {
        engine::logOnce("music:" + file,
                        "music \"" + file + "\" will not decode (" + Mix_GetError() + "); it plays silently");
        return;
    }
    mix_->Mix_VolumeMusic(
        static_cast<int>(std::lround(std::clamp(musicVolume_, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    mix_->Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlAudio::stopBackgroundMusic() {
    waitingMusic_.clear();
    if (open_) mix_->Mix_HaltMusic();
}
void SdlAudio::pauseBackgroundMusic() {
    waitingMusicPaused_ = waiting_;
    if (open_) mix_->Mix_PauseMusic();
}
void SdlAudio::resumeBackgroundMusic() {
    waitingMusicPaused_ = false;
    if (open_) mix_->Mix_ResumeMusic();
}
void SdlAudio::setBackgroundMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (open_) mix_->Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

Mix_Chunk* SdlAudio::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) {
        it->second.lastPlayed = ++playClock_;
        return it->second.chunk;
    }
    Mix_Chunk* c = nullptr;
    std::string path = engine::Resources::instance().fullPathFor(file);
    if (path.empty()) {
        engine::logOnce("sound:" + file, "sound \"" + file + "\" not found; it plays silently");
    } else if (!(c = mix_->Mix_LoadWAV(path.c_str()))) {
        engine::logOnce("sound:" + file,
                        "sound \"" + file + "\" will not decode (" + Mix_GetError() + "); it plays silently");
    }
    chunks_[file] = {c, ++playClock_};
    if (c) {
        cachedBytes_ += c->alen;
        trimEffectCache(file);
    }
    return c;
}

bool SdlAudio::playingNow(const std::string& file) const {
    for (int ch = 0; ch < kChannels; ++ch)
        if (ids_[ch] && files_[ch] == file) return true;
    return false;
}

void SdlAudio::trimEffectCache(const std::string& keep) {
    while (cachedBytes_ > cacheBudget_) {
        auto oldest = chunks_.end();
        for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
            if (!it->second.chunk || it->first == keep || playingNow(it->first)) continue;
            if (oldest == chunks_.end() || it->second.lastPlayed < oldest->second.lastPlayed) oldest = it;
        }
        if (oldest == chunks_.end()) return;  // all of it is playing
        cachedBytes_ -= oldest->second.chunk->alen;
        mix_->Mix_FreeChunk(oldest->second.chunk);
        chunks_.erase(oldest);
    }
}

unsigned SdlAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch;  // SDL_mixer has no pitch shift; effects play at their own pitch
    Effect e{nextId_++, file, loop, pan, gain};
    if (waiting_)
        waitingEffects_.push_back(std::move(e));
    else if (open_)
        startEffect(e);
    return e.id;
}

void SdlAudio::startEffect(const Effect& e) {
    Mix_Chunk* c = chunk(e.file);
    if (!c) return;
    int ch = mix_->Mix_PlayChannel(-1, c, e.loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        engine::logOnce("sound-channels", "all sound channels are busy; an effect was dropped");
        return;
    }
    files_[ch] = e.file;
    loops_[ch] = e.loop;
    ids_[ch] = e.id;
    mix_->Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(e.gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // pan -1 (left) .. 1 (right)
    float p = std::clamp(e.pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - p)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + p)));
    mix_->Mix_SetPanning(ch, left, right);
}

void SdlAudio::stopEffect(unsigned id) {
    if (id == 0) return;
    std::erase_if(waitingEffects_, [id](const Effect& e) { return e.id == id; });
    if (!open_) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (ids_[ch] == id) {
            ids_[ch] = 0;
            mix_->Mix_HaltChannel(ch);
        }
}

void SdlAudio::pauseAllEffects() {
    waitingEffectsPaused_ = waiting_;
    if (open_) mix_->Mix_Pause(-1);
}
void SdlAudio::resumeAllEffects() {
    waitingEffectsPaused_ = false;
    if (open_) mix_->Mix_Resume(-1);
}

std::vector<std::string> SdlAudio::loopingEffects() const {
    std::vector<std::string> out;
    for (const Effect& e : waitingEffects_)
        if (e.loop) out.push_back(e.file);
    for (int ch = 0; ch < kChannels; ++ch)
        if (ids_[ch] && loops_[ch]) out.push_back(files_[ch]);
    return out;
}

unsigned SdlAudio::idOnChannel(int channel) const {
    return channel >= 0 && channel < kChannels ? ids_[channel].load() : 0;
}

}  // namespace platform
