// The sewing machine's stitch table and stitch dots: plain data with no engine types, so the asset generator
// draws the thread stencils from the same numbers the scene moves the cloth by.
//
// The needle stays still at the needle point; in segment k the cloth moves by offset k, so the stitch line
// in the cloth's frame is the needle point less the running sum of the offsets, and dot k is reached at the
// end of segment k.
#pragma once
#include <array>

namespace game::sewing {

enum Swipe : unsigned { kUp = 1, kLeft = 2, kRight = 4 };

struct StitchStep {
    unsigned accepts;  // Swipe bits accepted to start this segment
    float duration;    // seconds
    float dx, dy;      // cloth offset in canvas units
    float hintX1, hintY1, hintX2, hintY2;  // the drag hint while the step is awaited
};

inline constexpr int kSteps = 15;

inline constexpr std::array<StitchStep, kSteps> kStitchTable{{
    {kUp, 2, 0, 130, 384, 300, 384, 500},
    {kLeft, 2, -50, 0, 484, 400, 284, 400},
    {kUp, 2, 0, 50, 384, 300, 384, 500},
    {kRight, 2, 62, 0, 284, 400, 484, 400},
    {kUp, 2, 0, 65, 384, 300, 384, 500},
    {kLeft, 2, -60, 60, 484, 300, 284, 500},
    {kRight | kUp, 2, 48, 48, 284, 300, 484, 500},
    {kUp, 4, 0, 237, 384, 300, 384, 500},
    {kLeft, 2, -50, 50, 484, 300, 284, 500},
    {kRight, 2, 62, 62, 284, 300, 484, 500},
    {kUp, 2, 0, 65, 384, 300, 384, 500},
    {kLeft, 2, -60, 0, 484, 400, 284, 400},
    {kUp, 2, 0, 50, 384, 300, 384, 500},
    {kRight, 2, 50, 0, 284, 400, 484, 400},
    {kUp, 2, 0, 123, 384, 300, 384, 500},
}};

// Stitch dot k (1..15) in the dashed line's coordinates.
struct DotPoint {
    float x, y;
};
inline constexpr std::array<DotPoint, kSteps> kStitchDots{{
    {67, 811}, {116, 811}, {116, 760}, {55, 760}, {55, 698},
    {114, 635}, {66, 585}, {68, 351}, {115, 301}, {55, 241},
    {55, 176}, {116, 176}, {116, 124}, {68, 126}, {68, 0},
}};

// The needle point in canvas units: the cloth's top centre and the stencils start there.
inline constexpr float kNeedleX = 410, kNeedleY = 535;

}  // namespace game::sewing
