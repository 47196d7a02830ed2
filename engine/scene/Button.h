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
    Button() { ownFlags_ = kTouchEnabled | kEnabled; }
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    using Sprite::init;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled);
    const char* typeName() const override { return "Button"; }
    void loadTextures(const std::string& normal, const std::string& pressed = "",
                      const std::string& disabled = "");
    void loadTextureNormal(const std::string& normal);
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return has(kTouchEnabled); }
    // Disabled: shows the disabled picture (when given) and takes no touches.
    void setEnabled(bool on);
    bool isEnabled() const { return has(kEnabled); }
    bool isHighlighted() const { return has(kPressed); }
    using ClickCallback = std::function<void(Button*)>;
    void addClickEventListener(ClickCallback cb) { onClick_ = std::move(cb); }
    void onEnter() override;
    void cleanup() override;
    int dumpTouchable() const override { return has(kTouchEnabled) && has(kEnabled) ? 1 : 0; }
    void dumpFields(JsonWriter& w) const override;
    const std::string& normalPicture() const { return normal_; }

    // For widgets that contain buttons: a drag has taken this touch over, so no click follows.
    void cancelPress();

  private:
    bool hit(const Vec2& world) const;
    void showState();
    // The button's state lives in the node's own-flags byte, next to what a touch reads anyway.
    enum : std::uint8_t { kTouchEnabled = 1, kEnabled = 2, kPressed = 4, kCancelled = 8 };
    bool has(std::uint8_t f) const { return ownFlags_ & f; }
    void set(std::uint8_t f, bool on) { ownFlags_ = static_cast<std::uint8_t>(on ? ownFlags_ | f : ownFlags_ & ~f); }
    std::string normal_, pressedPic_, disabled_;
    ClickCallback onClick_;
    std::shared_ptr<EventListenerTouchOneByOne> listener_;
};

}  // namespace engine
