#include "platform/desktop/Png.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

namespace platform {

std::string writePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * h * 4) return "no pixels to write";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), w, h, 32,
                                                        w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return SDL_GetError();
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) return "cannot write '" + path + "': " + IMG_GetError();
    return "";
}

std::string readPng(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgba) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return "cannot read '" + path + "': " + IMG_GetError();
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return SDL_GetError();
    w = c->w;
    h = c->h;
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    SDL_LockSurface(c);
    for (int y = 0; y < h; ++y)
        std::memcpy(&rgba[static_cast<std::size_t>(y) * w * 4],
                    static_cast<const std::uint8_t*>(c->pixels) + y * c->pitch,
                    static_cast<std::size_t>(w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return "";
}

}  // namespace platform
