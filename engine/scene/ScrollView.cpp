/*
 * Shows a window onto a larger inner node and moves that node by drag, flick, timed glide or jump.
 * Children added from outside go into the inner node, whose position is the single scroll state: 0
 * on an axis puts the content's left or bottom edge on the view's, and negative values reach the
 * rest. Touch handlers move it and record a velocity; update() then either plays the timed glide
 * or carries on with inertia and spring-back. Percentages are derived from the position on demand
 * and never stored. init() must have run first, since nearly every method uses the inner node.
 */
#include "engine/scene/ScrollView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Json.h"
#include "engine/input/Events.h"
#include "engine/scene/Button.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
constexpr float kRubberBand = 0.5f;     // share of a drag that moves the content past an end
// After one second about 5 % of the speed is left, so a flick at 900 units per second travels
// roughly 900 / 3 = 300 units.
constexpr float kInertiaDecay = 3.0f;   // per second: the glide after a flick loses speed as exp(-k t)
constexpr float kBounceReturn = 12.0f;  // per second: how fast content past an end springs back
constexpr float kStopSpeed = 5.0f;      // canvas units per second below which a glide ends
bool movesX(ScrollDirection d) {
    return d == ScrollDirection::Horizontal || d == ScrollDirection::Both;
}
bool movesY(ScrollDirection d) {
    return d == ScrollDirection::Vertical || d == ScrollDirection::Both;
}
}  // namespace

ScrollView* ScrollView::create() {
    return createNode<ScrollView>();
}

bool ScrollView::init() {
    setAnchorPoint({0, 0});
    inner_ = Node::create();
    inner_->setAnchorPoint({0, 0});
    // The qualified call bypasses this class's addChild, which sends children into the inner node.
    Node::addChild(inner_, 0, -1);
    touchCatcher_ = Node::create();
    touchCatcher_->setName("scrollTouch");
    // The highest z keeps this empty node last in drawing order, which is what puts the listener
    // bound to it ahead of the content's own.
    Node::addChild(touchCatcher_, INT_MAX, -1);
    return true;
}

ScrollView::~ScrollView() = default;

void ScrollView::setDirection(ScrollDirection d) {
    direction_ = d;
    setInnerPosition(clampToBounds(inner_->getPosition()));
}

// The base size is set first because clampToBounds() reads it. The inner node only grows here;
// shrinking the view leaves it as large as it was. The position is clamped, not sent back to the
// top.
void ScrollView::setContentSize(const Size& s) {
    Node::setContentSize(s);
    // Sizes set before init() has made the helper nodes stop here.
    if (!inner_) return;
    // The container is never smaller than the view.
    Size in = inner_->getContentSize();
    inner_->setContentSize({std::max(in.width, s.width), std::max(in.height, s.height)});
    touchCatcher_->setContentSize(s);
    setInnerPosition(clampToBounds(inner_->getPosition()));
}

