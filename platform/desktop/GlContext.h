// A hidden window with a current GLES2 context and nothing else: what the renderer's tests and benchmarks
// draw with (offscreen with SDL_VIDEODRIVER=offscreen).
#pragma once
#include <string>

struct SDL_Window;

namespace platform {

class GlContext {
  public:
    GlContext() = default;
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    // false with a reason when there is no video system or no GLES2 context.
    bool open(int width, int height, std::string& error);
    void swap();

  private:
    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;
    bool up_ = false;
};

}  // namespace platform
