// Small helpers every scene uses: picture names from printf patterns with numbers counted from 1, and
// palette entries as engine tints.
#pragma once
#include <cstdio>
#include <string>

#include "engine/core/Color.h"
#include "game/app/Palette.h"

namespace game {

// "DU_Wear_%d.png" with 3 -> "DU_Wear_3.png".
inline std::string numbered(const char* pattern, int n) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// "STKR_%d_%d.png" with 2, 5 -> "STKR_2_5.png".
inline std::string numbered(const char* pattern, int a, int b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

inline engine::Color3B tint(const PaletteColor& c) { return {c.r, c.g, c.b}; }

// Palette entry i (0..11) as a tint.
inline engine::Color3B paletteTint(int i) { return tint(kPalette.at(static_cast<std::size_t>(i))); }

}  // namespace game
