/*
 * Asks the xdg-user-dir program for the Pictures folder through a pipe, and falls back to a folder
 * under HOME when the pipe, the program or its answer fails.
 */
#include "host/desktop/Pictures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace host {

std::string desktopPicturesDir() {
    const char* home = std::getenv("HOME");
    const std::string homeDir = home && *home ? std::string(home) : "";
    std::string found;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char prog[] = "xdg-user-dir", arg[] = "PICTURES";
        char* argv[] = {prog, arg, nullptr};
        pid_t pid = 0;
        const bool started = posix_spawnp(&pid, prog, &actions, nullptr, argv, environ) == 0;
        // The parent's write end is closed before reading starts, or read would never see the end
        // of the output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (started) {
            char buf[4096];
            // The cap is tested before a block is added, so 8191 bytes held can still grow by 4096
            // to 12287.
            for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0 && found.size() < 8192;) found.append(buf, static_cast<std::size_t>(n));
            int status = 0;
            ::waitpid(pid, &status, 0);
            // Output from a program that failed or was killed by a signal is dropped, which leads
            // to the fallback.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) found.clear();
        }
        ::close(out[0]);
    }
    while (!found.empty() && (found.back() == '\n' || found.back() == '/')) found.pop_back();
    // xdg-user-dir answers the home folder itself when no Pictures folder is set up
    if (!found.empty() && found[0] == '/' && found != homeDir) return found + "/";
    return homeDir.empty() ? "" : homeDir + "/Pictures/";
}

}  // namespace host
