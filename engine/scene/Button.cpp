/*
 * Keeps a few state flags up to date from touches and setters, and derives the picture shown from
 * them. Each change of state goes through showState, the one place that picks the picture. The
 * touch listener made in onEnter follows a touch from begin to end and calls the click callback
 * last, once the button's own state is settled.
 */
#include "engine/scene/Button.h"

#include "engine/core/Json.h"
#include "engine/input/Events.h"
#include "engine/scene/Director.h"
#include "engine/scene/ScrollView.h"

namespace engine {

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    return createNode<Button>(normal, pressed, disabled);
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Sprite::init(normal);
    loadTextures(normal, pressed, disabled);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    normal_ = normal;
    pressedPic_ = pressed;
    disabled_ = disabled;
    showState();
}

void Button::loadTextureNormal(const std::string& normal) {
    normal_ = normal;
    showState();
}

// Disabled wins over pressed, and a state without a picture of its own falls back to the normal
// one.
void Button::showState() {
    const std::string* pic = &normal_;
    if (!has(kEnabled) && !disabled_.empty())
        pic = &disabled_;
    else if (has(kPressed) && !pressedPic_.empty())
        pic = &pressedPic_;
    if (*pic != picture_ || !texture_) setTexture(*pic);
}

void Button::setTouchEnabled(bool on) {
    set(kTouchEnabled, on);
    if (!on && has(kPressed)) {
        set(kPressed, false);
        showState();
    }
}

// The press is dropped when enabling as well, so the button comes back in its normal look.
void Button::setEnabled(bool on) {
    set(kEnabled, on);
    set(kPressed, false);
    showState();
}

// The cancelled flag stays set until the touch ends or a new one begins, so moving back over the
// button cannot press it again.
void Button::cancelPress() {
    set(kCancelled, true);
    if (has(kPressed)) {
        set(kPressed, false);
        showState();
    }
}

bool Button::hit(const Vec2& world) const {
    Vec2 local = convertToNodeSpace(world);
    if (!Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local)) return false;
    // Inside a scroll view only the part within its view can be touched; the rest is clipped away.
    for (const Node* n = parent_; n; n = n->getParent())
        if (auto* sv = dynamic_cast<const ScrollView*>(n); sv && !sv->isInView(world)) return false;
    return true;
}

void Button::onEnter() {
    Sprite::onEnter();
    // The listener outlives onExit and is dropped only in cleanup, so entering again must not
    // register a second one.
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        if (!has(kTouchEnabled) || !has(kEnabled) || !isVisibleInTree() || !hit(t->getLocation())) return false;
        set(kPressed, true);
        set(kCancelled, false);
        showState();
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        if (has(kCancelled)) return;
        bool inside = hit(t->getLocation());
        // Sliding off the button releases its look and sliding back presses it again, with no
        // click decided until the touch ends.
        if (inside != has(kPressed)) {
            set(kPressed, inside);
            showState();
        }
    };
    listener_->onTouchEnded = [this](Touch* t, Event*) {
        // Decided before the flags are cleared, since the cancelled flag is one of its inputs.
        bool fire = !has(kCancelled) && has(kTouchEnabled) && has(kEnabled) && hit(t->getLocation());
        set(kPressed, false);
        set(kCancelled, false);
        showState();
        if (fire && onClick_) {
            // The callback may remove the button or set another callback: the extra reference
            // keeps the button alive and the copy keeps the running function alive until it
            // returns.
            retain();
            auto cb = onClick_;
            cb(this);
            release();
        }
    };
    listener_->onTouchCancelled = [this](Touch*, Event*) {
        set(kPressed, false);
        showState();
    };
    Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Button::cleanup() {
    Sprite::cleanup();
    listener_.reset();
}

void Button::dumpFields(JsonWriter& w) const {
    w.key("normal").value(normal_);
    w.key("pressed").value(has(kPressed));
}

}  // namespace engine
