#include "platform/desktop/DisplayLoss.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::function<int()>& ending() {
    static std::function<int()> f;
    return f;
}
XIOErrorHandler libraryEnding = nullptr;
bool installed = false;

int displayLost(Display* display) {
    static std::atomic<bool> once{false};
    if (!ending() || once.exchange(true)) return libraryEnding ? libraryEnding(display) : 0;
    const int status = ending()();
    std::fflush(nullptr);
    // Not exit(): what remains (the window, the GL driver's state) belongs to the lost connection.
    std::_Exit(status);
}

// What the crash handler reads; set before it is installed, so it needs no locks.
int watchedSocket = -1;
char watchMessage[512];
std::size_t watchMessageLength = 0;
struct sigaction crashHandlersBefore[2];
constexpr int kCrashSignals[2] = {SIGSEGV, SIGBUS};

// Whether the X server closed the watched connection: an end of file there (a server sends nothing
// unasked on an idle connection). It is given a moment, as a dying server closes its clients one by one.
bool serverGone(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 250) <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR)) return true;
    char c;
    return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void crashed(int signal, siginfo_t*, void*) {
    // Only what is safe in a signal handler: poll, recv, write, _exit, sigaction.
    if (watchedSocket >= 0 && serverGone(watchedSocket)) {
        ssize_t ignored = ::write(STDERR_FILENO, watchMessage, watchMessageLength);
        (void)ignored;
        ::_exit(1);
    }
    // Not the display: the handler there was before takes the crash when the instruction runs again.
    ::sigaction(signal, &crashHandlersBefore[signal == SIGBUS ? 1 : 0], nullptr);
}

// The X display SDL will open: $DISPLAY, unless another video driver is asked for.
bool usesX() {
    const char* display = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return display && *display && (!driver || !*driver || std::strcmp(driver, "x11") == 0);
}

}  // namespace

void onDisplayLost(std::function<int()> end) {
    ending() = std::move(end);
    if (!installed) {
        libraryEnding = XSetIOErrorHandler(displayLost);
        // A write to a connection the server closed fails (and the library calls the handler above)
        // instead of ending the process at once with SIGPIPE.
        ::signal(SIGPIPE, SIG_IGN);
        installed = true;
    }
}

DisplayLossWatch::DisplayLossWatch(const std::string& message) {
    if (!usesX() || watchedSocket >= 0) return;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    watchMessageLength = std::min(message.size(), sizeof watchMessage - 1);
    std::memcpy(watchMessage, message.data(), watchMessageLength);
    watchMessage[watchMessageLength++] = '\n';
    watchedSocket = xcb_get_file_descriptor(c);
    struct sigaction a {};
    a.sa_sigaction = crashed;
    a.sa_flags = SA_SIGINFO;
    sigemptyset(&a.sa_mask);
    for (int i = 0; i < 2; ++i) ::sigaction(kCrashSignals[i], &a, &crashHandlersBefore[i]);
}

DisplayLossWatch::~DisplayLossWatch() {
    if (!connection_) return;
    for (int i = 0; i < 2; ++i) ::sigaction(kCrashSignals[i], &crashHandlersBefore[i], nullptr);
    watchedSocket = -1;
    xcb_disconnect(connection_);  // only closes it, lost or not
}

}  // namespace platform
