// The game's application object: surface request, launch (display, search path, device profile, first-run
// keys, the splash as first scene), background and foreground (audio paused and resumed when sound is on).
#pragma once
#include "engine/app/Application.h"

namespace game {

class AppDelegate : public engine::Application {
  public:
    void initSurfaceAttributes(engine::SurfaceAttributes& attrs) override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// Registers the front scene classes by name (every other scene registers itself from its own file).
void registerScenes();

}  // namespace game
