// The host activity as the game sees it: static methods found by class path, method name and signature
// (the host registers them at start-up), and one native entry point the host calls back when it has
// finished unpacking the resource archive. A call whose method is missing is skipped without error.
// Registration and calls happen on the main thread; nativeUnzipCallBack may be called from any thread and
// runs the game's handler on the main thread at the start of the next frame.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace game {

// The class path of the host activity the game calls.
inline constexpr const char* kHostActivityClass = "org/stitchloft/app/HostActivity";

class Host {
  public:
    // A host method: gets the call's string arguments.
    using Method = std::function<void(const std::vector<std::string>& args)>;
    // Makes (or replaces) a static method of the host activity.
    static void registerMethod(const std::string& classPath, const std::string& name,
                               const std::string& signature, Method method);
    // That method is missing from now on.
    static void removeMethod(const std::string& classPath, const std::string& name);
    // Drops every method (tests, a fresh simulator run).
    static void clearMethods();
    // True when the method with that exact name and signature is there.
    static bool hasMethod(const std::string& classPath, const std::string& name,
                          const std::string& signature);
    // Calls it; false (and nothing happens) when it is missing.
    static bool callStatic(const std::string& classPath, const std::string& name,
                           const std::string& signature, const std::vector<std::string>& args = {});

    // The game's handler of the unzip-finished entry point (set by the splash screen's code at launch).
    static void setUnzipFinishedHandler(std::function<void()> handler);
    // The native entry point: queues the handler onto the main thread (safe from any thread).
    static void nativeUnzipCallBack();
};

}  // namespace game
