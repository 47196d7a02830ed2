#include "platform/desktop/DisplayLoss.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

std::function<void()>& ending() {
    static std::function<void()> f;
    return f;
}
XIOErrorHandler libraryEnding = nullptr;
bool installed = false;

int displayLost(Display* display) {
    static std::atomic<bool> once{false};
    if (!ending() || once.exchange(true)) return libraryEnding ? libraryEnding(display) : 0;
    ending()();
    std::fflush(nullptr);
    // Not exit(): what remains (the window, the GL driver's state) belongs to the lost connection.
    std::_Exit(0);
}

}  // namespace

void onDisplayLost(std::function<void()> end) {
    ending() = std::move(end);
    if (!installed) {
        libraryEnding = XSetIOErrorHandler(displayLost);
        installed = true;
    }
}

}  // namespace platform
