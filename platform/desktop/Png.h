// PNG files: pictures the renderer loads, screenshots and golden images (libpng underneath).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes straight RGBA pixels, top row first; "" or an error text.
std::string writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// Reads a PNG file (any colour type or depth) as 8-bit straight RGBA pixels, top row first; "" or an error
// text.
std::string readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba);
// The same from a PNG file's bytes; `shownAs` names it in the error text.
std::string readPngBytes(const std::string& bytes, const std::string& shownAs, int& width, int& height,
                         std::vector<std::uint8_t>& rgba);

}  // namespace platform
