// A PNG file that is only its header: signature, IHDR (8-bit RGBA, of any claimed size), an empty IDAT and
// IEND, each with its CRC. Enough for a reader to learn the size, and a tiny file for a huge picture.
#pragma once
#include <array>
#include <cstdint>
#include <fstream>
#include <string>

inline void writePngHeader(const std::string& path, std::uint32_t width, std::uint32_t height) {
    auto crc = [](const std::string& bytes) {
        std::uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    auto be = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        return be(static_cast<std::uint32_t>(data.size())) + type + data + be(crc(type + data));
    };
    const std::string ihdr = be(width) + be(height) + std::string{8, 6, 0, 0, 0};
    std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", ihdr)
                                          << chunk("IDAT", "") << chunk("IEND", "");
}
