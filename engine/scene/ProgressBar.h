// ProgressBar: a picture that shows only its first `percent` along its own x axis, from the left end (or the
// right end, reversed). Under rotation it fills along the rotated axis, since the cut is made in node space.
#pragma once
#include <string>

#include "engine/scene/Sprite.h"

namespace engine {

class ProgressBar : public Sprite {
  public:
    enum class Direction { Left, Right };
    static ProgressBar* create(const std::string& picture = "", float percent = 0);
    using Sprite::init;
    bool init(const std::string& picture, float percent);
    const char* typeName() const override { return "ProgressBar"; }
    void loadTexture(const std::string& picture) { setTexture(picture); }
    // Clamped to 0-100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    // The filled part in node space.
    Rect filledRect() const;
    void draw(Renderer& r, const Affine& nodeToWorld) override;
    void dumpFields(JsonWriter& w) const override;

  private:
    float percent_ = 0;
    Direction direction_ = Direction::Left;
};

}  // namespace engine
