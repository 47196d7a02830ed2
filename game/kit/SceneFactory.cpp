/*
 * Changes scenes by class name on top of the engine's scene registry, with an optional gate that
 * can postpone a change.
 */
#include "game/kit/SceneFactory.h"

#include "engine/core/Log.h"

namespace game {

namespace {
SceneGate* gate = nullptr;
}  // namespace

void setSceneGate(SceneGate* g) {
    gate = g;
}

void registerSceneClass(const std::string& name, std::function<engine::Scene*()> factory) {
    engine::SceneRegistry::instance().add(name, std::move(factory));
}

engine::Scene* makeScene(const std::string& name) {
    return engine::SceneRegistry::instance().create(name);
}

bool replaceWith(const std::string& name, float fade) {
    // True here can also mean the change is only postponed. The callback runs this whole function
    // again, so the gate is asked once more before the scene is made.
    if (gate && !gate->ready(name, [name, fade] { replaceWith(name, fade); })) return true;
    engine::Scene* scene = makeScene(name);
    if (!scene) {
        engine::logOnce("scene:" + name,
                        "scene class '" + name + "' is not there yet; staying on this screen");
        return false;
    }
    engine::Director::instance().replaceScene(scene, fade);
    return true;
}

}  // namespace game
