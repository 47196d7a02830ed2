// The audio service: one looping background-music track and short effects played by file name. Effects
// return a non-zero id; stopping a stale id never stops a newer sound. No audio device means silent play.
#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace engine {

class AudioService {
public:
    virtual ~AudioService() = default;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float v) = 0;
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                                float gain = 1) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    // Looping effects still playing (for checks that no tool sound runs on).
    virtual std::vector<std::string> loopingEffects() const { return {}; }
};

// Records every call with the virtual time; ids count up from 1 and are never reused. The calls are kept
// until take() hands them over, at most kKeptCalls of them: a game that plays for hours with nobody taking
// them keeps only the newest and counts the ones it let go.
class RecordingAudio : public AudioService {
public:
    static constexpr std::size_t kKeptCalls = 2048;
    struct Call {
        double t;
        std::string op, file;
        bool loop = false;
        unsigned id = 0;
        float volume = 0;
    };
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

    // Calls since the last take() (the newest kKeptCalls of them).
    std::vector<Call> take();
    // Calls made since the last take() that were let go unseen.
    std::size_t dropped() const { return dropped_; }
    bool musicPlaying() const { return musicOn_ && !musicPaused_; }
    const std::string& musicFile() const { return music_; }
    float musicVolume() const { return volume_; }

private:
    void record(Call c);
    std::deque<Call> pending_;
    std::size_t dropped_ = 0;
    struct Loop {
        unsigned id;
        std::string file;
    };
    std::vector<Loop> loops_;
    unsigned nextId_ = 1;
    std::string music_;
    bool musicOn_ = false, musicPaused_ = false;
    float volume_ = 1;
};

}  // namespace engine
