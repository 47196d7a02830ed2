// The application object: what the platform calls at the moments of the app's life.
#pragma once

namespace engine {

// The drawing surface the game asks for before it is made.
struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisampling = 0;
};

class Application {
public:
    virtual ~Application() = default;
    virtual void initSurfaceAttributes(SurfaceAttributes& attrs) {}
    // Once, when launching has finished. Returns true when launch succeeded.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

}  // namespace engine
