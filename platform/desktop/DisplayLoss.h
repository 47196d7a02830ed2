// When the display goes away under the game (the X session ends, its server stops), the windowing library
// learns it inside one of its own calls and ends the process there, where nothing windowed or drawn can be
// released any more. onDisplayLost() hands that moment to the game first: `end` saves what must be kept
// and gives the exit status.
//
// While the window and its GL context are being made, the GL driver may learn it first and stop on it
// (it reads a reply the lost connection never gave, inside the driver, where no handler of the windowing
// library runs): a DisplayLossWatch turns that crash into a message and exit status 1.
#pragma once
#include <functional>
#include <string>

struct xcb_connection_t;

namespace platform {

// Sets what runs when the connection to the X display is lost (once, on the thread that noticed; the main
// thread in practice); the process then exits with the status `end` returns. An empty function restores
// the library's own ending (a message and status 1). The first call also has the process ignore SIGPIPE,
// so a write to the lost connection reaches that handler. Harmless where the game draws through no X
// display.
void onDisplayLost(std::function<int()> end);

// For its lifetime (the making of the window), watches a connection of its own to the X display the game
// is about to use. A crash (SIGSEGV, SIGBUS) while that connection finds the server gone writes `message`
// on standard error and exits with status 1; any other crash goes on to the handler there was before.
// Does nothing where the game uses no X display or none can be reached.
class DisplayLossWatch {
  public:
    explicit DisplayLossWatch(const std::string& message);
    ~DisplayLossWatch();
    DisplayLossWatch(const DisplayLossWatch&) = delete;
    DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
    bool watching() const { return connection_ != nullptr; }

  private:
    xcb_connection_t* connection_ = nullptr;
};

}  // namespace platform
