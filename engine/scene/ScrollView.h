// ScrollView: a window of `contentSize` (the view size) onto an inner container that may be larger. Children
// added to the scroll view go into the inner container. Dragging moves the container with inertia and a soft
// bounce at the ends; a button inside gives way to scrolling once a drag passes a small threshold. Content
// outside the view is clipped when drawn.
#pragma once
#include <memory>

#include "engine/scene/Node.h"

namespace engine {

class EventListenerTouchOneByOne;

enum class ScrollDirection { None, Vertical, Horizontal, Both };

class ScrollView : public Node {
  public:
    static ScrollView* create();
    bool init() override;
    ~ScrollView() override;
    const char* typeName() const override { return "ScrollView"; }

    void setDirection(ScrollDirection d);
    ScrollDirection getDirection() const { return direction_; }
    // The view size is the content size.
    void setContentSize(const Size& s) override;
    void setInnerContainerSize(const Size& s);
    const Size& getInnerContainerSize() const;
    Node* getInnerContainer() const { return inner_; }
    // Children go into the inner container.
    using Node::addChild;
    void addChild(Node* child, int z, int tag) override;

    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setScrollBarEnabled(bool on) { scrollBar_ = on; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool on) { inertia_ = on; }
    bool isInertiaScrollEnabled() const { return inertia_; }

    // Percent 0-100: 0 is the left (or top) end, 100 the right (or bottom) end.
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentVertical(float percent);
    void jumpToPercentBothDirection(const Vec2& percent);
    void jumpToLeft() { jumpToPercentHorizontal(0); }
    void jumpToRight() { jumpToPercentHorizontal(100); }
    void jumpToTop() { jumpToPercentVertical(0); }
    void jumpToBottom() { jumpToPercentVertical(100); }
    // Scrolls there over `seconds`; linear unless `attenuated` (then eased out).
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    void scrollToPercentBothDirection(const Vec2& percent, float seconds, bool attenuated);
    void stopAutoScroll();
    bool isAutoScrolling() const { return autoTime_ >= 0; }
    // Where the container is now, 0-100 (may pass the ends while bouncing).
    float getScrollPercentHorizontal() const;
    float getScrollPercentVertical() const;

    // How far (canvas units) a touch must move before it becomes a drag: kDragThreshold unless set.
    static constexpr float kDragThreshold = 10;
    void setDragThreshold(float units) { dragThreshold_ = units; }
    float getDragThreshold() const { return dragThreshold_; }
    bool isDragging() const { return dragging_; }
    // True when the canvas point lies inside the view (content outside it is clipped and takes no touch).
    bool isInView(const Vec2& world) const;

    void update(float dt) override;
    void onEnter() override;
    void cleanup() override;
    void visit(Renderer& r, const Affine& parentToWorld, bool parentVisible) override;
    void dumpFields(JsonWriter& w) const override;
    int dumpTouchable() const override { return touchEnabled_ ? 1 : 0; }

  private:
    Vec2 minOffset() const;  // the container's lowest position (x most negative, y most negative)
    Vec2 clampToBounds(Vec2 p) const;
    Vec2 percentToPosition(Vec2 percent) const;
    void setInnerPosition(Vec2 p);
    void cancelButtonsUnder(Node* n);
    void beginTouch(const Vec2& at);
    void moveTouch(const Vec2& at);
    void endTouch();

    Node* inner_ = nullptr;
    Node* touchCatcher_ = nullptr;  // drawn above the content, so its listener sees touches before buttons do
    ScrollDirection direction_ = ScrollDirection::Vertical;
    bool touchEnabled_ = true, scrollBar_ = true, bounce_ = true, inertia_ = true;
    float dragThreshold_ = kDragThreshold;
    // touch
    int touchId_ = -1;
    bool touching_ = false, dragging_ = false;
    Vec2 touchStart_, lastTouch_;
    Vec2 velocity_;  // canvas units per second, for inertia
    // auto scroll (-1: none)
    float autoTime_ = -1, autoDuration_ = 0;
    bool autoAttenuated_ = false;
    Vec2 autoFrom_, autoTo_;
    float sinceMove_ = 0;
    std::shared_ptr<EventListenerTouchOneByOne> listener_, swallower_;
};

}  // namespace engine
