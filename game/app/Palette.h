// The twelve cloth and clothes colours, indexed 0 to 11. The thread palette is the first eight.
// Plain data with no engine types, so the asset generator can use it too.
#pragma once
#include <array>
#include <cstdint>

namespace game {

struct PaletteColor {
    std::uint8_t r, g, b;
};

inline constexpr std::array<PaletteColor, 12> kPalette{{
    {36, 124, 235},
    {36, 235, 208},
    {168, 38, 232},
    {232, 38, 153},
    {232, 203, 38},
    {232, 76, 38},
    {76, 227, 35},
    {227, 35, 81},
    {22, 156, 199},
    {117, 58, 52},
    {8, 124, 7},
    {9, 75, 142},
}};

inline constexpr int kThreadColors = 8;

}  // namespace game
