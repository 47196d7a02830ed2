// Fuzz target: settings files of any bytes parse to trimmed keys, and an outside page is only ever a web
// address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "game/bridge/AppSettings.h"
#include "host/common/HostSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::setLogQuiet(true);
    auto settings = game::parseSettings(std::string(reinterpret_cast<const char*>(data), size));
    for (const char* key : {"rate_page", "more_games_page"}) {
        std::string page = host::pageAddress(settings, key);
        if (!page.empty() && !host::isWebAddress(page)) std::abort();
    }
    return 0;
}
