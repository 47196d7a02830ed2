/*
 * Links the game and its host in both directions. Calls out go through a table of methods matched
 * by class path, name and signature. The unzip callback comes in through one stored handler,
 * guarded by a mutex and run by way of the director's main-thread queue.
 */
#include "game/bridge/Host.h"

#include <mutex>

#include "engine/scene/Director.h"

namespace game {

namespace {
struct Entry {
    std::string classPath, name, signature;
    Host::Method method;
};
// A static inside a function is built on first use, so registration works even during static
// initialization.
std::vector<Entry>& methods() {
    static std::vector<Entry> m;
    return m;
}
std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}
std::function<void()>& unzipHandler() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void Host::registerMethod(const std::string& classPath, const std::string& name, const std::string& signature,
                          Method method) {
    for (auto& e : methods())
        if (e.classPath == classPath && e.name == name && e.signature == signature) {
            // Registering the same triple again replaces the method, so the table holds no
            // duplicates.
            e.method = std::move(method);
            return;
        }
    methods().push_back({classPath, name, signature, std::move(method)});
}

// Ignores the signature, so all overloads of the name go.
void Host::removeMethod(const std::string& classPath, const std::string& name) {
    std::erase_if(methods(), [&](const Entry& e) { return e.classPath == classPath && e.name == name; });
}

void Host::clearMethods() {
    methods().clear();
}

bool Host::hasMethod(const std::string& classPath, const std::string& name, const std::string& signature) {
    for (auto& e : methods())
        if (e.classPath == classPath && e.name == name && e.signature == signature) return true;
    return false;
}

bool Host::callStatic(const std::string& classPath, const std::string& name, const std::string& signature,
                      const std::vector<std::string>& args) {
    for (auto& e : methods())
        if (e.classPath == classPath && e.name == name && e.signature == signature) {
            // A copy: the method may register or remove methods while it runs.
            Method m = e.method;
            if (m) m(args);
            // True means an entry was found, even one with an empty method. Returning at once also
            // matters because the call may have changed the table being looped over.
            return true;
        }
    return false;
}

void Host::setUnzipFinishedHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    unzipHandler() = std::move(handler);
}

void Host::nativeUnzipCallBack() {
    engine::Director::instance().performInMainThread([] {
        std::function<void()> h;
        {
            std::lock_guard<std::mutex> lock(handlerMutex());
            // Fetched when the task runs, so the handler set by then is used. It is copied out and
            // called after the lock is released, because a handler that sets a new one would
            // otherwise lock the same mutex twice.
            h = unzipHandler();
        }
        if (h) h();
    });
}

}  // namespace game
