#include "game/kit/Assist.h"

#include <algorithm>

#include "engine/scene/Button.h"
#include "engine/scene/ScrollView.h"
#include "game/app/GameState.h"
#include "game/kit/SoundCues.h"

namespace game {

using engine::Vec2;

bool assistOn() {
    return ASSIST_MODE == 1;
}

std::pair<engine::Button*, engine::Button*> addPageArrows(engine::ScrollView* list, engine::Node* parent,
                                                         Vec2 towardsStart, Vec2 towardsEnd, float scale, int z) {
    list->setDragThreshold(kAssistTapSlop);
    const bool across = list->getDirection() == engine::ScrollDirection::Horizontal;
    auto arrow = [&](Vec2 at, float sign) {
        engine::Button* b = engine::Button::create("BTN_Page.png", "BTN_Page.png");
        b->setPosition(at);
        b->setScale(scale);
        // The picture points right; turned (clockwise) to point the way it scrolls.
        b->setRotation(across ? (sign < 0 ? 180 : 0) : (sign < 0 ? -90 : 90));
        parent->addChild(b, z);
        b->addClickEventListener([list, across, sign](engine::Button*) {
            Bridge_Mp3::Tap_Method(1);
            const float view = across ? list->getContentSize().width : list->getContentSize().height;
            const float inner = across ? list->getInnerContainerSize().width : list->getInnerContainerSize().height;
            if (inner <= view) return;
            const float now = across ? list->getScrollPercentHorizontal() : list->getScrollPercentVertical();
            const float to = std::clamp(now + sign * 100 * view / (inner - view), 0.0f, 100.0f);
            if (across)
                list->scrollToPercentHorizontal(to, 0.4f, true);
            else
                list->scrollToPercentVertical(to, 0.4f, true);
        });
        return b;
    };
    return {arrow(towardsStart, -1), arrow(towardsEnd, 1)};
}

void AssistTouches::toScene(const std::function<void(engine::Touch*)>& f, Vec2 at) {
    held_.previous = held_.location;
    held_.location = at;
    if (f) f(&held_);
}

void AssistTouches::glideTo(Vec2 to, bool endAfter) {
    gliding_ = true;
    glideTo_ = to;
    endAfterGlide_ = endAfter;
}

void AssistTouches::began(const engine::Touch& t) {
    if (gliding_) return;  // one thing at a time
    finger_ = t.location;
    fingerUp_ = false;
    farthest_ = 0;
    canCarry_ = false;
    if (carrying_) {
        // The next touch brings what is carried to it, then drives it.
        carrying_ = false;
        realId_ = t.id;
        glideTo(t.location, false);
        return;
    }
    if (down_) return;  // a second finger while one drives
    Vec2 tool;
    held_ = t;
    realId_ = t.id;
    if (scene_.toolAt && scene_.toolAt(t.location, tool)) {
        // Away from the tool that is needed: it comes to the finger.
        held_.location = held_.previous = held_.start = tool;
        down_ = true;
        toScene(scene_.began, tool);
        glideTo(t.location, false);
        return;
    }
    down_ = true;
    canCarry_ = true;  // only a touch that picked the thing up itself may leave it carried
    toScene(scene_.began, t.location);
}

void AssistTouches::moved(const engine::Touch& t) {
    if (t.id != realId_) return;
    finger_ = t.location;
    farthest_ = std::max(farthest_, t.start.distance(t.location));
    if (gliding_) {
        glideTo_ = t.location;  // the glide follows the finger
        return;
    }
    if (down_) toScene(scene_.moved, t.location);
}

void AssistTouches::ended(const engine::Touch& t) {
    if (t.id != realId_) return;
    realId_ = -1;
    if (gliding_) {
        fingerUp_ = true;
        return;
    }
    if (!down_) return;
    const bool tap = farthest_ <= kAssistTapSlop;
    if (tap && canCarry_ && scene_.holding && scene_.holding()) {
        Vec2 goal;
        if (scene_.tapGoal && scene_.tapGoal(held_.location, goal)) {
            glideTo(goal, true);
            return;
        }
        carrying_ = true;  // waits for a tap on its place
        return;
    }
    down_ = false;
    toScene(scene_.ended, t.location);
}

void AssistTouches::step(float dt, bool holdMoves) {
    if (gliding_) {
        const Vec2 from = held_.location;
        const float left = from.distance(glideTo_), go = kGlideSpeed * dt;
        if (left <= go) {
            gliding_ = false;
            toScene(scene_.moved, glideTo_);
            if (!down_) return;
            if (endAfterGlide_ || fingerUp_) {
                down_ = false;
                toScene(scene_.ended, glideTo_);
            }
            return;
        }
        toScene(scene_.moved, from + (glideTo_ - from) * (go / left));
        return;
    }
    // The scene may have let go by itself (the step finished under the finger): nothing more is carried.
    if (carrying_ && scene_.holding && !scene_.holding()) {
        carrying_ = false;
        down_ = false;
        toScene(scene_.ended, held_.location);
        return;
    }
    if (holdMoves && down_ && realId_ >= 0) toScene(scene_.moved, finger_);
}

void AssistTouches::forget() {
    gliding_ = carrying_ = down_ = false;
    realId_ = -1;
}

}  // namespace game
