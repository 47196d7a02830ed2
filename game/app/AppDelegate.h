// The game's application object: surface request, launch, background and foreground.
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

// Registers every scene class by name (for the simulator's goto).
void registerScenes();

}  // namespace game
