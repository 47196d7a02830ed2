/*
 * Registers listeners on nodes and carries touches and keys to them. Touch listeners live in a
 * record per node, while key and contact listeners sit in flat lists that the record only counts.
 * A touch walks a cached top-most-first list, which ordered() rebuilds when the tree, the running
 * scene or the touch listeners change. Deliveries hold shared pointers to their listeners, so
 * handlers may add or remove some midway; the removed flag makes the walk pass over those taken
 * out.
 */
#include "engine/input/Events.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

EventDispatcher::NodeListeners* EventDispatcher::listenersOf(const Node* node) {
    return node ? byNode_.find(node, node->listenerSlot_) : nullptr;
}

EventDispatcher::NodeListeners& EventDispatcher::addListenersOf(Node* node) {
    node->hooked_ = true;
    return byNode_.add(node, node->listenerSlot_);
}

// A paused record stays even with no listeners, because a touch listener added later copies its
// paused flag from there.
void EventDispatcher::dropIfEmpty(NodeListeners& own) {
    if (own.touch.empty() && !own.keys && !own.contacts && !own.paused) byNode_.drop(own.node->listenerSlot_);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerTouchOneByOne> l,
                                                             Node* node) {
    l->node = node;
    // Clearing the flag lets a listener that was removed earlier be registered again. With a null
    // node it is reset but joins no list.
    l->removed = false;
    l->paused = false;
    if (!node) return;
    NodeListeners& own = addListenersOf(node);
    l->paused = own.paused;
    own.touch.push_back(std::move(l));
    ++touchCount_;
    // Adding a listener need not change the node tree, so the version check in ordered() could
    // miss it; the cache is dropped by hand.
    ordered_.reset();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerKeyboard> l, Node* node) {
    l->node = node;
    l->removed = false;
    if (!node) return;
    // The count tells removeEventListenersForTarget() whether keys_ needs scanning at all.
    ++addListenersOf(node).keys;
    keys_.push_back(std::move(l));
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerPhysicsContact> l,
                                                             Node* node) {
    l->node = node;
    l->removed = false;
    if (!node) return;
    ++addListenersOf(node).contacts;
    contact_.push_back(std::move(l));
}

namespace {

// A removed listener forgets its node: a delivery under way still holds the listener, and the node may be
// freed before that delivery reaches it.
template <class Listener>
void forget(Listener& l) {
    l.removed = true;
    l.node = nullptr;
}

}  // namespace

void EventDispatcher::removeEventListener(const std::shared_ptr<EventListenerTouchOneByOne>& l) {
    if (!l) return;
    // Must come before forget(), which clears the node needed for this lookup.
    NodeListeners* own = listenersOf(l->node);
    forget(*l);
    if (!own) return;
    touchCount_ -= std::erase(own->touch, l);
    ordered_.reset();
    dropIfEmpty(*own);
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    NodeListeners* own = listenersOf(node);
    if (!own) return;
    for (auto& l : own->touch) forget(*l);
    touchCount_ -= own->touch.size();
    ordered_.reset();
    // Marks as well as matches, so a key delivery working on its own copy of the list also skips
    // these listeners.
    auto mine = [node](auto& l) {
        if (l->node != node) return false;
        forget(*l);
        return true;
    };
    if (own->keys) std::erase_if(keys_, mine);
    if (own->contacts) std::erase_if(contact_, mine);
    // The paused flag goes with the record: a touch listener added to this node afterwards starts
    // unpaused.
    byNode_.drop(node->listenerSlot_);
}

void EventDispatcher::pauseEventListenersForTarget(Node* node) {
    if (!node) return;
    // Creates the record if there is none, so a node can be paused before it has listeners.
    NodeListeners& own = addListenersOf(node);
    own.paused = true;
    for (auto& l : own.touch) l->paused = true;
}
void EventDispatcher::resumeEventListenersForTarget(Node* node) {
    if (NodeListeners* own = listenersOf(node)) {
        own->paused = false;
        for (auto& l : own->touch) l->paused = false;
        dropIfEmpty(*own);
    }
}
bool EventDispatcher::isPaused(const Node* node) const {
    const NodeListeners* own = node ? byNode_.find(node, node->listenerSlot_) : nullptr;
    return own && own->paused;
}

void EventDispatcher::prefetch(const Node* node) const { byNode_.prefetch(node->listenerSlot_); }

