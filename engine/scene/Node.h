// Node: the element of the scene graph. Position in the parent, anchor as a fraction of the content size,
// scale per axis, rotation in degrees (clockwise positive), tint and opacity (the node's own; no cascading),
// visibility (hides the subtree), flips, local z-order (ties in insertion order; negative z draws before
// the parent) and a tag. A node owns its children (retained), and its actions, timers and touch listeners:
// removing it with cleanup cancels them all. Removal or adding during any callback is safe.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

namespace engine {

class Action;
class JsonWriter;
class PhysicsBody;
class Scene;
struct Touch;

class Node : public Ref {
public:
    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;
    // The type name shown in scene dumps.
    virtual const char* typeName() const { return "Node"; }

    // --- geometry
    void setPosition(const Vec2& p) {
        if (p == position_) return;
        position_ = p;
        transformChanged();
    }
    void setPosition(float x, float y) { setPosition({x, y}); }
    void setPositionX(float x) { setPosition({x, position_.y}); }
    void setPositionY(float y) { setPosition({position_.x, y}); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(const Vec2& a) {
        if (a == anchor_) return;
        anchor_ = a;
        transformChanged();
    }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s) {
        if (s == contentSize_) return;
        contentSize_ = s;
        transformChanged();
    }
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) {
        if (sx == scaleX_ && sy == scaleY_) return;
        scaleX_ = sx;
        scaleY_ = sy;
        transformChanged();
    }
    void setScaleX(float s) { setScale(s, scaleY_); }
    void setScaleY(float s) { setScale(scaleX_, s); }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) {
        if (degrees == rotation_) return;
        rotation_ = degrees;
        transformChanged();
    }
    float getRotation() const { return rotation_; }

    // --- look
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t getOpacity() const { return opacity_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    // --- tree
    // Sets the z-order; among children of equal z the node now draws last (on top).
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(const std::string& n);
    const std::string& getName() const;
    void addChild(Node* child);
    void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    // Removes from the parent; with cleanup its actions, timers and listeners (and its subtree's) end.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    // Children in insertion order (drawing orders them by z). Copy it before adding or removing children
    // while walking it.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size() - childHoles_; }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    Node* getParent() const { return parent_; }
    // Starts fetching what a frame or a touch reads of this node (for walks over many nodes): its two
    // hot lines, and with `drawing` also the first fields of the subclass (which its draw() reads).
    void prefetch(bool drawing = false) const {
        __builtin_prefetch(this);
        __builtin_prefetch(&local_);
        if (drawing) __builtin_prefetch(reinterpret_cast<const char*>(this) + sizeof(Node));
    }
    // Children sorted by (z, insertion order).
    std::vector<Node*> sortedChildren() const;
    // Counts every change of the tree's shape or order anywhere (children added or removed, z changed,
    // nodes entering or leaving a running scene), so orders derived from the scene graph know when to
    // be made again.
    static std::uint64_t treeVersion();

    // --- change tracking: each count goes up whenever what it covers changes (setting a field to the
    // value it has is no change), so anyone holding an earlier value (a renderer redrawing only what
    // moved) can tell. A node's place on screen changed when its own or any ancestor's transform count did.
    // Position, anchor, content size, scale, rotation or parent.
    std::uint32_t transformVersion() const { return transformVersion_; }
    // Children added, removed or reordered.
    std::uint32_t childrenVersion() const { return childrenVersion_; }

    // --- transforms (the node-to-parent transform is kept until a transform field changes)
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // The axis-aligned box of the node's rectangle in its parent's coordinates (flips do not change it).
    Rect getBoundingBox() const;
    // The same box in world (canvas) coordinates.
    Rect getWorldBoundingBox() const;

    // --- actions (owned by the node; run while the node is in a running scene)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;

    // --- timers (bound to the node, keyed; a pending key is replaced and restarts from now)
    using TimerCallback = std::function<void(float)>;
    // Repeats every `interval` seconds (0: every frame), `repeat` extra times after the first (-1: forever),
    // first after `delay` (negative: after one interval).
    void schedule(TimerCallback cb, float interval, int repeat, float delay, const std::string& key);
    void schedule(TimerCallback cb, float interval, const std::string& key) {
        schedule(std::move(cb), interval, -1, -1, key);
    }
    void scheduleOnce(TimerCallback cb, float delay, const std::string& key) {
        schedule(std::move(cb), 0, 0, delay, key);
    }
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // The per-frame call: update(dt) every frame while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // --- physics: the node retains its body; null detaches (the body leaves the world at the next step).
    void setPhysicsBody(PhysicsBody* body);
    PhysicsBody* getPhysicsBody() const;

    // --- lifecycle
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    // Ends actions, timers and listeners of this node and its subtree.
    virtual void cleanup();
    // The scene this node is in, or null.
    Scene* getScene() const;

    // --- drawing: visit walks the subtree in drawing order; draw emits this node alone.
    virtual void visit(Renderer& r, const Affine& parentToWorld, bool parentVisible);
    virtual void draw(Renderer& r, const Affine& nodeToWorld) {}
    // Scene-graph order numbers for touch dispatch: every node in drawing order, visible or not.
    void collectDrawOrder(std::vector<Node*>& out);
    // Calls f for every node of the subtree in drawing order, visible or not; f must not change the tree.
    template <class F>
    void forEachInDrawOrder(F&& f) {
        sortChildren();
        std::size_t i = 0;
        for (; i < drawOrder_.size() && drawOrder_[i]->z_ < 0; ++i) drawOrder_[i]->forEachInDrawOrder(f);
        f(this);
        for (; i < drawOrder_.size(); ++i) drawOrder_[i]->forEachInDrawOrder(f);
    }

    // --- dump
    void dump(JsonWriter& w) const;
    // Adds the type's own fields; the picture and text fields default to null.
    virtual void dumpFields(JsonWriter& w) const;
    virtual std::string dumpPicture() const { return {}; }
    virtual const std::string* dumpText() const { return nullptr; }
    // null for non-touchable types
    virtual int dumpTouchable() const { return -1; }

    Node();

    // The layout keeps what a frame and a touch read (drawing order, transform, look, parent, flags) in the
    // node's first two cache lines (the pools start each node on a line); what tree changes read comes
    // next, and what few nodes have (a name, a physics body) lives in a block of its own.
  protected:
    int z_ = 0;  // (in the reference count's padding)

  private:
    // Children in drawing order: the first sortedCount_ in (z, arrival) order (with nulls where children
    // left), then those added or reordered since, unsorted.
    std::vector<Node*> drawOrder_;

  protected:
    // The picture the node draws, for the types that draw one (sprites, particles): what their draw()
    // reads first, here in the hot line rather than in the subclass.
    const Texture* texture_ = nullptr;
    Vec2 position_;
    Vec2 anchor_;

  private:
    // From here to the end of the hot part is one cache line: all a touch on the node reads.
    mutable Affine local_;

  protected:
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;

  private:
    std::uint32_t transformVersion_ = 0;

  protected:
    Node* parent_ = nullptr;
    Color3B color_;
    std::uint8_t opacity_ = 255;
    bool visible_ : 1 = true, running_ : 1 = false, flipX_ : 1 = false, flipY_ : 1 = false;

  private:
    mutable bool localDirty_ : 1 = true;
    // Whether the action manager, scheduler or event dispatcher may hold something for this node, so
    // removing the many nodes that have none asks none of them.
    bool hooked_ : 1 = false;

  protected:
    bool updateScheduled_ : 1 = false;
    // A byte of the same line for a subclass's own flags that frames or touches read (a button's state).
    std::uint8_t ownFlags_ = 0;
    // For subclasses that set a transform field directly.
    void transformChanged() {
        localDirty_ = true;
        ++transformVersion_;
    }

  private:
    friend class ClippingNode;  // sets its stencil's parent without making it a child
    // They mark the nodes they hold something for (hooked_).
    friend class ActionManager;
    friend class Scheduler;
    friend class EventDispatcher;
    void unhook();
    bool isChild(const Node* n) const {
        return n && n->parent_ == this && n->childSlot_ < children_.size() && children_[n->childSlot_] == n;
    }
    void detachChild(Node* child, bool cleanup);
    void compactChildren() const;
    // Puts a new or reordered child at the end of the drawing order; sortChildren puts it in place.
    void enterDrawOrder(Node* child);
    void leaveDrawOrder(Node* child);
    // Brings drawOrder_ to (z, arrival) order with no gaps: nothing to do when nothing changed, and
    // otherwise linear in the children plus sorting only those added or reordered since.
    void sortChildren() {
        if (!drawOrder_.empty() && (sortedCount_ != drawOrder_.size() || drawHoles_)) resortChildren();
    }
    void resortChildren();
    static bool drawsBefore(const Node* a, const Node* b);

    // Children in insertion order; a removed child leaves a null that is closed up later (before
    // getChildren() hands the list out, or once half the list is gaps).
    mutable std::vector<Node*> children_;
    // (Of the drawing order, read only for nodes with children.)
    std::uint32_t sortedCount_ = 0, drawHoles_ = 0;
    mutable std::uint32_t childHoles_ = 0;
    // This node's places in its parent's two lists.
    mutable std::uint32_t childSlot_ = 0;
    std::uint32_t drawSlot_ = 0;
    std::uint32_t childrenVersion_ = 0;
    unsigned long long arrival_ = 0;

  protected:
    int tag_ = -1;

  private:
    // Where those services keep this node's record (engine/scene/NodeTable.h).
    std::uint32_t actionSlot_ = UINT32_MAX, timerSlot_ = UINT32_MAX, listenerSlot_ = UINT32_MAX;
    // The name and physics body, made when first set.
    struct Cold;
    Cold* cold_ = nullptr;
    PhysicsBody*& physicsBodySlot();  // makes the block
};

// Makes a node of type T with its init(); null when init fails.
template <class T, class... Args>
T* createNode(Args&&... args) {
    T* n = new (std::nothrow) T();
    if (!n) return nullptr;
    if (!n->init(std::forward<Args>(args)...)) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

// The parked position that scenes move hidden objects to.
inline constexpr Vec2 kParked{5000000, 5000000};

}  // namespace engine
