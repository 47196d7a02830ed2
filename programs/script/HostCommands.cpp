/*
 * Gives scripts a recording host in place of the interactive one, and commands to read what it
 * recorded and to act on it. The host must be installed before the game launches; addHostCommands
 * then registers its commands with a runner. Each command returns "" or an error text, which the
 * runner reports with its line number.
 */
#include "programs/script/HostCommands.h"

#include "engine/core/Json.h"
#include "game/bridge/Host.h"
#include "host/desktop/HostActivity.h"
#include "programs/script/ScriptRunner.h"

namespace programs {

// The folder argument is not used. recordOnly is what sets this host apart from the one installed
// for interactive play.
void installSimulatorHost(const std::string&) {
    host::DesktopHostOptions o;
    o.recordOnly = true;
    host::installDesktopHost(o);
}

void uninstallSimulatorHost() {
    host::uninstallDesktopHost();
}

void addHostCommands(ScriptRunner& runner) {
    // Captures the runner by reference, since the result goes out through emit; the return value
    // is kept for errors.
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
    runner.addCommand("host", [](const std::vector<std::string>& w) {
        if (w.size() == 2 && w[1] == "unzip-done") {
            // Calls into the game at once, inside the command; no frame is run for it.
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
