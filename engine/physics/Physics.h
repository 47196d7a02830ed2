// The physics contact world a scene may own (filled in over Chipmunk2D).
#pragma once

namespace engine {

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    // One step of dt seconds; contact-began calls are delivered after it.
    void step(float dt);
};

}  // namespace engine
