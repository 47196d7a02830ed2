/*
 * Keeps account of sound calls without playing any. Music calls set the name, flags and volume the
 * queries read, looping effects enter loops_, and every call goes through record() into the queue
 * take() empties. Pausing effects only logs, so loopingEffects() still lists paused loops.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <iterator>

#include "engine/scene/Director.h"

namespace engine {

void RecordingAudio::record(Call c) {
    c.t = Director::instance().time();
    // Room is made before the push: with 2048 calls waiting, the next one drops the oldest and
    // dropped_ rises by 1.
    if (pending_.size() == kKeptCalls) {
        pending_.pop_front();
        ++dropped_;
    }
    pending_.push_back(std::move(c));
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    music_ = file;
    musicOn_ = true;
    musicPaused_ = false;
    record({0, "playMusic", file, loop});
}
void RecordingAudio::stopBackgroundMusic() {
    musicOn_ = false;
    record({0, "stopMusic", music_});
}
void RecordingAudio::pauseBackgroundMusic() {
    musicPaused_ = true;
    record({0, "pauseMusic", music_});
}
void RecordingAudio::resumeBackgroundMusic() {
    // musicOn_ stays as it was, so resuming after a stop does not make musicPlaying() true.
    musicPaused_ = false;
    record({0, "resumeMusic", music_});
}
void RecordingAudio::setBackgroundMusicVolume(float v) {
    volume_ = v;
    Call c{0, "setMusicVolume", music_};
    c.volume = v;
    record(c);
}
unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float, float, float gain) {
    unsigned id = nextId_++;
    if (loop) loops_.push_back({id, file});
    Call c{0, "playEffect", file, loop, id};
    c.volume = gain;
    record(c);
    return id;
}
void RecordingAudio::stopEffect(unsigned id) {
    std::string file;
    // The name is read before the entry is erased; an id with no loop entry is logged with an
    // empty name.
    for (auto& l : loops_)
        if (l.id == id) file = l.file;
    std::erase_if(loops_, [id](const Loop& l) { return l.id == id; });
    record({0, "stopEffect", file, false, id});
}
void RecordingAudio::pauseAllEffects() { record({0, "pauseAllEffects", ""}); }
void RecordingAudio::resumeAllEffects() { record({0, "resumeAllEffects", ""}); }

std::vector<std::string> RecordingAudio::loopingEffects() const {
    std::vector<std::string> out;
    for (auto& l : loops_) out.push_back(l.file);
    return out;
}

std::vector<RecordingAudio::Call> RecordingAudio::take() {
    std::vector<Call> out(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
    // The count restarts here, so read dropped() before take().
    dropped_ = 0;
    return out;
}

}  // namespace engine
