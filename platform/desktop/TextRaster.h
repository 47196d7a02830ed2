// Text for the desktop: lays out and rasterises a label's text with SDL2_ttf. The same layout measures the
// label's content size, so what is drawn matches what the scene was told. Fonts are opened once per file,
// size, style and outline. A font that will not open falls back to the system font, logged once by name.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/TextMeasurer.h"

namespace platform {

// Premultiplied RGBA pixels, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class TextRaster : public engine::TextMeasurer {
  public:
    TextRaster();
    ~TextRaster() override;
    bool ok() const { return ok_; }
    engine::Size measure(const engine::TextCommand& text) override;
    // The text in its colour with its outline, sized as measure() says; false when nothing can be drawn.
    bool render(const engine::TextCommand& text, Image& out);

  private:
    struct Font;
    Font* font(const std::string& path, float size, bool bold, int outline);
    std::vector<std::string> lines(Font* f, const engine::TextCommand& t);
    bool ok_ = false;
    std::map<std::tuple<std::string, int, bool, int>, std::unique_ptr<Font>> fonts_;
};

// The font used when a label names none or its file is missing.
std::string systemFontPath();

}  // namespace platform
