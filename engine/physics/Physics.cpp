#include "engine/physics/Physics.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/input/Events.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

unsigned long long gBodySerial = 0;

// The library's debug build prints a banner on standard output for every new space; the game's output (and
// the simulator's JSON) stays clean by sending standard output to /dev/null around the call.
cpSpace* newQuietSpace() {
    std::fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int devnull = open("/dev/null", O_WRONLY);
    if (saved >= 0 && devnull >= 0) dup2(devnull, STDOUT_FILENO);
    cpSpace* space = cpSpaceNew();
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    if (devnull >= 0) close(devnull);
    return space;
}

bool finite(const Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

struct PhysicsWorld::Impl {
    cpSpace* space = nullptr;
    // Shape pairs touching, per body pair (lower serial first).
    std::map<std::pair<PhysicsBody*, PhysicsBody*>, int> touching;
    std::vector<std::pair<PhysicsBody*, PhysicsBody*>> began;  // pairs that started to touch this step
    std::map<PhysicsBody*, unsigned long long> serial;

    std::pair<PhysicsBody*, PhysicsBody*> key(PhysicsBody* a, PhysicsBody* b) {
        return serial[a] < serial[b] ? std::make_pair(a, b) : std::make_pair(b, a);
    }
    static cpBool onBegin(cpArbiter* arb, cpSpace*, cpDataPointer data) {
        auto* impl = static_cast<Impl*>(data);
        CP_ARBITER_GET_SHAPES(arb, sa, sb);
        auto* a = static_cast<PhysicsBody*>(cpShapeGetUserData(sa));
        auto* b = static_cast<PhysicsBody*>(cpShapeGetUserData(sb));
        if (a && b && a != b) {
            auto k = impl->key(a, b);
            if (impl->touching[k]++ == 0) impl->began.push_back(k);
        }
        // Bodies follow their nodes: the world reports contacts and never pushes.
        return cpFalse;
    }
    static void onSeparate(cpArbiter* arb, cpSpace*, cpDataPointer data) {
        auto* impl = static_cast<Impl*>(data);
        CP_ARBITER_GET_SHAPES(arb, sa, sb);
        auto* a = static_cast<PhysicsBody*>(cpShapeGetUserData(sa));
        auto* b = static_cast<PhysicsBody*>(cpShapeGetUserData(sb));
        if (!a || !b || a == b) return;
        auto it = impl->touching.find(impl->key(a, b));
        if (it != impl->touching.end() && --it->second <= 0) impl->touching.erase(it);
    }
};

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

// A node retains its body and the world retains the bodies in its space, so a body is freed only when
// neither holds it.
PhysicsBody::~PhysicsBody() = default;

void PhysicsBody::attach(Node* node) {
    if (node) node->setPhysicsBody(this);
}

Node* PhysicsContact::getNodeA() const {
    return a_ ? a_->node_ : nullptr;
}
Node* PhysicsContact::getNodeB() const {
    return b_ ? b_->node_ : nullptr;
}

PhysicsWorld::PhysicsWorld(Scene* scene) : scene_(scene), impl_(std::make_unique<Impl>()) {
    impl_->space = newQuietSpace();
    cpCollisionHandler* h = cpSpaceAddDefaultCollisionHandler(impl_->space);
    h->beginFunc = &Impl::onBegin;
    h->separateFunc = &Impl::onSeparate;
    h->userData = impl_.get();
}

PhysicsWorld::~PhysicsWorld() {
    auto copy = bodies_;
    for (PhysicsBody* b : copy) removeBody(b);
    cpSpaceFree(impl_->space);
}

void PhysicsWorld::addBody(PhysicsBody* b) {
    if (b->world_) b->world_->removeBody(b);
    b->retain();
    b->world_ = this;
    bodies_.push_back(b);
    impl_->serial[b] = ++gBodySerial;
    float w = std::max(0.0f, b->size_.width), h = std::max(0.0f, b->size_.height);
    float edge = std::max(0.0f, b->edgeWidth_);
    // The library wants a positive mass and moment even for an empty box.
    cpFloat mass =
        std::max(1e-3, static_cast<cpFloat>(b->material_.density) * 2 * (w + h) * std::max(edge, 1.0f));
    if (!std::isfinite(mass)) mass = 1;
    cpFloat moment = std::max(1e-3, cpMomentForBox(mass, w, h));
    if (!std::isfinite(moment)) moment = 1;
    cpBody* body = cpSpaceAddBody(impl_->space, cpBodyNew(mass, moment));
    b->cpBody_ = body;
    for (auto& s : b->cpShapes_) {
        cpShape* shape =
            cpSpaceAddShape(impl_->space, cpSegmentShapeNew(body, cpv(0, 0), cpv(0, 0), edge / 2));
        cpShapeSetElasticity(shape, b->material_.restitution);
        cpShapeSetFriction(shape, b->material_.friction);
        cpShapeSetUserData(shape, b);
        s = shape;
    }
}

void PhysicsWorld::removeBody(PhysicsBody* b) {
    auto it = std::find(bodies_.begin(), bodies_.end(), b);
    if (it == bodies_.end()) return;
    bodies_.erase(it);
    for (auto& s : b->cpShapes_) {
        if (!s) continue;
        cpSpaceRemoveShape(impl_->space, static_cast<cpShape*>(s));
        cpShapeFree(static_cast<cpShape*>(s));
        s = nullptr;
    }
    if (b->cpBody_) {
        cpSpaceRemoveBody(impl_->space, static_cast<cpBody*>(b->cpBody_));
        cpBodyFree(static_cast<cpBody*>(b->cpBody_));
        b->cpBody_ = nullptr;
    }
    std::erase_if(impl_->touching, [b](auto& e) { return e.first.first == b || e.first.second == b; });
    std::erase_if(impl_->began, [b](auto& e) { return e.first == b || e.second == b; });
    impl_->serial.erase(b);
    b->world_ = nullptr;
    b->release();
}

void PhysicsWorld::syncBody(PhysicsBody* b) {
    Node* n = b->node_;
    Affine m = n->getNodeToWorldTransform();
    const Size& cs = n->getContentSize();
    Vec2 c{cs.width / 2 + b->offset_.x, cs.height / 2 + b->offset_.y};
    float hw = b->size_.width / 2, hh = b->size_.height / 2;
    std::array<Vec2, 4> p = {m.apply({c.x - hw, c.y - hh}), m.apply({c.x + hw, c.y - hh}),
                             m.apply({c.x + hw, c.y + hh}), m.apply({c.x - hw, c.y + hh})};
    for (const Vec2& v : p)
        if (!finite(v)) return;  // a degenerate transform keeps the last good box
    b->corners_ = p;
    for (int i = 0; i < 4; ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % 4];
        cpSegmentShapeSetEndpoints(static_cast<cpShape*>(b->cpShapes_[i]), cpv(u.x, u.y), cpv(v.x, v.y));
    }
    // The body itself stays at the origin; its edges carry the node's transform.
    auto* body = static_cast<cpBody*>(b->cpBody_);
    cpBodySetPosition(body, cpvzero);
    cpBodySetAngle(body, 0);
    cpBodySetVelocity(body, cpvzero);
    cpBodySetAngularVelocity(body, 0);
}

