// Scene classes by name. Every scene class registers its scene factory under its class name (the simulator's
// goto uses the same list), and scenes hand over to each other by name, so a scene can lead to one that is
// written later: until that class exists makeScene returns null and the caller stays where it is.
#pragma once
#include <functional>
#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace game {

// Registers a scene factory under a class name (also with engine::SceneRegistry).
void registerSceneClass(const std::string& name, std::function<engine::Scene*()> factory);
// A new scene of that class, or null when the class is unknown (or could not be built).
engine::Scene* makeScene(const std::string& name);
// Replaces the running scene with a new scene of that class through a fade of `fade` seconds. Returns false
// (and logs once) when the class is unknown; the running scene stays. Where a scene gate holds the class
// (its files are still coming), the replacement waits for them and is made once they are there.
bool replaceWith(const std::string& name, float fade);

// What a program whose files come after the start (a web page downloading them) puts between a scene and
// the next: whether a scene class's files are all there.
class SceneGate {
  public:
    virtual ~SceneGate() = default;
    // True when the files of `sceneClass` are there. Otherwise false, and `then` is run once they are (on
    // the main thread, from a later frame); a newer wait replaces an older one.
    virtual bool ready(const std::string& sceneClass, std::function<void()> then) = 0;
};
// The gate scene changes go through (null: none, every file is there from the start).
void setSceneGate(SceneGate* gate);

// The scene factory of a layer-derived scene class T: a new scene with class name `name` whose only child is
// a new T (T::create(), the instance factory). Null when T cannot be built.
template <class T>
engine::Scene* makeLayerScene(const char* name) {
    T* layer = T::create();
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->setSceneClass(name);
    scene->addChild(layer);
    return scene;
}

// Instance factory for a node class T: allocates without throwing, runs init(), hands it to reference
// counting; null when allocation or init() fails. Use as `static Dress_Size* create() { return
// game::createInstance<Dress_Size>(); }`.
template <class T>
T* createInstance() {
    return engine::createNode<T>();
}

namespace detail {
struct SceneRegistrar {
    SceneRegistrar(const char* name, engine::Scene* (*factory)()) { registerSceneClass(name, factory); }
};
}  // namespace detail

}  // namespace game

// Registers scene class CLS (its static `scene()` factory) under its own name when the program starts.
// Put it once in the class's .cpp, at file scope.
#define STITCHLOFT_REGISTER_SCENE(CLS) \
    static const ::game::detail::SceneRegistrar stitchloftSceneRegistrar_##CLS(#CLS, &CLS::scene)
