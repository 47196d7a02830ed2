// What the cutting scene derives from the per-dress cutting tables (CuttingTables.h): the five counts, the
// closed outline, the edge cuts, the scissors path with the cut indices of its edge points, and the timing of
// the hint runs and the slide of the waste pieces. Plain values, no engine types, so tests and the art
// generator can use them too. Points are in the cloth picture's own coordinates.
#pragma once
#include <vector>

namespace game::cutting {

struct CutPoint {
    float x = 0, y = 0;
    friend bool operator==(const CutPoint&, const CutPoint&) = default;
};

// One dress's cutting, derived from its tables. A dress outside 1 to 19 gives an empty value (all counts 0).
struct DressCut {
    int dress = 0;
    // The dress cutting table: outline dots (n), pins, cut dots, pieces (K + 1) and lines (2K).
    int outlineDots = 0, pins = 0, cutDots = 0, pieces = 0, lines = 0;
    int K = 0;                      // outline segments = pieces - 1 (4, 5 or 6)
    std::vector<CutPoint> outline;  // n points; the last repeats the first
    std::vector<CutPoint> pinPoints;
    std::vector<int> s;          // s_0 = 0, s_1 .. s_(K-1) the outline indices of the edge cuts, s_K = n - 1
    std::vector<CutPoint> edge;  // e_0 (where the scissors start) .. e_(K-1)
    std::vector<CutPoint> cut;   // the scissors path: 1 + n + 2(K - 1) points
    std::vector<int> c;          // c_0 = 0, c_1 .. c_(K-1) the cut indices of e_k, c_K the last cut index
};

// The cutting of dress `dress` (1 to 19).
DressCut dressCut(int dress);

// The scissors path: e_0, then the outline in order, going out to e_k and back to s_k right after each s_k.
// `cutIndexOfEdge` receives c_0 .. c_K.
std::vector<CutPoint> buildCutPath(const std::vector<CutPoint>& outline, const std::vector<int>& s,
                                   const std::vector<CutPoint>& edge, std::vector<int>* cutIndexOfEdge);

// Seconds per move of a hint run over `count` points: 2 (count 2), 1 (3), 0.7 (4), 0.5 (5 to 8); 0 for any
// other count, where the hand only stands at the first point.
float hintMoveSeconds(int count);

// How far waste piece `piece` (1 to K) slides when it is cut free, by the dress's segment count K (4 to 6).
CutPoint wasteOffset(int K, int piece);

}  // namespace game::cutting
