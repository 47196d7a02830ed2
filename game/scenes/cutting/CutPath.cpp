/*
 * Turns one dress's cutting tables into the point lists and indices the cutting scene steps
 * through. dressCut copies the counts, closes the outline, collects the edge cuts and hands them
 * to buildCutPath, which weaves them into one scissors path. The two small lookups serve hint
 * timing and waste slides, and give zero for arguments outside their tables.
 */
#include "game/scenes/cutting/CutPath.h"

#include <array>

#include "game/scenes/cutting/CuttingTables.h"

namespace game::cutting {

namespace {

// Seconds per move of a hint run, by the number of points it runs over.
constexpr std::array<float, 9> kHintMoveSeconds{0, 0, 2.0f, 1.0f, 0.7f, 0.5f, 0.5f, 0.5f, 0.5f};

// The slide of each waste piece (1 to K) by K (4, 5, 6).
constexpr CutPoint kWasteOffsets[3][7] = {
    {{}, {0, 50}, {50, 50}, {0, -50}, {-50, 0}, {}, {}},
    {{}, {0, 50}, {50, 50}, {50, -50}, {-50, -50}, {-50, 50}, {}},
    {{}, {0, 50}, {50, 50}, {50, -50}, {0, -50}, {-50, -50}, {-50, 50}},
};

}  // namespace

std::vector<CutPoint> buildCutPath(const std::vector<CutPoint>& outline, const std::vector<int>& s,
                                   const std::vector<CutPoint>& edge, std::vector<int>* cutIndexOfEdge) {
    std::vector<CutPoint> path;
    std::vector<int> c;
    // Returning here leaves cutIndexOfEdge untouched, so a caller must not expect it to be
    // cleared.
    if (edge.empty()) return path;
    path.push_back(edge[0]);
    c.push_back(0);
    std::size_t k = 1;  // the next edge cut
    for (int i = 0; i < static_cast<int>(outline.size()); ++i) {
        path.push_back(outline[i]);
        // Needs s in ascending order: k advances only on a match, so an index already passed would
        // block every later cut. s_0 and s_K never match, as k starts at 1 and edge has no entry
        // K.
        if (k < edge.size() && k < s.size() && s[k] == i) {
            // Taken before the push, so it is the index of e_k, which works out as s_k + 2k: s_1 =
            // 3 gives 5, s_2 = 7 gives 11.
            c.push_back(static_cast<int>(path.size()));
            path.push_back(edge[k]);
            path.push_back(outline[i]);
            ++k;
        }
    }
    c.push_back(static_cast<int>(path.size()) - 1);
    if (cutIndexOfEdge) *cutIndexOfEdge = std::move(c);
    return path;
}

float hintMoveSeconds(int count) {
    if (count < 0 || count >= static_cast<int>(kHintMoveSeconds.size())) return 0;
    return kHintMoveSeconds[count];
}

CutPoint wasteOffset(int K, int piece) {
    if (K < 4 || K > 6 || piece < 1 || piece > K) return {};
    return kWasteOffsets[K - 4][piece];
}

DressCut dressCut(int dress) {
    DressCut d;
    if (dress < 1 || dress > kCuttingDresses) return d;
    const std::size_t at = static_cast<std::size_t>(dress - 1);
    const CuttingCounts& counts = kCuttingCounts[at];
    d.dress = dress;
    d.outlineDots = counts.outlineDots;
    d.pins = counts.pins;
    d.cutDots = counts.cutDots;
    d.pieces = counts.pieces;
    d.lines = counts.lines;
    d.K = counts.pieces - 1;
    auto point = [](CuttingPoint p) { return CutPoint{static_cast<float>(p.x), static_cast<float>(p.y)}; };
    for (CuttingPoint p : kOutlinePoints[at]) d.outline.push_back(point(p));
    if (!d.outline.empty()) d.outline.push_back(d.outline.front());  // the pen ends where it began
    for (CuttingPoint p : kPinPoints[at]) d.pinPoints.push_back(point(p));
    // s and edge are filled in step so that s[k] belongs to edge[k]; s alone gets a closing entry.
    d.s.push_back(0);
    d.edge.push_back(point(kStartEdgePoints[at]));
    for (const EdgeCut& e : kEdgeCuts[at]) {
        d.s.push_back(e.outlineIndex);
        d.edge.push_back(point(e.edge));
    }
    // Relies on the closing point already being appended, so that s_K is the repeated first dot.
    d.s.push_back(static_cast<int>(d.outline.size()) - 1);
    d.cut = buildCutPath(d.outline, d.s, d.edge, &d.c);
    return d;
}

}  // namespace game::cutting
