// PNG files for screenshots and the renderer's golden images (SDL2_image underneath).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Writes straight RGBA pixels, top row first; "" or an error text.
std::string writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
// Reads any picture file as straight RGBA pixels, top row first; "" or an error text.
std::string readPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgba);

}  // namespace platform
