#include "engine/physics/Physics.h"

#include "engine/scene/Node.h"

namespace engine {

struct PhysicsWorld::Impl {};

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float edgeWidth,
                                        const Vec2& offset) {
    auto* b = new PhysicsBody();
    b->size_ = size;
    b->material_ = material;
    b->edgeWidth_ = edgeWidth;
    b->offset_ = offset;
    b->autorelease();
    return b;
}
PhysicsBody::~PhysicsBody() = default;
void PhysicsBody::attach(Node* node) {
    if (node) node->setPhysicsBody(this);
}
Node* PhysicsContact::getNodeA() const { return a_ ? a_->node_ : nullptr; }
Node* PhysicsContact::getNodeB() const { return b_ ? b_->node_ : nullptr; }

PhysicsWorld::PhysicsWorld(Scene* scene) : scene_(scene) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(float) {}

}  // namespace engine

void engine::Node::setPhysicsBody(PhysicsBody* body) {
    if (body == physicsBody_) return;
    if (body) {
        body->retain();
        if (body->node_) body->node_->setPhysicsBody(nullptr);
        body->node_ = this;
    }
    if (physicsBody_) {
        physicsBody_->node_ = nullptr;
        physicsBody_->release();
    }
    physicsBody_ = body;
}
