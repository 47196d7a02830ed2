// The MP3 functions of platform/desktop/Mp3.h for the web build, where libmpg123 is not built: SDL_mixer's
// own MP3 decoder (dr_mp3, built in; it prints nothing) gets the files as they are. decodeMp3() hands over
// the file's bytes, which Mix_LoadWAV_RW recognises as MP3 by their header, and openMp3Stream() the file
// itself, which Mix_LoadMUS_RW decodes while it plays.
#include "platform/desktop/Mp3.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_rwops.h>

#include <cstdio>

namespace platform {

namespace {

// The longest file taken whole: far beyond any of the game's effects.
constexpr long kMaxFileBytes = 64L << 20;

}  // namespace

std::string decodeMp3(const std::string& path, DecodedMp3& out) {
    out = {};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot be read";
    std::uint8_t buf[16384];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.wav.insert(out.wav.end(), buf, buf + n);
        if (static_cast<long>(out.wav.size()) > kMaxFileBytes) {
            std::fclose(f);
            out.wav.clear();
            return "larger than 64 MB";
        }
    }
    std::fclose(f);
    if (out.wav.empty()) return "no sound in it";
    return "";
}

SDL_RWops* openMp3Stream(const std::string& path, std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) error = std::string("cannot be read: ") + SDL_GetError();
    return rw;
}

}  // namespace platform
