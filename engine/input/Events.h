// Touch and key events. Touch listeners are one-by-one and ordered by the scene graph: the listener of the
// node drawn on top is asked first. A listener that claims a touch (began returns true) gets its moves and
// its end; a swallowing claimer stops the touch from reaching lower listeners. Pausing a node's listeners
// (not its children's) drops every event for them until resumed. No touch is dispatched while a scene
// transition runs.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Pool.h"
#include "engine/scene/NodeTable.h"

namespace engine {

class Node;
class EventListenerPhysicsContact;

struct Touch {
    int id = 0;
    Vec2 location;       // canvas coordinates
    Vec2 previous;       // canvas coordinates of the previous event of this touch
    Vec2 start;          // canvas coordinates where it began
    Vec2 locationInView; // window pixels, origin top-left, y down
    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previous; }
    Vec2 getStartLocation() const { return start; }
    Vec2 getLocationInView() const { return locationInView; }
    Vec2 getDelta() const { return location - previous; }
};

struct Event {};

enum class KeyCode { Back, Other };

class EventListenerTouchOneByOne {
public:
    static std::shared_ptr<EventListenerTouchOneByOne> create() {
        return std::allocate_shared<EventListenerTouchOneByOne>(PoolAllocator<EventListenerTouchOneByOne>());
    }
    // (What a touch asks of every listener comes first: one cache line with the pooled block's counts.)
    // Filled in by the dispatcher.
    Node* node = nullptr;
    bool swallow = false;
    bool removed = false;
    bool paused = false;     // its node's listeners are paused

  private:
    bool hasClaims_ = false;  // claimed_ is not empty (kept here, in the first line: see holds())

  public:
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool s) { swallow = s; }

    // The touches this listener took (by id). Whether it holds any is kept in the first cache line, so
    // most listeners answer a touch they never took without reading the list.
    bool holds(int id) const {
        return hasClaims_ && std::find(claimed_.begin(), claimed_.end(), id) != claimed_.end();
    }
    void claim(int id) {
        claimed_.push_back(id);
        hasClaims_ = true;
    }
    // Lets go of touch `id`; false when it did not hold it.
    bool release(int id) {
        if (!hasClaims_) return false;
        auto it = std::find(claimed_.begin(), claimed_.end(), id);
        if (it == claimed_.end()) return false;
        claimed_.erase(it);
        hasClaims_ = !claimed_.empty();
        return true;
    }

  private:
    std::vector<int> claimed_;
};

class EventListenerKeyboard {
public:
    static std::shared_ptr<EventListenerKeyboard> create() {
        return std::allocate_shared<EventListenerKeyboard>(PoolAllocator<EventListenerKeyboard>());
    }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
    Node* node = nullptr;
    bool removed = false;
};

class EventDispatcher {
public:
    void addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerTouchOneByOne> l, Node* node);
    void addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerKeyboard> l, Node* node);
    // Physics contact listeners (engine/physics/Physics.h); the physics world asks for them after its step.
    void addEventListenerWithSceneGraphPriority(std::shared_ptr<EventListenerPhysicsContact> l, Node* node);
    const std::vector<std::shared_ptr<EventListenerPhysicsContact>>& contactListeners() const { return contact_; }
    void removeEventListener(const std::shared_ptr<EventListenerTouchOneByOne>& l);
    void removeEventListenersForTarget(Node* node);
    // Only this node's listeners, not its children's.
    void pauseEventListenersForTarget(Node* node);
    void resumeEventListenersForTarget(Node* node);
    bool isPaused(const Node* node) const;
    // For removals: starts fetching the node's record, then (a second call) its listeners.
    void prefetch(const Node* node) const;
    void prefetchItems(const Node* node) const;

    void touchBegan(Touch& t);
    void touchMoved(Touch& t);
    void touchEnded(Touch& t);
    void touchCancelled(Touch& t);
    // The event of `phase`: 0 began, 1 moved, 2 ended, 3 cancelled.
    void dispatchTouch(int phase, Touch& t);
    void keyPressed(KeyCode k);
    void keyReleased(KeyCode k);
    void clear();
    std::size_t touchListenerCount() const { return touchCount_; }

  private:
    using TouchList = std::vector<std::shared_ptr<EventListenerTouchOneByOne>>;
    // The touch listeners of the running scene, top first; made again only when the scene graph or the
    // listeners changed, and never changed once handed out (a delivery walks its own copy).
    std::shared_ptr<const TouchList> ordered();
    void deliver(Touch& t, int phase);
    void deliverKey(KeyCode k, bool released);
    // Each node's listeners: touch ones in the order registered, how many key and contact ones, and
    // whether they are paused.
    struct NodeListeners {
        Node* node = nullptr;
        std::vector<std::shared_ptr<EventListenerTouchOneByOne>,
                    PoolAllocator<std::shared_ptr<EventListenerTouchOneByOne>>>
            touch;
        int keys = 0, contacts = 0;
        bool paused = false;
    };
    NodeListeners* listenersOf(const Node* node);
    NodeListeners& addListenersOf(Node* node);
    void dropIfEmpty(NodeListeners& own);
    NodeTable<NodeListeners> byNode_;
    std::size_t touchCount_ = 0;
    std::vector<std::shared_ptr<EventListenerKeyboard>> keys_;
    std::vector<std::shared_ptr<EventListenerPhysicsContact>> contact_;
    // Dropped whenever a listener comes or goes, so removed ones are let go after the touch being
    // delivered (which holds its own reference).
    std::shared_ptr<const TouchList> ordered_;
    std::uint64_t orderedTree_ = 0;
    const Node* orderedScene_ = nullptr;
};

}  // namespace engine
