// Fuzz target: archive entry names of any bytes. A name taken is a clean relative path inside the folder
// (no empty, "." or ".." part, no leading '/', no control character; empty for the folder itself, "./"),
// which is taken again as it is; any name can be shown in a message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/desktop/Unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size), clean;
    if (host::safeEntryPath(name, clean) && !clean.empty()) {
        if (clean.front() == '/' || clean.back() == '/') std::abort();
        for (unsigned char c : clean)
            if (c < 0x20 || c == '\\') std::abort();
        for (std::size_t at = 0; at <= clean.size();) {
            std::size_t end = clean.find('/', at);
            if (end == std::string::npos) end = clean.size();
            std::string part = clean.substr(at, end - at);
            if (part.empty() || part == "." || part == "..") std::abort();
            at = end + 1;
        }
        std::string again;
        if (!host::safeEntryPath(clean, again) || again != clean) std::abort();
    }
    (void)host::shownName(name);
    return 0;
}
