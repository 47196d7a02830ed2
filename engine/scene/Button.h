// Button: normal, pressed and optional disabled pictures; a click fires when a touch that began on the
// button ends on it. While touchable and visible (with every ancestor) it swallows the touches that begin
// on it; an untouchable or hidden button takes none and lets them pass.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/scene/Sprite.h"

namespace engine {

class EventListenerTouchOneByOne;
class ScrollView;

class Button : public Sprite {
  public:
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    using Sprite::init;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);
    const char* typeName() const override { return "Button"; }
    void loadTextures(const std::string& normal, const std::string& pressed = "",
                      const std::string& disabled = "");
    void loadTextureNormal(const std::string& normal);
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Disabled: shows the disabled picture (when given) and takes no touches.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    bool isHighlighted() const { return pressed_; }
    using ClickCallback = std::function<void(Button*)>;
    void addClickEventListener(ClickCallback cb) { onClick_ = std::move(cb); }
    void onEnter() override;
    void cleanup() override;
    int dumpTouchable() const override { return touchEnabled_ && enabled_ ? 1 : 0; }
    void dumpFields(JsonWriter& w) const override;
    const std::string& normalPicture() const { return normal_; }

    // For widgets that contain buttons: a drag has taken this touch over, so no click follows.
    void cancelPress();

  private:
    bool hit(const Vec2& world) const;
    void showState();
    std::string normal_, pressedPic_, disabled_;
    bool touchEnabled_ = true, enabled_ = true, pressed_ = false, cancelled_ = false;
    ClickCallback onClick_;
    std::shared_ptr<EventListenerTouchOneByOne> listener_;
};

}  // namespace engine
