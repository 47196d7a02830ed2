/*
 * Starts the game and carries it through background and foreground. Launch works in order: the
 * view and search path, SCALE_Y from the window, the shared values from store and preset, then the
 * scene names and the unzip handler, and last the splash, so the first scene finds them ready.
 * Going to the background stops the animation and, with MUSIC at 1, pauses the sound; coming back
 * undoes both under the same test.
 */
#include "game/app/AppDelegate.h"

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Director.h"
#include "engine/store/Store.h"
#include "game/app/DeviceProfile.h"
#include "game/app/GameState.h"
#include "game/app/ParentSettings.h"
#include "game/bridge/Preset.h"
#include "game/bridge/Host.h"
#include "game/kit/SceneFactory.h"
#include "game/scenes/front/HelloWorld.h"
#include "game/scenes/front/Spash_Screen.h"

namespace game {

void AppDelegate::initSurfaceAttributes(engine::SurfaceAttributes& attrs) {
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    attrs.multisampling = 0;
}

bool AppDelegate::applicationDidFinishLaunching() {
    auto& d = engine::Director::instance();
    if (!d.getView()) d.setView(std::make_unique<engine::View>("My Game", engine::Size{768, 1024}));
    d.setDisplayStats(false);
    d.setAnimationInterval(1.0 / 60);
    auto& res = engine::Resources::instance();
    res.addSearchPath(res.writablePath() + "Archive/");

    // The profile needs the window's own size, not the design size set below, since the table
    // matches exactly: 1125 x 2436 gives 0.65, while 1000 x 2000 is in no row and gives 0.75.
    const engine::Size frame = d.getView()->getFrameSize();
    SCALE_Y = profileForWindow(frame.width, frame.height).scaleY;
    d.getView()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::ExactFit);

    auto& store = d.store();
    ONE_TIME_LOAD = store.getIntegerForKey("ONE_TIME_LOAD_KEY", 0);
    // A store without the key, or holding 0, gets here; the 1 is flushed at once, so once saved,
    // later launches skip the write.
    if (ONE_TIME_LOAD == 0) {
        ONE_TIME_LOAD = 1;
        store.setIntegerForKey("ONE_TIME_LOAD_KEY", 1);
        store.flush();
    }
    if (!store.getBoolForKey("IN_FLASH", false)) store.setBoolForKey("IN_FLASH", true);
    loadParentSettings(store, systemPreset().text, systemPreset().where);

    registerScenes();
    Host::setUnzipFinishedHandler(&Spash_Screen::unzipFinished);
    d.runWithScene(Spash_Screen::scene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    auto& d = engine::Director::instance();
    d.stopAnimation();
    if (MUSIC == 1) {
        d.audio().pauseBackgroundMusic();
        d.audio().pauseAllEffects();
    }
}

void AppDelegate::applicationWillEnterForeground() {
    auto& d = engine::Director::instance();
    d.startAnimation();
    if (MUSIC == 1) {
        d.audio().resumeBackgroundMusic();
        d.audio().resumeAllEffects();
    }
}

void registerScenes() {
    registerSceneClass("Spash_Screen", &Spash_Screen::scene);
    registerSceneClass("HelloWorld", &HelloWorld::scene);
}

}  // namespace game
