// Text for the desktop: rasterises a label's text with SDL2_ttf using the same line layout that measured
// the label (platform/headless/TextLayout.h), so what is drawn matches the label's content size.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/headless/TtfMeasurer.h"

namespace platform {

// Premultiplied RGBA pixels, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class TextRaster : public TtfMeasurer {
  public:
    // The text in its colour with its outline, sized as measure() says; false when nothing can be drawn.
    bool render(const engine::TextCommand& text, Image& out);
};

}  // namespace platform
