// Fuzz target: PNG files of any bytes. The header read that sizes a picture, and the decoder the renderer
// loads pictures with, give a size the game draws or refuse the file; neither crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/resources/Resources.h"
#include "platform/desktop/Png.h"
#include "tests/fuzz/InputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    long long w = 0, h = 0;
    const std::string head(reinterpret_cast<const char*>(data), size);
    if (engine::pngSizeOf(head, w, h) && (w <= 0 || h <= 0)) std::abort();
    static InputFile file("picture.png");
    int pw = 0, ph = 0;
    std::vector<std::uint8_t> rgba;
    if (platform::readPng(file.write(data, size), pw, ph, rgba).empty()) {
        if (!engine::pictureSizeProblem(pw, ph).empty()) std::abort();
        if (rgba.size() != static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph) * 4) std::abort();
    }
    return 0;
}
