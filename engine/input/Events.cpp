#include "engine/input/Events.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerTouchOneByOne> l,
                                                             Node* node) {
    l->node = node;
    l->removed = false;
    byNode_[node].touch.push_back(std::move(l));
    ++touchCount_;
    ++listenersVersion_;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerKeyboard> l, Node* node) {
    l->node = node;
    l->removed = false;
    keys_.push_back(std::move(l));
    ++byNode_[node].keys;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerPhysicsContact> l,
                                                             Node* node) {
    l->node = node;
    l->removed = false;
    contact_.push_back(std::move(l));
    ++byNode_[node].contacts;
}

void EventDispatcher::removeEventListener(const std::shared_ptr<EventListenerTouchOneByOne>& l) {
    if (!l) return;
    l->removed = true;
    auto it = byNode_.find(l->node);
    if (it == byNode_.end()) return;
    touchCount_ -= std::erase(it->second.touch, l);
    ++listenersVersion_;
    if (it->second.touch.empty() && !it->second.keys && !it->second.contacts) byNode_.erase(it);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    paused_.erase(node);
    auto it = byNode_.find(node);
    if (it == byNode_.end()) return;
    NodeListeners own = std::move(it->second);
    byNode_.erase(it);
    for (auto& l : own.touch)
        if (l->node == node) l->removed = true;
    touchCount_ -= own.touch.size();
    ++listenersVersion_;
    auto mine = [node](auto& l) {
        if (l->node != node) return false;
        l->removed = true;
        return true;
    };
    if (own.keys) std::erase_if(keys_, mine);
    if (own.contacts) std::erase_if(contact_, mine);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) { paused_.insert(node); }
void EventDispatcher::resumeEventListenersForTarget(Node* node) { paused_.erase(node); }
bool EventDispatcher::isPaused(const Node* node) const { return paused_.count(node) > 0; }

std::shared_ptr<const EventDispatcher::TouchList> EventDispatcher::ordered() {
    Scene* scene = Director::instance().getRunningScene();
    if (ordered_ && orderedTree_ == Node::treeVersion() && orderedListeners_ == listenersVersion_ &&
        orderedScene_ == scene)
        return ordered_;
    auto out = std::make_shared<TouchList>();
    out->reserve(touchCount_);
    if (scene && touchCount_)
        scene->forEachInDrawOrder([&](Node* n) {
            auto it = byNode_.find(n);
            if (it == byNode_.end() || !n->isRunning()) return;
            out->insert(out->end(), it->second.touch.begin(), it->second.touch.end());
        });
    // Top-most node first; for one node, the listener registered last first.
    std::reverse(out->begin(), out->end());
    ordered_ = std::move(out);
    orderedTree_ = Node::treeVersion();
    orderedListeners_ = listenersVersion_;
    orderedScene_ = scene;
    return ordered_;
}

void EventDispatcher::deliver(Touch& t, int phase) {
    auto listeners = ordered();
    for (auto& l : *listeners) {
        if (l->removed) continue;
        bool paused = isPaused(l->node);
        auto claimedIt = std::find(l->claimed.begin(), l->claimed.end(), t.id);
        if (phase == 0) {
            if (claimedIt != l->claimed.end()) l->claimed.erase(claimedIt);
            if (paused || !l->onTouchBegan) continue;
            if (l->onTouchBegan(&t, nullptr)) {
                if (!l->removed) l->claimed.push_back(t.id);
                if (l->swallow) break;
            }
            continue;
        }
        if (claimedIt == l->claimed.end()) continue;
        if (phase != 1) l->claimed.erase(claimedIt);
        if (paused) continue;
        if (phase == 1 && l->onTouchMoved) l->onTouchMoved(&t, nullptr);
        if (phase == 2 && l->onTouchEnded) l->onTouchEnded(&t, nullptr);
        if (phase == 3 && l->onTouchCancelled) l->onTouchCancelled(&t, nullptr);
        if (l->swallow) break;
    }
}

void EventDispatcher::touchBegan(Touch& t) {
    if (Director::instance().isTransitioning()) return;
    deliver(t, 0);
}
void EventDispatcher::touchMoved(Touch& t) {
    if (Director::instance().isTransitioning()) return;
    deliver(t, 1);
}
void EventDispatcher::touchEnded(Touch& t) {
    if (Director::instance().isTransitioning()) {
        for (auto& [node, own] : byNode_)
            for (auto& l : own.touch) std::erase(l->claimed, t.id);
        return;
    }
    deliver(t, 2);
}
void EventDispatcher::touchCancelled(Touch& t) { deliver(t, 3); }
void EventDispatcher::dispatchTouch(int phase, Touch& t) {
    if (phase == 0)
        touchBegan(t);
    else if (phase == 1)
        touchMoved(t);
    else if (phase == 2)
        touchEnded(t);
    else
        touchCancelled(t);
}

// Keys go, like touches, only to the scene being shown or coming in: during a fade the outgoing scene's
// listeners hear nothing.
void EventDispatcher::deliverKey(KeyCode k, bool released) {
    Scene* running = Director::instance().getRunningScene();
    auto copy = keys_;
    for (auto& l : copy) {
        if (l->removed || !l->node->isRunning() || isPaused(l->node) || l->node->getScene() != running) continue;
        auto& handler = released ? l->onKeyReleased : l->onKeyPressed;
        if (handler) handler(k, nullptr);
    }
}
void EventDispatcher::keyPressed(KeyCode k) { deliverKey(k, false); }
void EventDispatcher::keyReleased(KeyCode k) { deliverKey(k, true); }

void EventDispatcher::clear() {
    byNode_.clear();
    touchCount_ = 0;
    keys_.clear();
    for (auto& l : contact_) l->removed = true;
    contact_.clear();
    paused_.clear();
    ordered_.reset();
    ++listenersVersion_;
}

}  // namespace engine
