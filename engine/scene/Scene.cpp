/*
 * Gives scenes and layers the canvas size with a bottom-left anchor, and a scene its physics world
 * on request.
 */
#include "engine/scene/Scene.h"

#include "engine/physics/Physics.h"
#include "engine/scene/Director.h"

namespace engine {

Scene* Scene::create() { return createNode<Scene>(); }

Scene* Scene::createWithPhysics() {
    Scene* s = create();
    if (s) s->initPhysics();
    return s;
}

// Defined where PhysicsWorld is complete, as destroying the unique_ptr requires.
Scene::~Scene() = default;

bool Scene::init() {
    setAnchorPoint({0, 0});
    setContentSize(Director::instance().getWinSize());
    return true;
}

void Scene::initPhysics() {
    // A repeated call keeps the existing world.
    if (!physics_) physics_ = std::make_unique<PhysicsWorld>(this);
}

bool Layer::init() {
    setAnchorPoint({0, 0});
    setContentSize(Director::instance().getWinSize());
    return true;
}

}  // namespace engine