void ScrollView::setInnerContainerSize(const Size& s) {
    inner_->setContentSize({std::max(s.width, contentSize_.width), std::max(s.height, contentSize_.height)});
    // A vertical list starts at its top.
    Vec2 p = inner_->getPosition();
    // With a view 200 high and content 800 high, y becomes -600, which lines up the two top edges.
    // Each call does this, so resizing a vertical list also returns it to its top.
    if (movesY(direction_)) p.y = contentSize_.height - inner_->getContentSize().height;
    setInnerPosition(clampToBounds(p));
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

// Callers' children land in the inner node and scroll with it, so getChildren() on the view itself
// does not list them. The two helper nodes stay direct children.
void ScrollView::addChild(Node* child, int z, int tag) {
    if (!inner_ || child == inner_ || child == touchCatcher_)
        Node::addChild(child, z, tag);
    else
        inner_->addChild(child, z, tag);
}

// The most negative position on each axis, where the content's right or top edge meets the view's.
// A view 100 wide over content 300 wide gives -200. The cap at 0 keeps the range valid for
// std::clamp when the content is no larger than the view.
Vec2 ScrollView::minOffset() const {
    const Size& in = inner_->getContentSize();
    return {std::min(0.0f, contentSize_.width - in.width), std::min(0.0f, contentSize_.height - in.height)};
}

Vec2 ScrollView::clampToBounds(Vec2 p) const {
    Vec2 lo = minOffset();
    return {std::clamp(p.x, lo.x, 0.0f), std::clamp(p.y, lo.y, 0.0f)};
}

Vec2 ScrollView::percentToPosition(Vec2 percent) const {
    Vec2 lo = minOffset();
    // std::clamp would let NaN through, so non-finite input counts as 0 first; infinity therefore
    // also means 0, not 100.
    float px = std::clamp(std::isfinite(percent.x) ? percent.x : 0.0f, 0.0f, 100.0f) / 100;
    float py = std::clamp(std::isfinite(percent.y) ? percent.y : 0.0f, 0.0f, 100.0f) / 100;
    // Horizontal: 0 % shows the left end; vertical: 0 % shows the top end.
    return {lo.x * px, lo.y * (1 - py)};
}

void ScrollView::setInnerPosition(Vec2 p) {
    inner_->setPosition(p);
}

// Position -50 with a lower limit of -200 gives 25. Content pulled past an end reads below 0 or
// above 100, and content that cannot scroll reads 0, which also avoids dividing by zero.
float ScrollView::getScrollPercentHorizontal() const {
    float lo = minOffset().x;
    return lo == 0 ? 0 : inner_->getPositionX() / lo * 100;
}

// Inverted against the horizontal case because y rises upwards: with a limit of -200, y = -200 is
// the top (0 %) and y = -50 is 75 %.
float ScrollView::getScrollPercentVertical() const {
    float lo = minOffset().y;
    return lo == 0 ? 0 : (1 - inner_->getPositionY() / lo) * 100;
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    stopAutoScroll();
    // Left-over flick speed would make the next update() carry the content away from the target.
    velocity_ = {};
    Vec2 p = inner_->getPosition();
    p.x = percentToPosition({percent, 0}).x;
    setInnerPosition(p);
}

void ScrollView::jumpToPercentVertical(float percent) {
    stopAutoScroll();
    velocity_ = {};
    Vec2 p = inner_->getPosition();
    p.y = percentToPosition({0, percent}).y;
    setInnerPosition(p);
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    stopAutoScroll();
    velocity_ = {};
    setInnerPosition(percentToPosition(percent));
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float seconds, bool attenuated) {
    Vec2 target = percentToPosition(percent);
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    velocity_ = {};
    // Written as a negation so that NaN, like zero or a negative time, jumps at once.
    if (!(seconds > 0)) {
        stopAutoScroll();
        setInnerPosition(target);
        return;
    }
    // Zero or more marks a glide as running; stopAutoScroll() sets -1.
    autoTime_ = 0;
    autoDuration_ = seconds;
    autoAttenuated_ = attenuated;
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds, bool attenuated) {
    scrollToPercentBothDirection({percent, getScrollPercentVertical()}, seconds, attenuated);
    // The trip through a percentage rounds and clamps, so the other axis is pinned to its actual
    // position and does not drift during the glide.
    autoTo_.y = inner_->getPositionY();
}

void ScrollView::scrollToPercentVertical(float percent, float seconds, bool attenuated) {
    scrollToPercentBothDirection({getScrollPercentHorizontal(), percent}, seconds, attenuated);
    autoTo_.x = inner_->getPositionX();
}

void ScrollView::stopAutoScroll() {
    autoTime_ = -1;
}

bool ScrollView::isInView(const Vec2& world) const {
    Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

// Walks the live child lists, so cancelPress() must not add or remove nodes here.
void ScrollView::cancelButtonsUnder(Node* n) {
    for (Node* c : n->getChildren()) {
        if (auto* b = dynamic_cast<Button*>(c)) b->cancelPress();
        cancelButtonsUnder(c);
    }
}

void ScrollView::beginTouch(const Vec2& at) {
    touching_ = true;
    dragging_ = false;
    touchStart_ = lastTouch_ = at;
    velocity_ = {};
    sinceMove_ = 0;
}

// Until the finger has moved further than the threshold along a scrollable axis, nothing scrolls
// and buttons keep their press. lastTouch_ stays at the start meanwhile, so the first step of a
// drag includes the distance covered before it.
void ScrollView::moveTouch(const Vec2& at) {
    if (!dragging_) {
        Vec2 d = at - touchStart_;
        float along = movesX(direction_) && movesY(direction_) ? std::sqrt(d.x * d.x + d.y * d.y)
                      : movesX(direction_)                     ? std::fabs(d.x)
                      : movesY(direction_)                     ? std::fabs(d.y)
                                                               : 0;
        if (along <= dragThreshold_) return;
        // The drag takes the touch over: no button inside clicks, a running glide stops.
        dragging_ = true;
        stopAutoScroll();
        cancelButtonsUnder(inner_);
    }
    // The drag is in canvas units; the content moves in this node's units.
    Vec2 a = convertToNodeSpace(at), b = convertToNodeSpace(lastTouch_);
    Vec2 step{movesX(direction_) ? a.x - b.x : 0, movesY(direction_) ? a.y - b.y : 0};
    Vec2 p = inner_->getPosition();
    Vec2 bounded = clampToBounds(p);
    // Past an end the content follows the finger only halfway (or not at all without bounce).
    if (bounce_) {
        // Applies when the content is already outside or this step would take it outside, and
        // halves the whole step: from -5, a step of 10 becomes 5 and ends at 0.
        if (p.x != bounded.x || clampToBounds({p.x + step.x, p.y}).x != p.x + step.x) step.x *= kRubberBand;
        if (p.y != bounded.y || clampToBounds({p.x, p.y + step.y}).y != p.y + step.y) step.y *= kRubberBand;
        setInnerPosition(p + step);
    } else {
        setInnerPosition(clampToBounds(p + step));
    }
    // Several moves can arrive between two updates with sinceMove_ still 0; the floor avoids
    // dividing by zero. A step of 10 then counts as 1200 units per second.
    float dt = std::max(sinceMove_, 1.0f / 120);
    Vec2 inst{step.x / dt, step.y / dt};
    // Weighting the newest move at 70 % smooths jitter while following a change of direction
    // quickly.
    velocity_ = {velocity_.x * 0.3f + inst.x * 0.7f, velocity_.y * 0.3f + inst.y * 0.7f};
    sinceMove_ = 0;
    lastTouch_ = at;
}

void ScrollView::endTouch() {
    touching_ = false;
    if (!dragging_ || !inertia_) velocity_ = {};
    // A finger that rested before lifting gives no flick.
    if (sinceMove_ > 0.1f) velocity_ = {};
    dragging_ = false;
}

void ScrollView::onEnter() {
    Node::onEnter();
    scheduleUpdate();
    // Re-entering a scene without a cleanup in between keeps the existing listeners instead of
    // adding a second pair.
    if (listener_) return;
    auto& dispatcher = Director::instance().getEventDispatcher();
    // Asked before the content: takes part in every touch in the view without taking it from the buttons.
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        if (!touchEnabled_ || !isVisibleInTree() || !isInView(t->getLocation())) return false;
        if (touchId_ >= 0 && touching_) return false;  // one finger scrolls at a time
        touchId_ = t->id;
        beginTouch(t->getLocation());
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        if (t->id == touchId_ && touching_) moveTouch(t->getLocation());
    };
    auto finish = [this](Touch* t, Event*) {
        // Other fingers must not end the scrolling finger's drag.
        if (t->id != touchId_) return;
        endTouch();
        touchId_ = -1;
    };
    listener_->onTouchEnded = finish;
    listener_->onTouchCancelled = finish;
    dispatcher.addEventListenerWithSceneGraphPriority(listener_, touchCatcher_);
    // Asked after the content: a touch in the view that no button took stops here, as it would on a phone.
    swallower_ = EventListenerTouchOneByOne::create();
    swallower_->setSwallowTouches(true);
    swallower_->onTouchBegan = [this](Touch* t, Event*) {
        return touchEnabled_ && isVisibleInTree() && isInView(t->getLocation());
    };
    dispatcher.addEventListenerWithSceneGraphPriority(swallower_, this);
}

void ScrollView::cleanup() {
    Node::cleanup();
    // Clearing these lets a later onEnter() register new listeners, as it returns early while
    // listener_ is set.
    listener_.reset();
    swallower_.reset();
}

void ScrollView::update(float dt) {
    // Advanced before the early returns because moveTouch() and endTouch() time the finger with it
    // while this method does nothing else.
    sinceMove_ += dt;
    if (autoTime_ >= 0) {
        autoTime_ += dt;
        // Within a tenth of a millisecond of the end counts as the end (frame times add up inexactly).
        float f = autoTime_ >= autoDuration_ - 1e-4f ? 1.0f : autoTime_ / autoDuration_;
        // Cubic ease-out: halfway through the time, 1 - 0.5 * 0.5 * 0.5 = 0.875 of the way is
        // covered.
        float e = autoAttenuated_ ? 1 - (1 - f) * (1 - f) * (1 - f) : f;
        setInnerPosition(
            {autoFrom_.x + (autoTo_.x - autoFrom_.x) * e, autoFrom_.y + (autoTo_.y - autoFrom_.y) * e});
        if (f >= 1) stopAutoScroll();
        return;
    }
    // While a finger is down, moveTouch() alone places the content, so it does not spring back
    // under the finger.
    if (touching_) return;
    Vec2 p = inner_->getPosition();
    Vec2 bounded = clampToBounds(p);
    bool outside = p.x != bounded.x || p.y != bounded.y;
    if (!outside && velocity_.x == 0 && velocity_.y == 0) return;
    p = p + Vec2{velocity_.x * dt, velocity_.y * dt};
    float decay = std::exp(-kInertiaDecay * dt);
    velocity_ = {velocity_.x * decay, velocity_.y * decay};
    bounded = clampToBounds(p);
    if (p.x != bounded.x || p.y != bounded.y) {
        if (!bounce_) {
            p = bounded;
            velocity_ = {};
        } else {
            // Past an end: the glide is braked hard and the content springs back.
            float brake = std::exp(-kBounceReturn * 2 * dt);
            // The exponential makes the return independent of frame rate. At 60 frames per second
            // pull is about 0.18, so content 20 units out comes back about 3.6 in a frame. The
            // half-unit test below ends an approach that would otherwise never quite arrive.
            float pull = 1 - std::exp(-kBounceReturn * dt);
            velocity_ = {p.x != bounded.x ? velocity_.x * brake : velocity_.x,
                         p.y != bounded.y ? velocity_.y * brake : velocity_.y};
            p = p + Vec2{(bounded.x - p.x) * pull, (bounded.y - p.y) * pull};
            if (std::fabs(p.x - bounded.x) < 0.5f && std::fabs(p.y - bounded.y) < 0.5f) {
                p = clampToBounds(p);
                velocity_ = {};
            }
        }
    }
    // Zero speed does not strand content past an end: the outside test above keeps the spring
    // running in later frames.
    if (std::sqrt(velocity_.x * velocity_.x + velocity_.y * velocity_.y) < kStopSpeed) velocity_ = {};
    setInnerPosition(p);
}

void ScrollView::visit(Renderer& r, const Affine& parentToWorld, bool parentVisible) {
    if (!visible_ || !parentVisible) return;
    Affine world = parentToWorld * getNodeToParentTransform();
    // Pushed after the early return, so each push meets the pop at the end.
    r.pushScissor(world.applyRect({0, 0, contentSize_.width, contentSize_.height}));
    // Takes the parent's transform, not `world`, which already includes this node's own.
    Node::visit(r, parentToWorld, parentVisible);
    if (scrollBar_) {
        // A thin bar along the right (vertical) or bottom (horizontal) edge shows where the view is.
        const Size& in = inner_->getContentSize();
        auto bar = [&](float x0, float y0, float x1, float y1) {
            Vec2 c[4] = {world.apply({x0, y0}), world.apply({x1, y0}), world.apply({x0, y1}),
                         world.apply({x1, y1})};
            r.drawSolid(c, {128, 128, 128, 160});
        };
        if (movesY(direction_) && in.height > contentSize_.height) {
            // The bar's share of the view equals the view's share of the content: 200 over 800
            // gives 200 * 200 / 800 = 50. At 0 % it spans 150 to 200, the top. The percentage is
            // clamped so the bar stays inside during a rubber-band pull.
            float len = contentSize_.height * contentSize_.height / in.height;
            float y = (contentSize_.height - len) *
                      (1 - std::clamp(getScrollPercentVertical(), 0.0f, 100.0f) / 100);
            bar(contentSize_.width - 6, y, contentSize_.width - 2, y + len);
        }
        if (movesX(direction_) && in.width > contentSize_.width) {
            float len = contentSize_.width * contentSize_.width / in.width;
            float x =
                (contentSize_.width - len) * std::clamp(getScrollPercentHorizontal(), 0.0f, 100.0f) / 100;
            bar(x, 2, x + len, 6);
        }
    }
    r.popScissor();
}

void ScrollView::dumpFields(JsonWriter& w) const {
    // Indexed by the direction's numeric value, so the order must match the enum.
    static const char* names[] = {"none", "vertical", "horizontal", "both"};
    w.key("direction").value(names[static_cast<int>(direction_)]);
    const Size& in = inner_->getContentSize();
    w.key("inner").beginArray().value(in.width).value(in.height).endArray();
    // "percent" is the horizontal value unless the direction is purely vertical; with both axes
    // the vertical one gets its own key.
    w.key("percent").value(direction_ == ScrollDirection::Vertical ? getScrollPercentVertical()
                                                                   : getScrollPercentHorizontal());
    if (direction_ == ScrollDirection::Both) w.key("percentVertical").value(getScrollPercentVertical());
    w.key("touchEnabled").value(touchEnabled_);
}

}  // namespace engine
