// Fuzz target: store files of any bytes parse or fail cleanly; what parses writes back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/store/FileStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, int> ints;
    std::map<std::string, bool> bools;
    std::string error;
    if (engine::FileStore::parse(text, ints, bools, error)) {
        std::map<std::string, int> ints2;
        std::map<std::string, bool> bools2;
        std::string again = engine::FileStore::serialize(ints, bools);
        if (!engine::FileStore::parse(again, ints2, bools2, error) || ints2 != ints || bools2 != bools)
            std::abort();
    }
    return 0;
}