void EventDispatcher::prefetchItems(const Node* node) const {
    if (const NodeListeners* own = byNode_.find(node, node->listenerSlot_))
        for (auto& l : own->touch) __builtin_prefetch(l.get());
}

// The result is shared: a handler that resets the cache cannot free the list deliver() is walking.
// With node A drawn before B and listeners a1, a2 on A and b1 on B, the walk collects a1, a2, b1
// and the reversal gives b1, a2, a1.
std::shared_ptr<const EventDispatcher::TouchList> EventDispatcher::ordered() {
    Scene* scene = Director::instance().getRunningScene();
    if (ordered_ && orderedTree_ == Node::treeVersion() && orderedScene_ == scene) return ordered_;
    auto out = std::make_shared<TouchList>();
    out->reserve(touchCount_);
    if (scene && touchCount_)
        scene->forEachInDrawOrder([&](Node* n) {
            NodeListeners* own = listenersOf(n);
            if (!own || own->touch.empty() || !n->isRunning()) return;
            out->insert(out->end(), own->touch.begin(), own->touch.end());
        });
    // Top-most node first; for one node, the listener registered last first.
    std::reverse(out->begin(), out->end());
    ordered_ = std::move(out);
    orderedTree_ = Node::treeVersion();
    orderedScene_ = scene;
    return ordered_;
}

// Phases are 0 began, 1 moved, 2 ended and 3 cancelled. A listener whose began handler returns
// true claims the touch id, and the later phases reach claimants only.
void EventDispatcher::deliver(Touch& t, int phase) {
    auto listeners = ordered();
    const TouchList& all = *listeners;
    // A listener's own paused and claim flags answer most listeners without reading anything else.
    for (std::size_t i = 0; i < all.size(); ++i) {
        // With many listeners most are far from the cache: fetch the ones a few steps ahead, and (when a
        // touch begins) their nodes.
        if (i + 16 < all.size()) __builtin_prefetch(all[i + 16].get());
        // (A removed listener has no node: its node may be gone.)
        if (phase == 0 && i + 8 < all.size() && all[i + 8]->node) all[i + 8]->node->prefetch();
        const auto& l = all[i];
        if (l->removed) continue;
        if (phase == 0) {
            // Lets go of any claim still held under this id, so an old touch cannot pass for the
            // new one.
            l->release(t.id);
            if (l->paused || !l->onTouchBegan) continue;
            if (l->onTouchBegan(&t, nullptr)) {
                // The handler may have removed its own listener, which must not claim then.
                // Swallowing still ends the walk.
                if (!l->removed) l->claim(t.id);
                if (l->swallow) break;
            }
            continue;
        }
        // A move only checks the claim; an end or cancel gives it up. This runs before the paused
        // test, so a listener paused when the touch ends loses its claim without its handler being
        // called.
        if (!(phase == 1 ? l->holds(t.id) : l->release(t.id))) continue;
        if (l->paused) continue;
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
        // No handler runs during a transition, but the touch is over, so its claims are dropped in
        // every node's record, whichever scene the node is in.
        byNode_.forEach([&t](NodeListeners& own) {
            for (auto& l : own.touch) l->release(t.id);
        });
        return;
    }
    deliver(t, 2);
}
// Unlike the other phases, a cancel is delivered during a transition too.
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
    // Handlers may change keys_ while it is walked, hence the copy. A listener added by a handler
    // first hears the next key.
    auto copy = keys_;
    for (auto& l : copy) {
        // The removed test must come first, since a removed listener's node is null. Keys have no
        // swallowing: each listener that passes these tests hears the key.
        if (l->removed || !l->node->isRunning() || isPaused(l->node) || l->node->getScene() != running) continue;
        auto& handler = released ? l->onKeyReleased : l->onKeyPressed;
        if (handler) handler(k, nullptr);
    }
}
void EventDispatcher::keyPressed(KeyCode k) { deliverKey(k, false); }
void EventDispatcher::keyReleased(KeyCode k) { deliverKey(k, true); }

void EventDispatcher::clear() {
    // Listeners are marked before the records go, so a delivery still holding them calls no more
    // handlers.
    byNode_.forEach([](NodeListeners& own) {
        for (auto& l : own.touch) forget(*l);
    });
    byNode_.clear();
    touchCount_ = 0;
    for (auto& l : keys_) forget(*l);
    keys_.clear();
    for (auto& l : contact_) forget(*l);
    contact_.clear();
    ordered_.reset();
}

}  // namespace engine
