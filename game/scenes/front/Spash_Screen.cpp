/*
 * Shows the splash picture and hands over to the title without waiting for the unpacking it
 * requests. PLAY_START makes the request and the first change of scene; unzipFinished makes a
 * second one later, once the new files can be read.
 */
#include "game/scenes/front/Spash_Screen.h"

#include "engine/physics/Physics.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "game/bridge/AppSettings.h"
#include "game/bridge/Host.h"
#include "game/kit/SceneFactory.h"
#include "game/scenes/front/HelloWorld.h"

namespace game {

STITCHLOFT_REGISTER_SCENE(Spash_Screen);

Spash_Screen* Spash_Screen::create() {
    Spash_Screen* s = engine::createNode<Spash_Screen>();
    if (s) s->setSceneClass("Spash_Screen");
    return s;
}

bool Spash_Screen::init() {
    if (!engine::Scene::init()) return false;
    winSize_ = engine::Director::instance().getWinSize();
    background_ = engine::Sprite::create("SplashBg.png");
    background_->setAnchorPoint({0.5f, 0});
    background_->setPosition(384, 0);
    addChild(background_, 0);

    auto l = engine::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        touchPoint_ = convertToNodeSpace(t->getLocation());
        return true;
    };
    l->onTouchMoved = [this](engine::Touch* t, engine::Event*) {
        touchPoint_ = convertToNodeSpace(t->getLocation());
    };
    l->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
        touchPoint_ = convertToNodeSpace(t->getLocation());
    };
    engine::Director::instance().getEventDispatcher().addEventListenerWithSceneGraphPriority(l, this);

    // A delay of 0 puts the hand-over on the next update, so the scene isn't replaced while it is
    // still being built.
    scheduleOnce([this](float) { PLAY_START(); }, 0, "PLAY_START");
    return true;
}

void Spash_Screen::PLAY_START() {
    // The signature means two Java strings in and nothing back; it must agree with the two
    // arguments passed below.
    const char* sig = "(Ljava/lang/String;Ljava/lang/String;)V";
    if (Host::hasMethod(kHostActivityClass, "unzipResources", sig))
        Host::callStatic(kHostActivityClass, "unzipResources", sig,
                         {engine::Resources::instance().writablePath(), appSetting("archive_password")});
    engine::Director::instance().replaceScene(HelloWorld::scene(), 0.4f);
}

void Spash_Screen::unzipFinished() {
    // Pictures that were missing before may now be in the unpacked folder.
    engine::Resources::instance().clearCache();
    // The title is built only after the cache is cleared, so its sprites look their pictures up
    // afresh.
    engine::Director::instance().replaceScene(HelloWorld::scene(), 1.0f);
}

}  // namespace game
