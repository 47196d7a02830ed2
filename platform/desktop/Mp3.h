// MP3 files decoded with libmpg123, quietly. SDL_mixer's own MP3 decoding lets libmpg123 print its notes on
// a damaged stream (every resync and bad frame, several lines each) straight to standard error; decoding here
// keeps them out, and what matters about a file is told once in the game's log instead.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SDL_RWops;

namespace platform {

struct DecodedMp3 {
    std::vector<std::uint8_t> wav;  // the whole sound as a 16-bit PCM WAV file image
    std::string damage;             // "" or how the stream is damaged (it still plays what decodes)
};

// Decodes `path`; "" or why it will not decode at all.
std::string decodeMp3(const std::string& path, DecodedMp3& out);

// `path` as a WAV stream decoded while it is read (for music, which plays for long): the reader SDL_mixer
// plays from, closed by whoever holds it; null with `error` when the file will not open as an MP3.
SDL_RWops* openMp3Stream(const std::string& path, std::string& error);

inline bool isMp3Name(const std::string& file) {
    return file.size() >= 4 &&
           (file.compare(file.size() - 4, 4, ".mp3") == 0 || file.compare(file.size() - 4, 4, ".MP3") == 0);
}

}  // namespace platform
