/*
 * Connects the script runner to the host side of the game. installSimulatorHost sets up a
 * recording host and a photo folder, and uninstallSimulatorHost takes both down again.
 * addHostCommands registers commands that read the recorded calls and the photo store, or call
 * into the host bridge; their results go out through the runner's emit, and a returned text is an
 * error.
 */
#include "programs/script/HostCommands.h"

#include <memory>

#include "engine/core/Json.h"
#include "game/bridge/Host.h"
#include "game/bridge/PhotoStore.h"
#include "host/common/PhotoFolder.h"
#include "host/desktop/HostActivity.h"
#include "programs/script/ScriptRunner.h"

namespace programs {

namespace {
// Owns the photo folder between install and uninstall, while the game holds a plain pointer to it.
std::unique_ptr<host::PhotoFolder>& photos() {
    static std::unique_ptr<host::PhotoFolder> folder;
    return folder;
}
}  // namespace

void installSimulatorHost(const std::string& dataDir) {
    host::DesktopHostOptions o;
    o.recordOnly = true;
    host::installDesktopHost(o);
    // The names are appended directly, so dataDir must end with a slash: "run/" gives
    // "run/photos/", but "run" would give "runphotos/".
    photos() = std::make_unique<host::PhotoFolder>(dataDir + "photos/", dataDir + "photo-thumbnails/",
                                                   game::kPhotoWidth, game::kPhotoHeight);
    game::setPhotoStore(photos().get());
}

void uninstallSimulatorHost() {
    host::uninstallDesktopHost();
    // The game's pointer is cleared before the folder is destroyed, so it never points at a freed
    // object.
    game::setPhotoStore(nullptr);
    photos().reset();
}

void addHostCommands(ScriptRunner& runner) {
    // The runner is captured by reference, so the command may be called only while that runner
    // lives.
    runner.addCommand("hostlog", [&runner](const std::vector<std::string>& w) {
        if (w.size() != 1) return std::string("'hostlog' takes no arguments");
        engine::JsonWriter j;
        j.beginObject().key("host").beginArray();
        for (const host::HostCall& c : host::takeHostLog()) {
            j.beginObject()
                .key("t")
                .value(c.t)
                .key("method")
                .value(c.method)
                .key("signature")
                .value(c.signature);
            j.key("args").beginArray();
            for (const auto& a : c.args) j.value(a);
            j.endArray().endObject();
        }
        j.endArray().endObject();
        runner.emit(j.str());
        return std::string();
    });
    runner.addCommand("photos", [&runner](const std::vector<std::string>& w) {
        if (w.size() != 1) return std::string("'photos' takes no arguments");
        engine::JsonWriter j;
        j.beginObject();
        std::vector<game::Photo> list;
        // With no store set the list stays empty, and the command reports 0 photos and no error.
        if (game::PhotoStore* store = game::photoStore()) list = store->list();
        j.key("photos").value(static_cast<int>(list.size())).key("names").beginArray();
        for (const game::Photo& p : list) j.value(p.name);
        j.endArray().endObject();
        runner.emit(j.str());
        return std::string();
    });
    runner.addCommand("host", [](const std::vector<std::string>& w) {
        if (w.size() == 2 && w[1] == "unzip-done") {
            game::Host::nativeUnzipCallBack();
            return std::string();
        }
        if (w.size() == 3 && w[1] == "remove") {
            game::Host::removeMethod(game::kHostActivityClass, w[2]);
            return std::string();
        }
        return std::string("'host' needs 'unzip-done' or 'remove METHOD'");
    });
}

}  // namespace programs
