#include "engine/input/Events.h"

#include <algorithm>
#include <unordered_map>

#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerTouchOneByOne> l,
                                                             Node* node) {
    l->node = node;
    l->removed = false;
    touch_.push_back(std::move(l));
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerKeyboard> l, Node* node) {
    l->node = node;
    l->removed = false;
    keys_.push_back(std::move(l));
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerPhysicsContact> l,
                                                             Node* node) {
    l->node = node;
    l->removed = false;
    contact_.push_back(std::move(l));
}

void EventDispatcher::removeEventListener(const std::shared_ptr<EventListenerTouchOneByOne>& l) {
    if (!l) return;
    l->removed = true;
    std::erase(touch_, l);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    for (auto& l : touch_)
        if (l->node == node) l->removed = true;
    for (auto& l : keys_)
        if (l->node == node) l->removed = true;
    for (auto& l : contact_)
        if (l->node == node) l->removed = true;
    std::erase_if(touch_, [](auto& l) { return l->removed; });
    std::erase_if(keys_, [](auto& l) { return l->removed; });
    std::erase_if(contact_, [](auto& l) { return l->removed; });
    std::erase(paused_, node);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    if (!isPaused(node)) paused_.push_back(node);
}
void EventDispatcher::resumeEventListenersForTarget(Node* node) { std::erase(paused_, node); }
bool EventDispatcher::isPaused(const Node* node) const {
    return std::find(paused_.begin(), paused_.end(), node) != paused_.end();
}

std::vector<std::shared_ptr<EventListenerTouchOneByOne>> EventDispatcher::ordered() {
    std::vector<Node*> order;
    if (Scene* s = Director::instance().getRunningScene()) s->collectDrawOrder(order);
    std::unordered_map<const Node*, int> index;
    for (int i = 0; i < static_cast<int>(order.size()); ++i) index[order[i]] = i;
    struct Item {
        int idx;
        int reg;
        std::shared_ptr<EventListenerTouchOneByOne> l;
    };
    std::vector<Item> items;
    for (int r = 0; r < static_cast<int>(touch_.size()); ++r) {
        auto it = index.find(touch_[r]->node);
        if (it == index.end() || !touch_[r]->node->isRunning()) continue;
        items.push_back({it->second, r, touch_[r]});
    }
    // Top-most node first; for one node, the listener registered last first.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.idx != b.idx ? a.idx > b.idx : a.reg > b.reg;
    });
    std::vector<std::shared_ptr<EventListenerTouchOneByOne>> out;
    for (auto& i : items) out.push_back(i.l);
    return out;
}

void EventDispatcher::deliver(Touch& t, int phase) {
    auto listeners = ordered();
    for (auto& l : listeners) {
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
        for (auto& l : touch_) std::erase(l->claimed, t.id);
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
    touch_.clear();
    keys_.clear();
    for (auto& l : contact_) l->removed = true;
    contact_.clear();
    paused_.clear();
}

}  // namespace engine
