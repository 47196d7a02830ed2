/*
 * Sends the game's audio to SDL_mixer, or holds requests until the device is opened. The play
 * calls look at two flags: while waiting_ is set the request is stored, while open_ is set it goes
 * to the mixer, and with neither set nothing plays. start() tries the device once and replays what
 * was stored. An effect passes through chunk(), which loads its samples or reuses them, and then
 * takes a mixer channel whose number indexes ids_, files_ and loops_. The audio thread zeroes the
 * ids_ entry when a channel ends, so a nonzero id marks the other two entries as current.
 */
#include "platform/desktop/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "platform/desktop/Mp3.h"

namespace platform {

namespace {

// The mixer's callback is a plain function with no user pointer, so channelDone() finds its object
// through this.
SdlAudio* gActive = nullptr;  // the instance SDL_mixer's channel-finished call reports to

}  // namespace

SdlAudio::SdlAudio(Start when, std::size_t effectCacheBytes)
    : cacheBudget_(effectCacheBytes), waiting_(when == Start::Later) {
    if (!waiting_) start();
}

bool SdlAudio::start() {
    // Only the first call tries the device; after a failure later calls return false without
    // trying again.
    if (tried_) return open_;
    tried_ = true;
    waiting_ = false;
    // The stored requests are taken out before the device is tried, so a failed start drops them.
    // The explicit clears follow because a moved-from string or vector has no guaranteed content.
    std::string music = std::move(waitingMusic_);
    std::vector<Effect> effects = std::move(waitingEffects_);
    waitingMusic_.clear();
    waitingEffects_.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log(engine::LogLevel::Warning,
                    std::string("audio: no audio system (") + SDL_GetError() + "); the game plays silently");
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::log(engine::LogLevel::Warning,
                    std::string("audio: no audio device (") + Mix_GetError() + "); the game plays silently");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    // One mixer channel for each slot of the per-channel arrays, so a channel number is a valid
    // index into them.
    Mix_AllocateChannels(kChannels);
    // Set before the callback is registered, so a channel that ends at once finds the object.
    gActive = this;
    Mix_ChannelFinished(&SdlAudio::channelDone);
    // what was asked before the device was open
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    // Pausing acts on what is already playing, so the music and the effects below are started
    // first and paused after.
    if (!music.empty()) {
        startMusic(music, waitingMusicLoop_);
        if (waitingMusicPaused_) Mix_PauseMusic();
    }
    // startEffect() rather than playEffect(), so each effect keeps the id its caller was already
    // given.
    for (const Effect& e : effects) startEffect(e);
    if (waitingEffectsPaused_) Mix_Pause(-1);
    return true;
}

SdlAudio::~SdlAudio() {
    // Music and chunks are loaded only while the device is open, so without one there is nothing
    // to free.
    if (!open_) return;
    // The callback goes first, because halting the channels would otherwise call back into an
    // object being destroyed. Playback then stops before its data is freed, and the data is freed
    // before the mixer closes.
    Mix_ChannelFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [f, c] : chunks_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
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
    // Only the latest request is kept while waiting: a new one replaces the file and the loop flag
    // and cancels an earlier pause.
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
    // The old music is halted and freed before the new file is loaded, so a file that fails to
    // load leaves silence and a null music_.
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicFile_ = file;
    std::string error;
    if (!isMp3Name(file))
        music_ = Mix_LoadMUS(path.c_str());
    else if (SDL_RWops* rw = openMp3Stream(path, error))
        music_ = Mix_LoadMUS_RW(rw, 1);
    if (!music_) {
        engine::logOnce("music:" + file, "music \"" + file + "\" will not decode (" +
                                             (error.empty() ? Mix_GetError() : error) +
                                             "); it plays silently");
        return;
    }
    Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(musicVolume_, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void SdlAudio::stopBackgroundMusic() {
    waitingMusic_.clear();
    if (open_) Mix_HaltMusic();
}
void SdlAudio::pauseBackgroundMusic() {
    // A pause is remembered only while waiting; once the device was tried this stores false and
    // the mixer holds the state.
    waitingMusicPaused_ = waiting_;
    if (open_) Mix_PauseMusic();
}
void SdlAudio::resumeBackgroundMusic() {
    waitingMusicPaused_ = false;
    if (open_) Mix_ResumeMusic();
}
void SdlAudio::setBackgroundMusicVolume(float v) {
    // Kept even without an open device, since start() and startMusic() apply it later. The mixer's
    // scale ends at 128, so 0.5 becomes 64.
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (open_) Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

Mix_Chunk* SdlAudio::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    if (it != chunks_.end()) {
        // A hit counts as a play and moves the entry to the newest place in the eviction order.
        it->second.lastPlayed = ++playClock_;
        return it->second.chunk;
    }
    Mix_Chunk* c = nullptr;
    std::string path = engine::Resources::instance().fullPathFor(file), error;
    if (path.empty()) {
        engine::logOnce("sound:" + file, "sound \"" + file + "\" not found; it plays silently");
    } else {
        // Declared outside the load because the reader from decodedMp3() points into this buffer,
        // which has to live until Mix_LoadWAV_RW is done.
        std::vector<std::uint8_t> pcm;  // copied into the chunk as it is loaded
        SDL_RWops* rw =
            isMp3Name(file) ? decodedMp3(file, path, pcm, error) : SDL_RWFromFile(path.c_str(), "rb");
        if (rw) c = Mix_LoadWAV_RW(rw, 1);
        if (!c)
            engine::logOnce("sound:" + file, "sound \"" + file + "\" will not decode (" +
                                                 (error.empty() ? Mix_GetError() : error) +
                                                 "); it plays silently");
    }
    // A failure is stored too, as a null chunk, so the file is not looked up or decoded again at
    // the next play.
    chunks_[file] = {c, ++playClock_};
    if (c) {
        cachedBytes_ += c->alen;
        trimEffectCache(file);
    }
    return c;
}

SDL_RWops* SdlAudio::decodedMp3(const std::string& file, const std::string& path,
                                std::vector<std::uint8_t>& pcm, std::string& error) {
    DecodedMp3 d;
    error = decodeMp3(path, d);
    // Moved to the caller's buffer because the reader returned below does not own its bytes and
    // `d` ends with this function.
    pcm = std::move(d.wav);
    if (!error.empty()) return nullptr;
    if (!d.damage.empty())
        engine::logOnce("sound-damage:" + file, "sound \"" + file + "\" (" + path + ") is damaged (" +
                                                    d.damage + "); it plays what decodes");
    return SDL_RWFromConstMem(pcm.data(), static_cast<int>(pcm.size()));
}

bool SdlAudio::playingNow(const std::string& file) const {
    for (int ch = 0; ch < kChannels; ++ch)
        if (ids_[ch] && files_[ch] == file) return true;
    return false;
}

void SdlAudio::trimEffectCache(const std::string& keep) {
    // Drops the least recently played idle effect until the total fits. With a budget of 4 MB and
    // 5 MB held, letting go of an idle 2 MB effect leaves 3 MB and ends the loop.
    while (cachedBytes_ > cacheBudget_) {
        auto oldest = chunks_.end();
        for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
            // Null entries hold no bytes, so dropping them gains nothing. `keep` was just loaded
            // and is not on a channel yet, so playingNow() cannot protect it; freeing it would
            // leave chunk() returning a dangling pointer.
            if (!it->second.chunk || it->first == keep || playingNow(it->first)) continue;
            if (oldest == chunks_.end() || it->second.lastPlayed < oldest->second.lastPlayed) oldest = it;
        }
        if (oldest == chunks_.end()) return;  // all of it is playing
        cachedBytes_ -= oldest->second.chunk->alen;
        Mix_FreeChunk(oldest->second.chunk);
        chunks_.erase(oldest);
    }
}

unsigned SdlAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch;  // SDL_mixer has no pitch shift; effects play at their own pitch
    // An id is used up even when nothing will play, so the caller gets a nonzero id in silence
    // too.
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
    int ch = Mix_PlayChannel(-1, c, e.loop ? -1 : 0);
    // The mixer returns -1 when no channel is free; that must not reach the arrays as an index.
    if (ch < 0 || ch >= kChannels) {
        engine::logOnce("sound-channels", "all sound channels are busy; an effect was dropped");
        return;
    }
    files_[ch] = e.file;
    loops_[ch] = e.loop;
    ids_[ch] = e.id;
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(e.gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // pan -1 (left) .. 1 (right)
    float p = std::clamp(e.pan, -1.0f, 1.0f);
    // Only the side away from the pan gets quieter: 0 gives 255 and 255, 0.5 gives 128 left and
    // 255 right, and -1 gives 255 left and 0 right.
    auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - p)));
    auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + p)));
    Mix_SetPanning(ch, left, right);
}

void SdlAudio::stopEffect(unsigned id) {
    // Free channels hold id 0, so without this check a stop of 0 would match every one of them.
    if (id == 0) return;
    // An effect still waiting is removed here, so start() will not begin it.
    std::erase_if(waitingEffects_, [id](const Effect& e) { return e.id == id; });
    if (!open_) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (ids_[ch] == id) {
            ids_[ch] = 0;
            Mix_HaltChannel(ch);
        }
}

void SdlAudio::pauseAllEffects() {
    waitingEffectsPaused_ = waiting_;
    if (open_) Mix_Pause(-1);
}
void SdlAudio::resumeAllEffects() {
    waitingEffectsPaused_ = false;
    if (open_) Mix_Resume(-1);
}

std::vector<std::string> SdlAudio::loopingEffects() const {
    // A file appears once for each waiting or playing loop of it, so names can repeat.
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
