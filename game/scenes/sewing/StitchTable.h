// The sewing machine's stitch table and stitch dots, as plain data (no engine types), shared by the sewing
// scene, its tests and the picture generator that draws the stitch line and the thread stencils.
//
// The needle stands still at the needle point; each segment moves the cloth by its offset, so in the cloth's
// frame the path of the needle is the needle point less the running sum of the offsets. The dots are in the
// dashed line's coordinates (origin at its bottom-left corner, y up); dot k is reached at the end of
// segment k.
#pragma once
#include <array>

namespace game {

// The swipe directions a segment may accept.
enum StitchSwipe : int { kSwipeLeft = 1, kSwipeRight = 2, kSwipeUp = 4 };

// A point of the stitch tables, in canvas units.
struct StitchPoint {
    float x;
    float y;
};

// One sewing step: the swipes that start its segment (a mask of StitchSwipe), the segment's duration in
// seconds, the cloth's offset over it and the drag hint shown while the step is awaited.
struct StitchStep {
    int swipes;
    float seconds;
    StitchPoint offset;
    StitchPoint hintFrom;
    StitchPoint hintTo;
};

inline constexpr int kStitchSteps = 15;

// The needle point in canvas units (times the canvas factors where they apply).
inline constexpr StitchPoint kNeedlePoint{410, 535};

// Sewing steps 1 to 15, indexed by step - 1.
inline constexpr std::array<StitchStep, kStitchSteps> kStitchTable{{
    {kSwipeUp, 2, {0, 130}, {384, 300}, {384, 500}},
    {kSwipeLeft, 2, {-50, 0}, {484, 400}, {284, 400}},
    {kSwipeUp, 2, {0, 50}, {384, 300}, {384, 500}},
    {kSwipeRight, 2, {62, 0}, {284, 400}, {484, 400}},
    {kSwipeUp, 2, {0, 65}, {384, 300}, {384, 500}},
    {kSwipeLeft, 2, {-60, 60}, {484, 300}, {284, 500}},
    {kSwipeRight | kSwipeUp, 2, {48, 48}, {284, 300}, {484, 500}},
    {kSwipeUp, 4, {0, 237}, {384, 300}, {384, 500}},
    {kSwipeLeft, 2, {-50, 50}, {484, 300}, {284, 500}},
    {kSwipeRight, 2, {62, 62}, {284, 300}, {484, 500}},
    {kSwipeUp, 2, {0, 65}, {384, 300}, {384, 500}},
    {kSwipeLeft, 2, {-60, 0}, {484, 400}, {284, 400}},
    {kSwipeUp, 2, {0, 50}, {384, 300}, {384, 500}},
    {kSwipeRight, 2, {50, 0}, {284, 400}, {484, 400}},
    {kSwipeUp, 2, {0, 123}, {384, 300}, {384, 500}},
}};

// Stitch dots 1 to 15 in the dashed line's coordinates, indexed by dot - 1.
inline constexpr std::array<StitchPoint, kStitchSteps> kStitchDots{{
    {67, 811},
    {116, 811},
    {116, 760},
    {55, 760},
    {55, 698},
    {114, 635},
    {66, 585},
    {68, 351},
    {115, 301},
    {55, 241},
    {55, 176},
    {116, 176},
    {116, 124},
    {68, 126},
    {68, 0},
}};

}  // namespace game
