// A mono 16-bit WAV of `seconds` at 22050 Hz for the audio tests: a square tone of `amplitude`, silent at 0.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>

inline void writeWav(const std::string& path, double seconds, int amplitude = 800) {
    const int rate = 22050;
    auto n = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + n * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(n * 2);
    for (std::uint32_t i = 0; i < n; ++i)
        u16(static_cast<std::uint16_t>((i / 50) % 2 ? amplitude : -amplitude));
}
