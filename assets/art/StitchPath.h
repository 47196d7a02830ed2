// The sewing line's geometry from the stitch table: the needle stands still, so in the cloth's frame the
// needle's path is the needle's starting point (the cloth's top centre) less the running sum of the
// offsets. Points are in the sewing cloth's frame ("MSN_Cloth.png", y up); the dashed line's frame is the
// same shifted left by `kDashedLineLeft`.
#pragma once
#include <vector>

#include "assets/art/Manifest.h"
#include "game/scenes/sewing/StitchTable.h"

namespace art::sew {

struct P {
    double x, y;
};

// The dashed line stands with its bottom centre at x 357.5 of the cloth.
inline constexpr double kDashedLineCentre = 357.5;
inline constexpr double kDashedLineLeft = kDashedLineCentre - size::kSewLine.w / 2.0;

// The needle's path: point 0 where sewing starts, point k at the end of segment k.
inline std::vector<P> needlePath() {
    std::vector<P> path = {{size::kSewCloth.w / 2.0, double(size::kSewCloth.h)}};
    for (const auto& step : game::kStitchTable)
        path.push_back({path.back().x - step.offset.x, path.back().y - step.offset.y});
    return path;
}

}  // namespace art::sew
