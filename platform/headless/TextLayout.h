// Text layout with SDL2_ttf, shared by the headless measurer and the desktop renderer so a label is drawn at
// the size it was measured: "\n" breaks a line, a tab is four spaces, lines wrap at spaces when wider than
// the maximum line width (a single word wider than it stays whole), the outline adds its width on every side.
// SDL2_ttf is started at the first font use, not when the program starts; when it cannot start (or there is
// no font at all) that is logged once and every text measures as empty and draws nothing.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/Renderer.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;
struct SDL_Color;

namespace platform {

struct TextLine {
    std::string text;
    int width = 0;  // pixels, without the outline
    int x = 0;      // left edge in the laid-out box (alignment and outline applied)
    int y = 0;      // top edge in the laid-out box, y down
};

struct TextLayout {
    std::vector<TextLine> lines;
    int lineSkip = 0;  // pixels from one line's top to the next
    int outline = 0;
    int width = 0, height = 0;  // the whole box, outline included
    engine::Size size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

// Lays the command's text out with an open font (its style already set; no outline on it).
TextLayout layoutText(TTF_Font* font, const engine::TextCommand& text);

// One line of text drawn in `color` with straight alpha, as wide as layoutText measured it; null when it
// cannot be drawn. The caller frees it (SDL_FreeSurface).
SDL_Surface* renderLine(TTF_Font* font, const std::string& text, SDL_Color color);

// The font used when a label names none or its file will not open; empty when the system has none.
std::string fallbackFontPath();

// Opens fonts once per file, pixel size, bold and outline; a file that will not open falls back to the
// system font, logged once by name. Its first font starts SDL2_ttf (TTF_Init; TTF_Quit when it goes).
class FontCache {
  public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    // Null when neither the file nor the system font opens, or SDL2_ttf cannot start.
    TTF_Font* font(const std::string& path, float size, bool bold, int outline = 0);

  private:
    bool start();
    bool tried_ = false, started_ = false;
    std::map<std::tuple<std::string, int, bool, int>, TTF_Font*> fonts_;
};

}  // namespace platform
