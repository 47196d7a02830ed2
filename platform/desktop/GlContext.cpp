/*
 * Opens a hidden SDL window with an OpenGL ES 2 context and takes it down in reverse order. open()
 * records each step in a member as it succeeds, so the destructor also cleans up after an open()
 * that failed halfway.
 */
#include "platform/desktop/GlContext.h"

#include <SDL2/SDL.h>

namespace platform {

GlContext::~GlContext() {
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (up_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool GlContext::open(int width, int height, std::string& error) {
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video system: ") + SDL_GetError();
        return false;
    }
    up_ = true;
    // Window and context take these attributes when they are created, so they are set before both.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // so the window itself can be drawn into, clipping too
    window_ = SDL_CreateWindow("Stitch Loft test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                               height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    // No waiting for the display's refresh, which would otherwise cap measured frame rates.
    SDL_GL_SetSwapInterval(0);
    return true;
}

void GlContext::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace platform
