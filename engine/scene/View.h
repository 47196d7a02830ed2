// The view: the window's size in pixels and how the design canvas maps onto it. Exact fit maps the whole
// canvas onto the whole window with separate x and y factors.
#pragma once
#include <string>

#include "engine/core/Math.h"

namespace engine {

enum class ResolutionPolicy { ExactFit, ShowAll, NoBorder };

class View {
public:
    View(std::string title, Size framePixels) : title_(std::move(title)), frame_(framePixels), design_(framePixels) {}
    const std::string& title() const { return title_; }
    // The window size in pixels.
    Size getFrameSize() const { return frame_; }
    void setFrameSize(Size s) { frame_ = s; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy p) {
        design_ = {w, h};
        policy_ = p;
    }
    Size getDesignResolutionSize() const { return design_; }
    // Under exact fit the whole canvas is visible.
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Window pixels (origin top-left, y down) to canvas units (origin bottom-left, y up).
    Vec2 viewToCanvas(Vec2 px) const {
        return {px.x * design_.width / frame_.width, design_.height - px.y * design_.height / frame_.height};
    }
    Vec2 canvasToView(Vec2 c) const {
        return {c.x * frame_.width / design_.width, (design_.height - c.y) * frame_.height / design_.height};
    }

private:
    std::string title_;
    Size frame_, design_;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

}  // namespace engine
