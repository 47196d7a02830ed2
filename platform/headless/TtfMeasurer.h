// The text measurer of the headless platform: real font metrics through SDL2_ttf (no video needed), laid out
// exactly as the desktop draws it (TextLayout.h).
#pragma once
#include "engine/render/TextMeasurer.h"
#include "platform/headless/TextLayout.h"

namespace platform {

class TtfMeasurer : public engine::TextMeasurer {
  public:
    engine::Size measure(const engine::TextCommand& text) override;
    TextLayout layout(const engine::TextCommand& text);
    FontCache& fonts() { return fonts_; }

  private:
    FontCache fonts_;
};

}  // namespace platform
