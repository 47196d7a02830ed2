// Fuzz target: a picture-area table of any bytes gives only lines of whole, non-negative numbers with a
// visible area; the check against a picture's size never overflows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::setLogQuiet(true);
    engine::resetLogOnce();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [name, a] : engine::Resources::parseAreaTable(in, "picture-areas.txt")) {
        for (const auto* r : {&a.visible, &a.opaque, &a.columns})
            if (r->x < 0 || r->y < 0 || r->width < 0 || r->height < 0) std::abort();
        if (a.visible.width == 0 || a.visible.height == 0) std::abort();
        // Inside a picture as large as the game draws just when every rectangle ends within it.
        bool each = true;
        for (const auto* r : {&a.visible, &a.opaque, &a.columns})
            each = each && static_cast<long long>(r->x) + r->width <= 4096 &&
                   static_cast<long long>(r->y) + r->height <= 4096;
        if (a.inside(4096, 4096) != each) std::abort();
    }
    return 0;
}
