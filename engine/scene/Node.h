// Node: the element of the scene graph. Position in the parent, anchor as a fraction of the content size,
// scale per axis, rotation in degrees (clockwise positive), tint and opacity (the node's own; no cascading),
// visibility (hides the subtree), flips, local z-order (ties in insertion order; negative z draws before
// the parent) and a tag. A node owns its children (retained), and its actions, timers and touch listeners:
// removing it with cleanup cancels them all. Removal or adding during any callback is safe.
#pragma once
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
    void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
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
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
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
    // Children in insertion order (drawing sorts them by z).
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    Node* getParent() const { return parent_; }
    // Children sorted by (z, insertion order).
    std::vector<Node*> sortedChildren() const;

    // --- transforms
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
    PhysicsBody* getPhysicsBody() const { return physicsBody_; }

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

    // --- dump
    void dump(JsonWriter& w) const;
    // Adds the type's own fields; the picture and text fields default to null.
    virtual void dumpFields(JsonWriter& w) const;
    virtual std::string dumpPicture() const { return {}; }
    virtual const std::string* dumpText() const { return nullptr; }
    // null for non-touchable types
    virtual int dumpTouchable() const { return -1; }

    Node();

protected:

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
    Color3B color_;
    std::uint8_t opacity_ = 255;
    bool visible_ = true, flipX_ = false, flipY_ = false;
    int z_ = 0, tag_ = -1;
    unsigned long long arrival_ = 0;
    std::string name_;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool running_ = false;
    bool updateScheduled_ = false;

private:
    friend class ClippingNode;  // sets its stencil's parent without making it a child
    void detachChild(Node* child, bool cleanup);
    PhysicsBody* physicsBody_ = nullptr;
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
