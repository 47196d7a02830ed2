// Scene: the root of what is on screen; Layer: a full-window node that usually carries a scene's touch
// listener. A scene may own a physics contact world.
#pragma once
#include <memory>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class PhysicsWorld;

class Scene : public Node {
public:
    static Scene* create();
    // A scene with a physics contact world.
    static Scene* createWithPhysics();
    bool init() override;
    ~Scene() override;
    const char* typeName() const override { return "Scene"; }
    // The class name of the screen, shown by the simulator's dump and used by its goto.
    void setSceneClass(const std::string& n) { sceneClass_ = n; }
    const std::string& sceneClass() const { return sceneClass_; }
    PhysicsWorld* getPhysicsWorld() const { return physics_.get(); }
    void initPhysics();

private:
    std::string sceneClass_ = "Scene";
    std::unique_ptr<PhysicsWorld> physics_;
};

class Layer : public Node {
public:
    static Layer* create() { return createNode<Layer>(); }
    bool init() override;
    const char* typeName() const override { return "Layer"; }
};

}  // namespace engine
