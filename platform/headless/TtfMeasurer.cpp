/*
 * Measuring runs the full line layout with a cached font that has no outline and returns the box
 * size.
 */
#include "platform/headless/TtfMeasurer.h"

namespace platform {

TextLayout TtfMeasurer::layout(const engine::TextCommand& t) {
    return layoutText(fonts_.font(t.fontPath, t.fontSize, t.bold), t);
}

engine::Size TtfMeasurer::measure(const engine::TextCommand& t) {
    return layout(t).size();
}

}  // namespace platform
