#include "game/app/AppDelegate.h"

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace game {

void AppDelegate::initSurfaceAttributes(engine::SurfaceAttributes& attrs) { attrs = engine::SurfaceAttributes{}; }

bool AppDelegate::applicationDidFinishLaunching() {
    auto& d = engine::Director::instance();
    d.setAnimationInterval(1.0 / 60);
    if (d.getView()) d.getView()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::ExactFit);
    registerScenes();
    engine::Scene* s = engine::Scene::create();
    s->setSceneClass("Placeholder");
    auto* l = engine::Label::createWithTTF("Stitch Loft", "ARLRDBD.ttf", 60);
    l->setPosition(384, 512);
    s->addChild(l);
    d.runWithScene(s);
    return true;
}

void AppDelegate::applicationDidEnterBackground() { engine::Director::instance().stopAnimation(); }
void AppDelegate::applicationWillEnterForeground() { engine::Director::instance().startAnimation(); }

void registerScenes() {}

}  // namespace game
