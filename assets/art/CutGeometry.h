// The cutting art's geometry, computed from the cutting tables: the pattern piece is the outline polygon,
// waste piece k is the region of the cloth between edge cuts k - 1 and k outside the outline, the outline
// lines follow the outline segments and the edge lines follow the edge cuts. Every point lies in the cloth
// frame, whose border the edge cuts are carried out to. A table that does not add up throws an ArtError
// naming the picture it would spoil.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/art/ArtError.h"
#include "assets/art/Manifest.h"
#include "game/scenes/cutting/CuttingTables.h"

namespace art::cut {

struct P {
    double x, y;
};

// The tables of one dress, copied out so that a test can spoil them on purpose.
struct Tables {
    int dress = 0;
    game::CuttingCounts counts{};
    std::vector<P> outline;  // points 0 to n - 2 as listed
    P startEdge{};
    std::vector<std::pair<int, P>> edgeCuts;  // (s_k, e_k), k = 1 to K - 1
    std::vector<P> pins;
};

inline Tables tablesOf(int dress) {
    Tables t;
    t.dress = dress;
    t.counts = game::kCuttingCounts[dress - 1];
    for (auto q : game::kOutlinePoints[dress - 1]) t.outline.push_back({double(q.x), double(q.y)});
    auto e0 = game::kStartEdgePoints[dress - 1];
    t.startEdge = {double(e0.x), double(e0.y)};
    for (auto c : game::kEdgeCuts[dress - 1])
        t.edgeCuts.push_back({c.outlineIndex, {double(c.edge.x), double(c.edge.y)}});
    for (auto q : game::kPinPoints[dress - 1]) t.pins.push_back({double(q.x), double(q.y)});
    return t;
}

// Everything drawn for one dress, in the cloth's coordinates (y up).
struct Geometry {
    int K = 0;
    std::vector<P> outline;                    // closed: n points, the last equal to the first
    std::vector<std::vector<P>> pieces;        // K + 1 polygons: the pattern, then waste pieces 1 to K
    std::vector<std::vector<P>> outlineLines;  // K polylines
    std::vector<std::vector<P>> edgeLines;  // K polylines: edge line 0 (e_0 to point 0), edge cuts 1 to K - 1
    std::vector<P> cutPath;                 // the scissors path, 1 + n + 2(K - 1) points
};

inline std::string pieceName(int dress, int piece) {
    return numbered("DC_Cloth_Cut_%d_%d.png", dress, piece);
}
inline std::string lineName(int dress, int line) {
    return numbered("DC_Cloth_Line_%d_%d.png", dress, line);
}

inline std::string pointText(P p) {
    char text[64];
    std::snprintf(text, sizeof text, "(%ld, %ld)", std::lround(p.x), std::lround(p.y));
    return text;
}

// Where the ray from a through b leaves the cloth frame, and the position of that border point measured
// clockwise along the border from the top-left corner.
inline P borderHit(P a, P b, double W, double H) {
    double dx = b.x - a.x, dy = b.y - a.y, best = 1e18;
    auto consider = [&](double t) {
        if (t <= 0) return;
        double x = a.x + t * dx, y = a.y + t * dy;
        if (x >= -1e-6 && x <= W + 1e-6 && y >= -1e-6 && y <= H + 1e-6) best = std::min(best, t);
    };
    if (dx != 0) consider((0 - a.x) / dx), consider((W - a.x) / dx);
    if (dy != 0) consider((0 - a.y) / dy), consider((H - a.y) / dy);
    if (best >= 1e17) return b;
    return {std::clamp(a.x + best * dx, 0.0, W), std::clamp(a.y + best * dy, 0.0, H)};
}

inline double borderPosition(P q, double W, double H) {
    const double e = 1e-6;
    if (q.y >= H - e) return q.x;
    if (q.x >= W - e) return W + (H - q.y);
    if (q.y <= e) return W + H + (W - q.x);
    return 2 * W + H + q.y;
}

// The border corners met walking anticlockwise from position `from` down to position `to` (to < from).
inline void walkBorderBack(std::vector<P>& poly, double from, double to, double W, double H) {
    const double perimeter = 2 * (W + H);
    const P corners[4] = {{0, H}, {W, H}, {W, 0}, {0, 0}};
    const double at[4] = {0, W, W + H, 2 * W + H};
    for (int lap = 1; lap >= -1; --lap)
        for (int c = 3; c >= 0; --c) {
            double t = at[c] + lap * perimeter;
            if (t < from && t > to) poly.push_back(corners[c]);
        }
}

inline Geometry geometry(const Tables& t) {
    const double W = size::kCloth.w, H = size::kCloth.h;
    const int d = t.dress;
    const int n = int(t.outline.size()) + 1;
    const int K = int(t.edgeCuts.size()) + 1;
    const std::string first = pieceName(d, 1);
    auto fail = [&](const std::string& name, const std::string& what) {
        throw ArtError(name + ": dress " + std::to_string(d) + ": " + what);
    };

    if (t.counts.outlineDots != n)
        fail(first, std::to_string(n - 1) + " outline points listed, so " + std::to_string(n) +
                        " outline dots, but the cutting table says " + std::to_string(t.counts.outlineDots));
    if (t.counts.pieces != K + 1)
        fail(pieceName(d, K + 1), std::to_string(K - 1) + " edge cuts make " + std::to_string(K + 1) +
                                      " pieces, but the cutting table says " +
                                      std::to_string(t.counts.pieces));
    if (t.counts.lines != 2 * K)
        fail(lineName(d, 2 * K), "the cutting table's line count " + std::to_string(t.counts.lines) +
                                     " is not twice the segment count " + std::to_string(K));
    if (t.counts.cutDots != 1 + n + 2 * (K - 1))
        fail(first, "the cutting table's cut dot count " + std::to_string(t.counts.cutDots) +
                        " is not 1 + n + 2(K - 1) = " + std::to_string(1 + n + 2 * (K - 1)));
    if (int(t.pins.size()) != t.counts.pins)
        fail(first, std::to_string(t.pins.size()) + " pin points listed, the cutting table says " +
                        std::to_string(t.counts.pins));
    auto inside = [&](P q, const std::string& name, const std::string& what) {
        if (!(q.x > 0 && q.x < W && q.y > 0 && q.y < H))
            fail(name, what + " " + pointText(q) + " lies outside the cloth (" + std::to_string(int(W)) +
                           " x " + std::to_string(int(H)) + ")");
    };
    for (size_t i = 0; i < t.outline.size(); ++i)
        inside(t.outline[i], first, "outline point " + std::to_string(i));
    inside(t.startEdge, lineName(d, K + 1), "edge point e_0");
    for (size_t i = 0; i < t.pins.size(); ++i) inside(t.pins[i], first, "pin point " + std::to_string(i));

    Geometry g;
    g.K = K;
    g.outline = t.outline;
    g.outline.push_back(t.outline.front());
    std::vector<int> s = {0};
    std::vector<P> e = {t.startEdge};
    for (size_t k = 0; k < t.edgeCuts.size(); ++k) {
        const auto& [index, edge] = t.edgeCuts[k];
        inside(edge, lineName(d, K + 1 + int(k) + 1), "edge point e_" + std::to_string(k + 1));
        if (index <= s.back() || index >= n - 1)
            fail(lineName(d, K + 1 + int(k) + 1),
                 "edge cut " + std::to_string(k + 1) + " starts at outline index " + std::to_string(index) +
                     ", not between " + std::to_string(s.back()) + " and " + std::to_string(n - 1));
        s.push_back(index);
        e.push_back(edge);
    }
    s.push_back(n - 1);

    // Outline lines, one per segment of 2 to 8 points (the hint runs need that).
    for (int k = 1; k <= K; ++k) {
        std::vector<P> seg(g.outline.begin() + s[k - 1], g.outline.begin() + s[k] + 1);
        if (seg.size() < 2 || seg.size() > 8)
            fail(lineName(d, k), "outline segment " + std::to_string(k) + " has " +
                                     std::to_string(seg.size()) + " points, not 2 to 8");
        g.outlineLines.push_back(seg);
    }
    g.edgeLines.push_back({t.startEdge, g.outline[0]});
    for (int k = 1; k < K; ++k) g.edgeLines.push_back({g.outline[s[k]], e[k]});

    // The scissors path.
    g.cutPath.push_back(t.startEdge);
    for (int i = 0; i < n; ++i) {
        g.cutPath.push_back(g.outline[i]);
        for (int k = 1; k < K; ++k)
            if (s[k] == i) g.cutPath.push_back(e[k]), g.cutPath.push_back(g.outline[i]);
    }

    // The outline runs clockwise, so the edge cuts meet the border clockwise in order, once round.
    double area = 0;
    for (int i = 0; i + 1 < n; ++i)
        area += g.outline[i].x * g.outline[i + 1].y - g.outline[i + 1].x * g.outline[i].y;
    if (area >= 0) fail(first, "the outline does not run clockwise");
    std::vector<P> hit;
    std::vector<double> at;
    for (int k = 0; k < K; ++k) {
        hit.push_back(borderHit(g.outline[s[k]], e[k], W, H));
        at.push_back(borderPosition(hit.back(), W, H));
    }
    const double perimeter = 2 * (W + H);
    double turn = 0;
    for (int k = 1; k <= K; ++k) {
        double step = std::fmod(at[k % K] - at[k - 1] + perimeter, perimeter);
        if (step <= 0)
            fail(pieceName(d, k + 1), "edge cuts " + std::to_string(k - 1) + " and " + std::to_string(k % K) +
                                          " meet the border at the same point");
        turn += step;
    }
    if (std::abs(turn - perimeter) > 1e-6)
        fail(first, "the edge cuts do not meet the border in clockwise order");

    g.pieces.push_back(std::vector<P>(g.outline.begin(), g.outline.end() - 1));
    for (int k = 1; k <= K; ++k) {
        std::vector<P> poly = {hit[k - 1], e[k - 1]};
        for (int i = s[k - 1]; i <= s[k]; ++i) poly.push_back(g.outline[i]);
        poly.push_back(e[k % K]);
        poly.push_back(hit[k % K]);
        double from = at[k % K], to = at[k - 1];
        if (to >= from) to -= perimeter;
        walkBorderBack(poly, from, to, W, H);
        g.pieces.push_back(poly);
    }
    return g;
}

}  // namespace art::cut
