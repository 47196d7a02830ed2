// The physics contact world a scene may own, over Chipmunk2D (only engine/physics sees that library).
//
// Bodies are edge boxes (a hollow rectangle of four edges) attached to nodes. Every step a body takes its
// node's world transform (position, rotation, scale, and those of every ancestor); the world then finds the
// edges that touch. A pair of bodies that starts to touch gives exactly one contact-began call, delivered
// after the step to the contact listeners whose node is in the scene; removing either node inside the call
// is safe. The nodes stay where their actions and touches put them: bodies follow nodes, never the reverse,
// so bodies never push one another.
//
// Masks: a pair is tested for contacts when (a.category & b.contactTest) or (b.category & a.contactTest) is
// non-zero; collision masks are kept and shown but, as nodes are never moved by the world, change nothing.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;
class Scene;
class PhysicsWorld;

struct PhysicsMaterial {
    float density = 0.1f, restitution = 0.5f, friction = 0.5f;
};

class PhysicsBody : public Ref {
  public:
    // An edge box of `size` centred on the node's centre plus `offset` (node space), edges `edgeWidth` wide.
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = {},
                                      float edgeWidth = 1, const Vec2& offset = {});
    ~PhysicsBody() override;

    const Size& getSize() const { return size_; }
    const Vec2& getOffset() const { return offset_; }
    float getEdgeWidth() const { return edgeWidth_; }
    const PhysicsMaterial& getMaterial() const { return material_; }
    void setDynamic(bool on) { dynamic_ = on; }
    bool isDynamic() const { return dynamic_; }
    void setCategoryBitmask(int m) { category_ = m; }
    int getCategoryBitmask() const { return category_; }
    void setCollisionBitmask(int m) { collision_ = m; }
    int getCollisionBitmask() const { return collision_; }
    void setContactTestBitmask(int m) { contactTest_ = m; }
    int getContactTestBitmask() const { return contactTest_; }

    // Attaches to the node (replacing any body it had); same as node->setPhysicsBody(this).
    void attach(Node* node);
    // The node it is attached to, or null.
    Node* getNode() const { return node_; }
    // The box's corners in canvas coordinates as of the last step (bottom-left, bottom-right, top-right,
    // top-left); all zero before the first.
    const std::array<Vec2, 4>& worldCorners() const { return corners_; }

  private:
    friend class Node;
    friend class PhysicsWorld;
    friend class PhysicsContact;
    PhysicsBody() = default;
    Size size_;
    Vec2 offset_;
    float edgeWidth_ = 1;
    PhysicsMaterial material_;
    bool dynamic_ = true;
    int category_ = -1, collision_ = -1, contactTest_ = 0;
    Node* node_ = nullptr;
    std::array<Vec2, 4> corners_{};
    PhysicsWorld* world_ = nullptr;  // the world whose space holds it
    void* cpBody_ = nullptr;
    std::array<void*, 4> cpShapes_{};
};

class PhysicsContact {
  public:
    PhysicsBody* getBodyA() const { return a_; }
    PhysicsBody* getBodyB() const { return b_; }
    // The bodies' nodes; null once a node is gone.
    Node* getNodeA() const;
    Node* getNodeB() const;

  private:
    friend class PhysicsWorld;
    PhysicsBody* a_ = nullptr;
    PhysicsBody* b_ = nullptr;
};

// Registered with EventDispatcher::addEventListenerWithSceneGraphPriority(listener, node); called for the
// contacts of the world of the node's scene while the node is running and its listeners are not paused.
class EventListenerPhysicsContact {
  public:
    static std::shared_ptr<EventListenerPhysicsContact> create() {
        return std::make_shared<EventListenerPhysicsContact>();
    }
    // Answer true to go on (the answer changes nothing else: bodies never push).
    std::function<bool(PhysicsContact&)> onContactBegin;
    Node* node = nullptr;
    bool removed = false;
};

class PhysicsWorld {
  public:
    static constexpr int DEBUGDRAW_NONE = 0;
    static constexpr int DEBUGDRAW_ALL = 0xffff;
    explicit PhysicsWorld(Scene* scene = nullptr);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    void setDebugDrawMask(int m) { debugMask_ = m; }
    int getDebugDrawMask() const { return debugMask_; }
    // One step of dt seconds: bodies take their nodes' transforms, touching pairs are found, then the
    // contact-began calls of the pairs that started to touch are delivered.
    void step(float dt);
    // Bodies in the world (those whose node is in the scene) as of the last step.
    std::size_t bodyCount() const { return bodies_.size(); }
    Scene* getScene() const { return scene_; }

  private:
    struct Impl;
    void addBody(PhysicsBody* b);
    void removeBody(PhysicsBody* b);
    void syncBody(PhysicsBody* b);
    Scene* scene_ = nullptr;
    Vec2 gravity_{0, -98};
    int debugMask_ = DEBUGDRAW_NONE;
    std::vector<PhysicsBody*> bodies_;  // retained
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
