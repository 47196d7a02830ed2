#include "platform/desktop/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace platform {

namespace {
SdlAudio* gActive = nullptr;  // the instance SDL_mixer's channel-finished call reports to
}

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log(engine::LogLevel::Warning,
                    std::string("audio: no audio system (") + SDL_GetError() + "); the game plays silently");
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::log(engine::LogLevel::Warning,
                    std::string("audio: no audio device (") + Mix_GetError() + "); the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    gActive = this;
    Mix_ChannelFinished(&SdlAudio::channelDone);
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [f, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    gActive = nullptr;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::channelDone(int channel) {
    // Runs on the audio thread; only clears the slot so a later stop of that id finds nothing.
    if (gActive && channel >= 0 && channel < kChannels) gActive->ids_[channel] = 0;
}

void SdlAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (!open_) return;
    std::string path = engine::Resources::instance().fullPathFor(file);
    if (path.empty()) {
        engine::logOnce("music:" + file, "music \"" + file + "\" not found; it plays silently");
        return;
    }
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = Mix_LoadMUS(path.c_str());
    musicFile_ = file;
    if (!music_) {
        engine::logOnce("music:" + file,
                        "music \"" + file + "\" will not decode (" + Mix_GetError() + "); it plays silently");
        return;
    }
    Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(musicVolume_, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlAudio::stopBackgroundMusic() {
    if (open_) Mix_HaltMusic();
}
void SdlAudio::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}
void SdlAudio::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}
void SdlAudio::setBackgroundMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (open_) Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

Mix_Chunk* SdlAudio::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string path = engine::Resources::instance().fullPathFor(file);
    if (path.empty()) {
        engine::logOnce("sound:" + file, "sound \"" + file + "\" not found; it plays silently");
    } else if (!(c = Mix_LoadWAV(path.c_str()))) {
        engine::logOnce("sound:" + file,
                        "sound \"" + file + "\" will not decode (" + Mix_GetError() + "); it plays silently");
    }
    chunks_[file] = c;
    return c;
}

unsigned SdlAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = nextId_++;
    if (!open_) return id;
    Mix_Chunk* c = chunk(file);
    if (!c) return id;
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        engine::logOnce("sound-channels", "all sound channels are busy; an effect was dropped");
        return id;
    }
    files_[ch] = file;
    loops_[ch] = loop;
    ids_[ch] = id;
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // pan -1 (left) .. 1 (right)
    float p = std::clamp(pan, -1.0f, 1.0f);
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - p)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + p)));
    Mix_SetPanning(ch, left, right);
    (void)pitch;  // SDL_mixer has no pitch shift; effects play at their own pitch
    return id;
}

void SdlAudio::stopEffect(unsigned id) {
    if (!open_ || id == 0) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (ids_[ch] == id) {
            ids_[ch] = 0;
            Mix_HaltChannel(ch);
        }
}

void SdlAudio::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}
void SdlAudio::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

std::vector<std::string> SdlAudio::loopingEffects() const {
    std::vector<std::string> out;
    for (int ch = 0; ch < kChannels; ++ch)
        if (ids_[ch] && loops_[ch]) out.push_back(files_[ch]);
    return out;
}

unsigned SdlAudio::idOnChannel(int channel) const {
    return channel >= 0 && channel < kChannels ? ids_[channel].load() : 0;
}

}  // namespace platform
