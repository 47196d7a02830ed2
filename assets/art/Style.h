// The house style of every picture: the colours, the outline, the corner radius and the soft shadow. Change
// a value here and every picture follows on the next build.
#pragma once

namespace art {

// A colour with channels from 0 to 1.
struct Rgb {
    double r, g, b;
};

constexpr Rgb hex(unsigned v) {
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

constexpr Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

namespace style {
// The soft outline every shape carries.
inline constexpr Rgb kInk = hex(0x5a3d66);
inline constexpr double kOutline = 4.0;
inline constexpr double kThinOutline = 2.5;
inline constexpr double kCorner = 18.0;
// The soft shadow under raised shapes: how far it drops and how dark it is.
inline constexpr double kShadowDrop = 6.0;
inline constexpr double kShadowAlpha = 0.20;
inline constexpr double kShineAlpha = 0.45;

inline constexpr const char* kFont = "Comfortaa";

inline constexpr Rgb kWhite = hex(0xffffff);
inline constexpr Rgb kCream = hex(0xfff4e2);
inline constexpr Rgb kPaper = hex(0xfffcf4);
inline constexpr Rgb kPink = hex(0xff9ec4);
inline constexpr Rgb kPinkDark = hex(0xe8679a);
inline constexpr Rgb kRose = hex(0xffd3e3);
inline constexpr Rgb kMint = hex(0x8fe3c8);
inline constexpr Rgb kMintDark = hex(0x3fb592);
inline constexpr Rgb kSky = hex(0xa6dcff);
inline constexpr Rgb kSkyDark = hex(0x4c9fe0);
inline constexpr Rgb kSun = hex(0xffd45c);
inline constexpr Rgb kSunDark = hex(0xf0a52e);
inline constexpr Rgb kCoral = hex(0xff8a73);
inline constexpr Rgb kLilac = hex(0xcbb0f2);
inline constexpr Rgb kLilacDark = hex(0x8e6bcf);
inline constexpr Rgb kLeaf = hex(0x7ccb6e);
inline constexpr Rgb kLeafDark = hex(0x4a9e48);
inline constexpr Rgb kWood = hex(0xe2a86a);
inline constexpr Rgb kWoodLight = hex(0xf3c994);
inline constexpr Rgb kWoodDark = hex(0xb47842);
inline constexpr Rgb kGrey = hex(0xcdc6d6);
inline constexpr Rgb kSteel = hex(0xb8c3d1);
inline constexpr Rgb kSteelDark = hex(0x7d8b9e);
inline constexpr Rgb kGreen = hex(0x5ccf6a);
inline constexpr Rgb kRed = hex(0xf0605a);

// Pictures that the game tints are drawn in these light tones, so the tint takes the palette colour.
inline constexpr Rgb kTintBase = hex(0xffffff);
inline constexpr Rgb kTintShade = hex(0xe6e2ec);
inline constexpr Rgb kTintFold = hex(0xd2ccdb);

// Skin tones of bodies 1 to 3 and the hair colours of faces 1 to 6.
inline constexpr Rgb kSkin[3] = {hex(0xffdcc2), hex(0xe8b088), hex(0xa8704c)};
inline constexpr Rgb kHair[6] = {hex(0x8a5a34), hex(0xd9843a), hex(0x3b2a26),
                                 hex(0x5a3a2a), hex(0xf2c45a), hex(0x2e2230)};
inline constexpr Rgb kCheek = hex(0xff8fa8);
}  // namespace style

}  // namespace art
