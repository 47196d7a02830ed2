/*
 * Registers four methods of the host activity with the bridge, each as a lambda keyed by class,
 * method name and Java signature. Two of them only log a line; the other two call openInNewTab()
 * with the name of the setting that holds the page's address. Nothing is remembered between calls:
 * the settings are loaded afresh each time a page is asked for.
 */
#include "host/web/WebHost.h"

#include <emscripten.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/bridge/Host.h"
#include "host/common/HostSettings.h"

namespace host {

namespace {

void openInNewTab(const char* settingKey) {
    std::map<std::string, std::string> settings;
    std::string dir;
    // Settings that cannot be loaded, or an address that comes out empty, end the call quietly
    // without a tab.
    if (!loadHostSettings("", settings, dir)) return;
    const std::string url = pageAddress(settings, settingKey);
    if (url.empty()) return;
    // clang-format off
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener,noreferrer"); }, url.c_str());
    // clang-format on
}

}  // namespace

void installWebHost() {
    const std::string cls = game::kHostActivityClass;
    game::Host::registerMethod(cls, "unzipResources", "(Ljava/lang/String;Ljava/lang/String;)V",
                               [](const std::vector<std::string>&) {
                                   engine::log(engine::LogLevel::Info,
                                               "host: the archive's pictures came with the site");
                               });
    game::Host::registerMethod(cls, "BackButtonClicked", "()V", [](const std::vector<std::string>&) {
        engine::logOnce("host:web-back", "host: a page stays open; the back key does not leave it");
    });
    game::Host::registerMethod(cls, "openRateGame", "()V",
                               [](const std::vector<std::string>&) { openInNewTab("rate_page"); });
    game::Host::registerMethod(cls, "OpenMoreGame", "()V",
                               [](const std::vector<std::string>&) { openInNewTab("more_games_page"); });
}

}  // namespace host
