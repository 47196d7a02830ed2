/*
 * Breaks text into positioned lines and supplies the fonts to measure and draw them. layoutText()
 * first cleans the text, then splits and wraps it, then measures the lines, and places them last,
 * because alignment needs the widest one. FontCache owns the fonts it hands out: callers must not
 * close them, and they stay valid until the cache is destroyed.
 */
#include "platform/headless/TextLayout.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"

namespace platform {

namespace {
int textWidth(TTF_Font* f, const std::string& s) {
    int w = 0, h = 0;
    // A string that cannot be measured counts as width 0, so it does not cause a wrap.
    if (s.empty() || TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return w;
}
}  // namespace

TextLayout layoutText(TTF_Font* f, const engine::TextCommand& t) {
    TextLayout out;
    if (!f) return out;
    std::string text;
    for (char c : t.text) {
        if (c == '\t')
            text += "    ";
        else if (c != '\r')
            text += c;
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each round takes the text up to the next newline. A newline at the end yields a last empty
    // line, so "a\n" makes two lines, and empty text still makes one.
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // A maximum of 0 or less turns wrapping off.
        if (t.maxLineWidth <= 0 || textWidth(f, para) <= t.maxLineWidth) {
            lines.push_back(para);
        } else {
            std::string line;
            std::size_t i = 0;
            while (i < para.size()) {
                std::size_t sp = para.find(' ', i);
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                std::string tryLine = line.empty() ? word : line + " " + word;
                // Words are added while the line fits. With a maximum of 100, a line of 60 that
                // would grow to 115 is finished and the word starts the next one. The check for an
                // empty line lets a word that is too wide stand alone, without an empty line
                // before it.
                if (!line.empty() && textWidth(f, tryLine) > t.maxLineWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = tryLine;
                }
                if (sp == std::string::npos) break;
                i = sp + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    out.outline = std::max(0, t.outlineWidth);
    out.lineSkip = TTF_FontLineSkip(f);
    int widest = 0;
    for (auto& l : lines) {
        TextLine tl;
        tl.text = l;
        tl.width = textWidth(f, l);
        widest = std::max(widest, tl.width);
        out.lines.push_back(std::move(tl));
    }
    out.width = widest + 2 * out.outline;
    // Three lines with a skip of 20 and an outline of 2 make a height of 64.
    out.height = out.lineSkip * static_cast<int>(out.lines.size()) + 2 * out.outline;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
        TextLine& l = out.lines[i];
        // The space left beside the widest line: with a widest of 100, a line of 61 has 39, so
        // centring moves it by 19 and right alignment by 39.
        int room = widest - l.width;
        l.x = out.outline + (t.align == engine::TextAlign::Left     ? 0
                             : t.align == engine::TextAlign::Center ? room / 2
                                                                    : room);
        l.y = out.outline + static_cast<int>(i) * out.lineSkip;
    }
    return out;
}

std::string fallbackFontPath() {
    static const char* candidates[] = {
        "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
    };
    // The order of the list is the preference; the first file that exists is used.
    for (const char* c : candidates)
        if (std::filesystem::exists(c)) return c;
    return {};
}

SDL_Surface* renderLine(TTF_Font* f, const std::string& text, SDL_Color color) {
    return f && !text.empty() ? TTF_RenderUTF8_Blended(f, text.c_str(), color) : nullptr;
}

bool FontCache::start() {
    if (tried_) return started_;
    tried_ = true;
    if (TTF_Init() != 0) {  // counted: every start has its own quit
        engine::log(engine::LogLevel::Error, std::string("text: SDL_ttf failed to start: ") + TTF_GetError());
        return false;
    }
    started_ = true;
    return true;
}

FontCache::~FontCache() {
    if (!started_) return;
    // Fonts are closed before TTF_Quit, since they need the library; failed lookups are stored as
    // null and skipped.
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    TTF_Quit();
}

TTF_Font* FontCache::font(const std::string& path, float size, bool bold, int outline) {
    if (!start()) return nullptr;
    // Rounds to whole pixels within 1 to 2000: 17.5 gives 18, 0.2 gives 1, and a size that is not
    // finite gives 12.
    int px = std::clamp(std::isfinite(size) ? static_cast<int>(std::lround(size)) : 12, 1, 2000);
    // The key holds the path as asked for, so a fallback font or a failure is found under it next
    // time without opening files again.
    auto key = std::make_tuple(path, px, bold, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    std::string file = path.empty() ? fallbackFontPath() : path;
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), px);
    if (!f && !path.empty()) {
        engine::logOnce("fontfile:" + path, "font \"" + path + "\" will not open (" + TTF_GetError() +
                                                "); the system font is used");
        std::string sys = fallbackFontPath();
        if (!sys.empty()) f = TTF_OpenFont(sys.c_str(), px);
    }
    if (!f) {
        engine::logOnce("fontfile:system", "no system font found; labels measure and draw as empty");
    } else {
        // Style and outline are settings of the font object itself, which is why each combination
        // has its own entry and is set once here.
        TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        TTF_SetFontOutline(f, std::max(0, outline));
    }
    fonts_[key] = f;
    return f;
}

}  // namespace platform
