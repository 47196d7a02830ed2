// When the display goes away under the game (the X session ends, its server stops), the windowing library
// learns it inside one of its own calls and ends the process there, where nothing windowed or drawn can be
// released any more. onDisplayLost() hands that moment to the game first: `end` saves what must be kept,
// then the process exits with status 0.
#pragma once
#include <functional>

namespace platform {

// Sets what runs when the connection to the X display is lost (once, on the thread that noticed; the main
// thread in practice). An empty function restores the library's own ending (a message and status 1).
// Harmless where the game draws through no X display.
void onDisplayLost(std::function<void()> end);

}  // namespace platform
