// Fuzz target: shader cache files of any bytes are passed over or handed to the driver whole, never read
// past their end. (With no GL context a file that reads well is passed over at the driver's door.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/desktop/ProgramCache.h"
#include "tests/fuzz/InputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InputFile file("program.bin");
    if (platform::loadCachedProgram(file.write(data, size), "fuzz driver 0123456789abcdef") != 0) std::abort();
    return 0;
}
