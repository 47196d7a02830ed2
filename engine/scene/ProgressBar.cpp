/*
 * Draws the left or right share of a picture by cutting one quad and its texture range at the same
 * fraction. setPercent stores the share, filledRect turns it into a strip in node space, and draw
 * maps that strip onto the matching part of the texture.
 */
#include "engine/scene/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Json.h"
#include "engine/resources/Resources.h"

namespace engine {

ProgressBar* ProgressBar::create(const std::string& picture, float percent) {
    return createNode<ProgressBar>(picture, percent);
}

bool ProgressBar::init(const std::string& picture, float percent) {
    Sprite::init(picture);
    setPercent(percent);
    return true;
}

void ProgressBar::setPercent(float percent) {
    // NaN and infinity count as 0; clamp alone would let NaN through.
    percent_ = std::isfinite(percent) ? std::clamp(percent, 0.0f, 100.0f) : 0.0f;
}

Rect ProgressBar::filledRect() const {
    float w = contentSize_.width * percent_ / 100;
    float x = direction_ == Direction::Left ? 0 : contentSize_.width - w;
    return {x, 0, w, contentSize_.height};
}

void ProgressBar::draw(Renderer& r, const Affine& world) {
    if (!texture_ || !texture_->valid || opacity_ == 0 || percent_ <= 0 || contentSize_.width <= 0) return;
    Rect f = filledRect();
    // Width 200 at 25 % from the right gives x 150 and u from 0.75 to 1.
    float u0 = f.origin.x / contentSize_.width, u1 = (f.origin.x + f.size.width) / contentSize_.width;
    Affine m = world * Affine{1, 0, 0, 1, f.origin.x, 0};
    QuadVertex q[4];
    appendQuad(q, m, f.size.width, f.size.height, {color_.r, color_.g, color_.b, opacity_}, flipX_, flipY_,
               u0, 0, u1, 1);
    r.drawQuads(texture_, q, 1, blend_);
}

void ProgressBar::dumpFields(JsonWriter& w) const {
    w.key("percent").value(percent_);
}

}  // namespace engine
