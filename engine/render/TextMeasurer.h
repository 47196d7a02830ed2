// Text layout metrics, provided by the platform (real font metrics, also headless), so a label's content
// size matches what is drawn.
#pragma once
#include "engine/render/Renderer.h"

namespace engine {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The size of the laid-out text (wrapping at maxLineWidth when > 0, honouring "\n" and tabs).
    virtual Size measure(const TextCommand& text) = 0;
};

// The measurer in use; a rough estimate when the platform has set none.
TextMeasurer& textMeasurer();
void setTextMeasurer(TextMeasurer* m);

}  // namespace engine
