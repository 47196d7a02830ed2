#include "platform/desktop/TextRaster.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"

namespace platform {

struct TextRaster::Font {
    TTF_Font* ttf = nullptr;
    int outline = 0;
    ~Font() {
        if (ttf) TTF_CloseFont(ttf);
    }
};

std::string systemFontPath() {
    static const char* candidates[] = {
        "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    };
    for (const char* c : candidates)
        if (std::filesystem::exists(c)) return c;
    return {};
}

TextRaster::TextRaster() {
    ok_ = TTF_Init() == 0;  // counted: every start has its own quit
    if (!ok_)
        engine::log(engine::LogLevel::Error, std::string("text: SDL_ttf failed to start: ") + TTF_GetError());
}

TextRaster::~TextRaster() {
    fonts_.clear();
    if (ok_) TTF_Quit();
}

TextRaster::Font* TextRaster::font(const std::string& path, float size, bool bold, int outline) {
    int px = std::max(1, static_cast<int>(std::lround(size)));
    auto key = std::make_tuple(path, px, bold, outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    auto f = std::make_unique<Font>();
    f->outline = outline;
    std::string file = path.empty() ? systemFontPath() : path;
    if (!file.empty()) f->ttf = TTF_OpenFont(file.c_str(), px);
    if (!f->ttf && !path.empty()) {
        engine::logOnce("fontfile:" + path, "font \"" + path + "\" will not open (" + TTF_GetError() +
                                                "); the system font is used");
        std::string sys = systemFontPath();
        if (!sys.empty()) f->ttf = TTF_OpenFont(sys.c_str(), px);
    }
    if (!f->ttf) {
        engine::logOnce("fontfile:system", "no system font found; labels draw nothing");
    } else {
        TTF_SetFontStyle(f->ttf, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        TTF_SetFontOutline(f->ttf, outline);
    }
    Font* raw = f.get();
    fonts_[key] = std::move(f);
    return raw;
}

static int textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Lines after honouring "\n", tabs (four spaces) and wrapping at word boundaries.
std::vector<std::string> TextRaster::lines(Font* f, const engine::TextCommand& t) {
    std::string text;
    for (char c : t.text) {
        if (c == '\t')
            text += "    ";
        else if (c != '\r')
            text += c;
    }
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (t.maxLineWidth <= 0 || textWidth(f->ttf, para) <= t.maxLineWidth) {
            out.push_back(para);
        } else {
            std::string line;
            std::size_t i = 0;
            while (i < para.size()) {
                std::size_t sp = para.find(' ', i);
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                std::string tryLine = line.empty() ? word : line + " " + word;
                if (!line.empty() && textWidth(f->ttf, tryLine) > t.maxLineWidth) {
                    out.push_back(line);
                    line = word;
                } else {
                    line = tryLine;
                }
                if (sp == std::string::npos) break;
                i = sp + 1;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

engine::Size TextRaster::measure(const engine::TextCommand& t) {
    if (!ok_) return {};
    Font* f = font(t.fontPath, t.fontSize, t.bold, 0);
    if (!f->ttf) return {};
    auto ls = lines(f, t);
    int w = 0;
    for (auto& l : ls) w = std::max(w, textWidth(f->ttf, l));
    int o = std::max(0, t.outlineWidth);
    int h = TTF_FontLineSkip(f->ttf) * static_cast<int>(ls.size());
    return {static_cast<float>(w + 2 * o), static_cast<float>(h + 2 * o)};
}

// Draws a straight-alpha surface over premultiplied pixels at (x, y).
static void blendOver(Image& img, SDL_Surface* s, int x0, int y0) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return;
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y) {
        int ty = y0 + y;
        if (ty < 0 || ty >= img.height) continue;
        const auto* row = static_cast<const std::uint8_t*>(c->pixels) + y * c->pitch;
        for (int x = 0; x < c->w; ++x) {
            int tx = x0 + x;
            if (tx < 0 || tx >= img.width) continue;
            const std::uint8_t* p = row + x * 4;
            std::uint8_t* d = &img.rgba[(static_cast<std::size_t>(ty) * img.width + tx) * 4];
            unsigned a = p[3], ia = 255 - a;
            for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>((p[k] * a + d[k] * ia + 127) / 255);
            d[3] = static_cast<std::uint8_t>(a + (d[3] * ia + 127) / 255);
        }
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
}

bool TextRaster::render(const engine::TextCommand& t, Image& out) {
    if (!ok_ || t.text.empty()) return false;
    Font* f = font(t.fontPath, t.fontSize, t.bold, 0);
    if (!f->ttf) return false;
    int o = std::max(0, t.outlineWidth);
    Font* of = o > 0 ? font(t.fontPath, t.fontSize, t.bold, o) : nullptr;
    engine::Size size = measure(t);
    out.width = static_cast<int>(std::ceil(size.width));
    out.height = static_cast<int>(std::ceil(size.height));
    if (out.width <= 0 || out.height <= 0) return false;
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    auto ls = lines(f, t);
    int skip = TTF_FontLineSkip(f->ttf);
    SDL_Color fg{t.color.r, t.color.g, t.color.b, 255};
    SDL_Color oc{t.outlineColor.r, t.outlineColor.g, t.outlineColor.b, t.outlineColor.a};
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (ls[i].empty()) continue;
        int w = textWidth(f->ttf, ls[i]);
        int inner = out.width - 2 * o;
        int x = o + (t.align == engine::TextAlign::Left     ? 0
                     : t.align == engine::TextAlign::Center ? (inner - w) / 2
                                                            : inner - w);
        int y = o + static_cast<int>(i) * skip;
        if (of && of->ttf) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(of->ttf, ls[i].c_str(), oc)) {
                blendOver(out, s, x - o, y - o);
                SDL_FreeSurface(s);
            }
        }
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f->ttf, ls[i].c_str(), fg)) {
            blendOver(out, s, x, y);
            SDL_FreeSurface(s);
        }
    }
    return true;
}

}  // namespace platform