namespace {
void collectBodies(Node* n, std::vector<PhysicsBody*>& out) {
    if (PhysicsBody* b = n->getPhysicsBody()) out.push_back(b);
    for (Node* c : n->getChildren()) collectBodies(c, out);
}
}  // namespace

void PhysicsWorld::step(float dt) {
    // 1. The world holds exactly the bodies of the nodes now in the scene.
    std::vector<PhysicsBody*> present;
    if (scene_) collectBodies(scene_, present);
    auto copy = bodies_;
    for (PhysicsBody* b : copy)
        if (b->node_ == nullptr || std::find(present.begin(), present.end(), b) == present.end())
            removeBody(b);
    for (PhysicsBody* b : present)
        if (b->world_ != this) addBody(b);
    for (PhysicsBody* b : bodies_) syncBody(b);

    // 2. The step finds the edges that touch.
    impl_->began.clear();
    cpSpaceSetGravity(impl_->space, cpv(gravity_.x, gravity_.y));
    cpSpaceStep(impl_->space, dt > 0 ? dt : 1e-6);

    // 3. One call per body pair that started to touch, in the order the bodies joined the world.
    auto began = impl_->began;
    impl_->began.clear();
    if (began.empty()) return;
    std::sort(began.begin(), began.end(), [this](auto& x, auto& y) {
        auto sx = std::make_pair(impl_->serial[x.first], impl_->serial[x.second]);
        auto sy = std::make_pair(impl_->serial[y.first], impl_->serial[y.second]);
        return sx < sy;
    });
    // Keep the pairs' bodies alive through the calls, whatever the calls remove.
    for (auto& [a, b] : began) {
        a->retain();
        b->retain();
    }
    auto& dispatcher = Director::instance().getEventDispatcher();
    for (auto& [a, b] : began) {
        bool tested = (a->category_ & b->contactTest_) != 0 || (b->category_ & a->contactTest_) != 0;
        if (!tested) continue;
        auto listeners = dispatcher.contactListeners();
        for (auto& l : listeners) {
            // A node removed by an earlier call of this batch is no longer in the scene: its contact is
            // dropped.
            if (!a->node_ || !b->node_ || a->node_->getScene() != scene_ || b->node_->getScene() != scene_)
                break;
            if (l->removed || !l->onContactBegin || !l->node || !l->node->isRunning() ||
                l->node->getScene() != scene_ || dispatcher.isPaused(l->node))
                continue;
            PhysicsContact contact;
            contact.a_ = a;
            contact.b_ = b;
            l->onContactBegin(contact);
        }
    }
    for (auto& [a, b] : began) {
        a->release();
        b->release();
    }
}

}  // namespace engine

void engine::Node::setPhysicsBody(PhysicsBody* body) {
    PhysicsBody* current = getPhysicsBody();
    if (body == current) return;
    if (body) {
        body->retain();
        if (body->node_) body->node_->setPhysicsBody(nullptr);
        body->node_ = this;
    }
    if (current) {
        current->node_ = nullptr;
        current->release();
    }
    physicsBodySlot() = body;
}
