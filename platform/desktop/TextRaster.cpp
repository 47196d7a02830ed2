/*
 * Turns a text command into a pixel image. render() gets a plain font and lays the lines out with
 * it, then draws each line as an SDL surface that blendOver() mixes into the image, outline first
 * and fill on top. The surfaces have straight alpha and the image is premultiplied, so the blend
 * converts as it goes.
 */
#include "platform/desktop/TextRaster.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

// Draws a straight-alpha surface over premultiplied pixels at (x, y).
void blendOver(Image& img, SDL_Surface* s, int x0, int y0) {
    // This format puts the bytes in R, G, B, A order on any byte order, which the indexing below
    // relies on.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return;
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y) {
        int ty = y0 + y;
        if (ty < 0 || ty >= img.height) continue;
        // Rows are stepped by pitch, as a surface row may be padded beyond its width.
        const auto* row = static_cast<const std::uint8_t*>(c->pixels) + y * c->pitch;
        for (int x = 0; x < c->w; ++x) {
            int tx = x0 + x;
            if (tx < 0 || tx >= img.width) continue;
            const std::uint8_t* p = row + x * 4;
            std::uint8_t* d = &img.rgba[(static_cast<std::size_t>(ty) * img.width + tx) * 4];
            unsigned a = p[3], ia = 255 - a;
            // The source is multiplied by its alpha here, the destination already is; 127 rounds
            // to nearest. White at alpha 128 over an opaque 100 gives (32640 + 12700 + 127) / 255
            // = 178, and the alpha stays 255.
            for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>((p[k] * a + d[k] * ia + 127) / 255);
            d[3] = static_cast<std::uint8_t>(a + (d[3] * ia + 127) / 255);
        }
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
}

}  // namespace

bool TextRaster::render(const engine::TextCommand& t, Image& out) {
    if (t.text.empty()) return false;
    TTF_Font* f = fonts().font(t.fontPath, t.fontSize, t.bold);
    if (!f) return false;
    TextLayout lay = layoutText(f, t);
    int o = lay.outline;
    // The layout uses the plain font and adds the outline itself; this second font only draws.
    TTF_Font* of = o > 0 ? fonts().font(t.fontPath, t.fontSize, t.bold, o) : nullptr;
    out.width = lay.width;
    out.height = lay.height;
    if (out.width <= 0 || out.height <= 0) return false;
    // Clears a reused image to transparent.
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    SDL_Color fg{t.color.r, t.color.g, t.color.b, 255};
    SDL_Color oc{t.outlineColor.r, t.outlineColor.g, t.outlineColor.b, t.outlineColor.a};
    for (const TextLine& l : lay.lines) {
        if (l.text.empty()) continue;
        if (of) {
            // an outlined glyph run is `o` pixels larger on every side
            if (SDL_Surface* s = renderLine(of, l.text, oc)) {
                // With an outline of 2, a left-aligned first line has its fill at (2, 2) and its
                // outline at (0, 0).
                blendOver(out, s, l.x - o, l.y - o);
                SDL_FreeSurface(s);
            }
        }
        if (SDL_Surface* s = renderLine(f, l.text, fg)) {
            blendOver(out, s, l.x, l.y);
            SDL_FreeSurface(s);
        }
    }
    return true;
}

}  // namespace platform
