/*
 * Records the draws of a frame instead of sending them on, works out which screen pixels differ
 * from the frame before, and replays to the backend only what those pixels need. A frame runs from
 * begin() through the draw, scissor and stencil calls to finish(), which does all the drawing.
 * Each visible draw leaves a hash and a pixel box; the two frames' lists are matched by these, and
 * the boxes of unmatched draws become the damaged areas. Draws hidden under a later opaque picture
 * are skipped. The lists of one frame are kept as the comparison for the next, and the damage of
 * some earlier frames is kept for backends whose pixels are older.
 */
#include "engine/render/Damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/resources/Resources.h"

namespace engine {

namespace {

// Vertices are hashed whole through hashBytes(); padding would bring in bytes of no fixed value,
// and equal draws would look changed.
static_assert(sizeof(QuadVertex) == 20, "vertices are compared as bytes: no padding");

// A level darkened by shade / 255, rounded.
std::uint8_t shaded(std::uint8_t v, std::uint8_t shade) {
    // Adding 127, about half of 255, rounds to the nearest level: 3 at shade 128 is 1.506, and
    // (384 + 127) / 255 gives 2. Shade 255 returns v unchanged.
    return static_cast<std::uint8_t>((v * shade + 127) / 255);
}

// A colour darkened by shade / 255 (its opacity kept).
Color4B shaded(Color4B c, std::uint8_t shade) {
    return {shaded(c.r, shade), shaded(c.g, shade), shaded(c.b, shade), c.a};
}

// Whether a draw under this blend, its colour darkened, leaves what the same draw leaves darkened after:
// what is below is kept by a share that does not follow the drawn colour (none, or by the drawn opacity),
// and the sum never passes full light (premultiplied colour is at most its opacity).
bool shadesExactly(BlendFunc b) {
    const bool src = b.src == 0 || b.src == 1 || b.src == 0x302;  // ZERO, ONE, SRC_ALPHA
    const bool dst = b.dst == 0 || b.dst == 0x303;                // ZERO, ONE_MINUS_SRC_ALPHA
    // Adding blends fail the test because they can clip: 100 over 200 at shade 128 gives 100 + 50
    // = 150 when the draw is darkened, but 255 darkened to 128 when the result is.
    return src && dst;
}

constexpr std::size_t kMostAreas = 8;  // damaged areas drawn one by one; more are merged
constexpr std::size_t kHistory = 4;    // frames of damage kept for backends whose pixels are older
constexpr double kWholeShare = 0.85;   // damage covering more of the screen draws the whole frame
constexpr long long kWasteMost = 128 * 128;  // pixels two areas merged into one may draw for nothing
constexpr int kGrid = 4;  // many quads damage the boxes of the quads in each of kGrid x kGrid cells
// This comes to 131072 pixels, a box of 512 by 256 for instance.
constexpr long long kSpreadMost = 8 * kWasteMost;  // ... when their box is larger than this

// Each step can be undone, so two different inputs never give the same result; the shifts and
// multiplications spread a change of one bit over the whole word.
std::uint64_t finalize(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// The result depends on the order of the values mixed in, so the same two values swapped count as
// a change.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    return finalize(h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)));
}

// Reads eight bytes at a time through memcpy, as the data need not be aligned for a 64-bit read.
std::uint64_t hashBytes(const void* data, std::size_t n, std::uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
        std::uint64_t k;
        std::memcpy(&k, p, 8);
        h = (h ^ k) * 0x9e3779b97f4a7c15ULL;
        h ^= h >> 29;
    }
    // The last 0 to 7 bytes are filled up with zeros, and their count goes into the top byte, so a
    // final zero byte still differs from no byte at all.
    std::uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    return mix(h, tail ^ (static_cast<std::uint64_t>(n) << 56));
}

template <class T>
std::uint64_t hashOf(const T& v, std::uint64_t h) {
    return hashBytes(&v, sizeof v, h);
}

// The length goes in first, so strings hashed one after the other cannot trade characters: "ab"
// then "c" differs from "a" then "bc".
std::uint64_t hashString(const std::string& s, std::uint64_t h) {
    return hashBytes(s.data(), s.size(), mix(h, s.size()));
}

// Each coordinate passes through 32 unsigned bits before it is widened; otherwise a negative one
// would fill the other's half with its sign.
std::uint64_t hashRect(const PixelRect& r, std::uint64_t h) {
    return mix(mix(h, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.x0)) << 32) |
                          static_cast<std::uint32_t>(r.y0)),
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.x1)) << 32) |
                   static_cast<std::uint32_t>(r.y1));
}

// An address may be used again by another picture once the first is freed, so the path is mixed in
// as well. The pixels are not read. A null picture hashes as address zero.
std::uint64_t hashPicture(const Texture* t, std::uint64_t h) {
    h = mix(h, reinterpret_cast<std::uintptr_t>(t));
    return t ? hashString(t->fullPath, h) : h;
}

}  // namespace

// Cuts a convex polygon by the rectangle's four sides in turn and measures what remains. At most
// 16 corners fit the buffers, and they must be given in order around the outline. A square from 0
// to 10 cut by a rectangle that starts at x = 5 and reaches beyond it elsewhere leaves 50.
double clippedArea(const Vec2* corners, int n, const PixelRect& r) {
    if (r.empty()) return 0;
    struct P {
        double x, y;
    };
    P a[16], b[16];
    int na = n;
    for (int i = 0; i < n; ++i) a[i] = {corners[i].x, corners[i].y};
    // Walks the edges from each corner's predecessor to the corner. The crossing is written before
    // the corner, which keeps the outline in order for the next side. When a side leaves nothing,
    // the later ones loop over no corners.
    auto clip = [&](auto inside, auto cross) {
        int nb = 0;
        for (int i = 0; i < na; ++i) {
            P cur = a[i], prev = a[(i + na - 1) % na];
            bool ci = inside(cur), pi = inside(prev);
            if (ci != pi && nb < 16) b[nb++] = cross(prev, cur);
            if (ci && nb < 16) b[nb++] = cur;
        }
        na = nb;
        std::copy(b, b + nb, a);
    };
    // The division is by a non-zero number, since a crossing is asked for only when p and q lie on
    // different sides of x.
    auto atX = [](double x) {
        return [x](P p, P q) { return P{x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; };
    };
    auto atY = [](double y) {
        return [y](P p, P q) { return P{p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; };
    };
    double x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    clip([x0](P p) { return p.x >= x0; }, atX(x0));
    clip([x1](P p) { return p.x <= x1; }, atX(x1));
    clip([y0](P p) { return p.y >= y0; }, atY(y0));
    clip([y1](P p) { return p.y <= y1; }, atY(y1));
    // The shoelace sum is negative for one direction of winding, hence the absolute value below.
    double s = 0;
    for (int i = 0; i < na; ++i) {
        const P &p = a[i], &q = a[(i + 1) % na];
        s += p.x * q.y - q.x * p.y;
    }
    return std::abs(s) / 2;
}

// The margin is added in the text's own space, so it scales and turns with the text. An outline of
// 3 on a 100 by 20 text gives g = 5 and a box from -5, -5 of 110 by 30 before the transform.
Rect Renderer::textBounds(const TextCommand& t) {
    float g = static_cast<float>(t.outlineWidth) + 2;
    return t.world.applyRect({-g, -g, t.contentSize.width + 2 * g, t.contentSize.height + 2 * g});
}

// Drops empty areas, then joins the rest until at most `most` remain; `most` must be at least 1,
// as the last loop needs a pair to join. The results may still overlap. More than 64 areas become
// one box at once, because the pair searches below start again after each merge.
std::vector<PixelRect> mergeAreas(std::vector<PixelRect> areas, std::size_t most) {
    areas.erase(std::remove_if(areas.begin(), areas.end(), [](const PixelRect& r) { return r.empty(); }),
                areas.end());
    if (areas.size() > 64) {
        PixelRect all;
        for (const auto& r : areas) all = all.unite(r);
        return {all};
    }
    // Two areas become one when their box wastes under a quarter of it (they overlap or nearly touch), and
    // no more pixels than drawing one more area costs: a small area beside a large one stays apart.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                // Two 100 by 100 areas 10 pixels apart have a box of 21000 for 20000 used, so they
                // merge. Two of 1000 by 1000 that are 20 apart pass the share test too, but waste
                // 20000 pixels, above kWasteMost, and stay apart.
                PixelRect u = areas[i].unite(areas[j]);
                long long both = areas[i].area() + areas[j].area() - areas[i].intersect(areas[j]).area();
                if (3 * u.area() <= 4 * both && u.area() - both <= kWasteMost) {
                    // The search restarts after a merge, since the grown box may now be worth
                    // joining with an area already passed over.
                    areas[i] = u;
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
    }
    while (areas.size() > most) {  // the pair whose union adds the fewest pixels
        std::size_t bi = 0, bj = 1;
        long long best = -1;
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                long long extra = areas[i].unite(areas[j]).area() - areas[i].area() - areas[j].area();
                if (best < 0 || extra < best) best = extra, bi = i, bj = j;
            }
        areas[bi] = areas[bi].unite(areas[bj]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bj));
    }
    return areas;
}

namespace {

// `r` less `hole`: at most four strips around it.
void cutAway(std::vector<PixelRect>& out, const PixelRect& r, const PixelRect& hole) {
    PixelRect h = hole.intersect(r);
    if (h.empty()) {
        out.push_back(r);
        return;
    }
    // The first two strips take the full width and the other two only the hole's height, so no
    // pixel is in two strips. A 10 by 10 area with a hole from 2, 3 to 8, 7 gives 30 + 30 + 8 + 8
    // = 76 pixels, which is 100 less the hole's 24.
    for (PixelRect strip : {PixelRect{r.x0, r.y0, r.x1, h.y0}, PixelRect{r.x0, h.y1, r.x1, r.y1},
                            PixelRect{r.x0, h.y0, h.x0, h.y1}, PixelRect{h.x1, h.y0, r.x1, h.y1}})
        if (!strip.empty()) out.push_back(strip);
}

}  // namespace

// With nothing to compare against, the next finish() draws the whole frame.
void DamageTracker::forget() {
    havePrevious_ = false;
    previous_.clear();
    previousParts_.clear();
    history_.clear();
}

// Starts a recording. The surface is asked for each frame because its size, layout and pixel age
// may change; when it reports no size, the rounded canvas size stands in, at least one pixel each
// way. The backend is kept by pointer and must live until finish().
void DamageTracker::begin(Renderer& backend, Size canvas) {
    backend_ = &backend;
    canvas_ = canvas;
    surface_ = backend.surface();
    if (surface_.width <= 0 || surface_.height <= 0) {
        surface_.width = std::max(1, static_cast<int>(std::lround(canvas.width)));
        surface_.height = std::max(1, static_cast<int>(std::lround(canvas.height)));
    }
    // Surface pixels per canvas unit: 1080 pixels for a canvas 720 wide give 1.5.
    sx_ = canvas.width > 0 ? static_cast<float>(surface_.width) / canvas.width : 1;
    sy_ = canvas.height > 0 ? static_cast<float>(surface_.height) / canvas.height : 1;
    screen_ = {0, 0, surface_.width, surface_.height};
    shadeExact_ = true;
    // finish() swaps items_ and parts_ with the previous frame's, so what is cleared here is the
    // frame before last. previous_ and previousParts_ must stay for the comparison.
    cmds_.clear();
    vertices_.clear();
    texts_.clear();
    clips_.clear();
    levels_.clear();
    items_.clear();
    parts_.clear();
}

// Rounds outward before adding the margin: at 1.5 pixels per unit, x from 10.2 to 20 is 15.3 to 30
// and becomes 14 to 31.
PixelRect DamageTracker::toPixels(float x0, float y0, float x1, float y1) const {
    // one pixel more on every side: filtering and rasterising never reach further
    double a = std::floor(x0 * sx_) - 1, b = std::floor(y0 * sy_) - 1;
    double c = std::ceil(x1 * sx_) + 1, d = std::ceil(y1 * sy_) + 1;
    // A box that cannot be placed counts as the whole screen: too much is drawn, but no change is
    // missed. The values are clamped as doubles below because converting one outside the range of
    // int is undefined.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) return screen_;
    auto clampX = [&](double v) { return static_cast<int>(std::clamp(v, 0.0, double(screen_.x1))); };
    auto clampY = [&](double v) { return static_cast<int>(std::clamp(v, 0.0, double(screen_.y1))); };
    return {clampX(a), clampY(b), clampX(c), clampY(d)};
}

PixelRect DamageTracker::boxOf(const Vec2* p, std::size_t n) const {
    if (n == 0) return {};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (std::size_t i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
        // std::min and std::max as called here keep the old bound when the new value is NaN, so a
        // bad corner would vanish from the box without this test. One in the first corner stays in
        // the bounds and is caught after the loop.
        if (std::isnan(p[i].x) || std::isnan(p[i].y)) return screen_;
    }
    if (std::isnan(x0) || std::isnan(y0)) return screen_;
    return toPixels(x0, y0, x1, y1);
}

// Completes a draw with the state around it and records it. The clip goes into the hash, so the
// same draw under another scissor counts as changed.
void DamageTracker::addDraw(Cmd c, std::uint64_t contentHash) {
    c.clip = clips_.empty() ? screen_ : clips_.back();
    c.box = c.box.intersect(c.clip);
    std::uint64_t h = hashRect(c.clip, contentHash);
    // While a mask is being drawn, its draws make no item of their own: their hashes and boxes
    // gather in the level, and every draw inside the mask takes them over. A changed mask thus
    // damages its content. A mask draw cannot hide anything either, so its opaque part is dropped.
    if (!levels_.empty() && !levels_.back().content) {
        Level& top = levels_.back();
        c.mask = true;
        c.opaque = {};
        top.hash = mix(top.hash, h);
        top.maskBox = top.maskBox.unite(c.box);
    } else {
        // All enclosing levels count, not just the innermost. An inverted mask shows content
        // outside its shape, so its box must not cut anything.
        for (std::size_t k = 0; k < levels_.size(); ++k) {
            h = mix(h, levels_[k].hash);
            // (a backend clips with at most 8 levels; content deeper than that may show unclipped)
            if (!levels_[k].inverted && k < 8) c.box = c.box.intersect(levels_[k].maskBox);
        }
        // Content under a mask may have holes where the mask rejects it, so it cannot serve as a
        // cover.
        if (!levels_.empty()) c.opaque = {};
    }
    c.opaque = c.opaque.intersect(c.clip);
    if (c.opaque.empty() || !levels_.empty()) c.slide = 0;
    if (c.slide) c.slide = hashRect(c.clip, c.slide), c.columns = c.columns.intersect(c.box);
    c.hash = h;
    if (c.partsCount) {  // each group's box, cut as the whole is
        // This draw's parts are the last in parts_, so they can be packed in place and the array
        // cut behind them. When none are left, the draw's single box is used instead.
        std::uint32_t kept = c.partsFirst;
        for (std::uint32_t k = c.partsFirst; k < c.partsFirst + c.partsCount; ++k) {
            PixelRect r = parts_[k].intersect(c.box);
            if (!r.empty()) parts_[kept++] = r;
        }
        parts_.resize(kept);
        c.partsCount = kept - c.partsFirst;
        if (c.mask || !c.partsCount) parts_.resize(c.partsFirst), c.partsCount = 0;
    }
    // There is one item for each draw that is not a mask, in the order of cmds_. findHidden()
    // pairs the two lists by counting and depends on this.
    if (!c.mask) items_.push_back({h, c.box, false, c.slide, c.columns, c.partsFirst, c.partsCount});
    cmds_.push_back(c);
}

// Finds the screen pixels that the given rectangle of the picture surely fills when shown by this
// one quad. Anything uncertain (a turn, a skew, a tint with opacity below 255, another blend)
// returns an empty box. That costs some extra drawing, whereas a box too large would make draws
// that can be seen be skipped.
PixelRect DamageTracker::shownOf(const Texture* t, const QuadVertex* v, BlendFunc blend, int x, int y, int w,
                                 int h) const {
    if (!t || w <= 0 || h <= 0 || t->width <= 0 || t->height <= 0) return {};
    // Under these two blends a fully opaque pixel replaces what lies below it.
    if (blend.src != 1 || (blend.dst != 0x303 && blend.dst != 0)) return {};
    for (int i = 0; i < 4; ++i)
        if (v[i].color.a != 255) return {};
    // an upright rectangle (bottom-left, bottom-right, top-left, top-right), its picture not turned
    if (v[0].pos.y != v[1].pos.y || v[2].pos.y != v[3].pos.y || v[0].pos.x != v[2].pos.x ||
        v[1].pos.x != v[3].pos.x || v[0].uv.y != v[1].uv.y || v[2].uv.y != v[3].uv.y ||
        v[0].uv.x != v[2].uv.x || v[1].uv.x != v[3].uv.x)
        return {};
    float ua = v[0].uv.x, ub = v[1].uv.x, vb = v[0].uv.y, vt = v[2].uv.y;
    if (ua == ub || vb == vt) return {};
    float ou0 = static_cast<float>(x) / t->width, ou1 = static_cast<float>(x + w) / t->width;
    float ov0 = static_cast<float>(y) / t->height, ov1 = static_cast<float>(y + h) / t->height;
    // Narrows the rectangle to the part of the picture the quad shows; min and max allow for a
    // mirrored picture, where ua is above ub.
    ou0 = std::max(ou0, std::min(ua, ub)), ou1 = std::min(ou1, std::max(ua, ub));
    ov0 = std::max(ov0, std::min(vb, vt)), ov1 = std::min(ov1, std::max(vb, vt));
    if (ou0 >= ou1 || ov0 >= ov1) return {};
    // Places along the quad follow its texture coordinates evenly: with x from 100 to 300 and u
    // from 0 to 1, u = 0.25 lands at 150.
    auto xAt = [&](float u) { return v[0].pos.x + (u - ua) / (ub - ua) * (v[1].pos.x - v[0].pos.x); };
    auto yAt = [&](float w) { return v[0].pos.y + (w - vb) / (vt - vb) * (v[2].pos.y - v[0].pos.y); };
    double xa = xAt(ou0) * sx_, xb = xAt(ou1) * sx_, ya = yAt(ov0) * sy_, yb = yAt(ov1) * sy_;
    if (xa > xb) std::swap(xa, xb);
    if (ya > yb) std::swap(ya, yb);
    if (!std::isfinite(xa) || !std::isfinite(xb) || !std::isfinite(ya) || !std::isfinite(yb)) return {};
    // the pixels whose centres lie inside
    auto inward = [](double lo, double hi, int limit, int& a, int& b) {
        // An edge pair from 10.2 to 20.7 gives 10 and 21: pixel 10 has its centre at 10.5 and
        // pixel 20 at 20.5, both inside.
        a = static_cast<int>(std::clamp(std::ceil(lo - 0.5), 0.0, double(limit)));
        b = static_cast<int>(std::clamp(std::floor(hi - 0.5) + 1, 0.0, double(limit)));
    };
    PixelRect r;
    inward(xa, xb, screen_.x1, r.x0, r.x1);
    inward(ya, yb, screen_.y1, r.y0, r.y1);
    if (r.empty() || !backend_->drawsPicture(t)) return {};
    return r;
}

// The box of what the quads can change on screen, leaving out the clear margins of the picture
// where the blend or the alpha test ignores them. A corner that is NaN gives the whole screen, and
// quads that show only clear pixels give an empty box.
PixelRect DamageTracker::quadsBox(const Texture* t, const QuadVertex* v, std::size_t count,
                                  BlendFunc blend) const {
    bool maskPhase = !levels_.empty() && !levels_.back().content;
    // clear pixels leave colour alone under these blends, and stencil alone under an alpha test
    bool clearKeeps =
        maskPhase ? levels_.back().threshold < 1 : blend.dst == 1 || blend.dst == 0x303 || blend.dst == 0x301;
    bool part =
        clearKeeps && t && t->valid && t->width > 0 && t->height > 0 &&
        (t->visibleX > 0 || t->visibleY > 0 || t->visibleWidth < t->width || t->visibleHeight < t->height);
    float vu0 = 0, vu1 = 1, vv0 = 0, vv1 = 1;
    if (part) {
        vu0 = static_cast<float>(t->visibleX) / t->width;
        vu1 = static_cast<float>(t->visibleX + t->visibleWidth) / t->width;
        vv0 = static_cast<float>(t->visibleY) / t->height;
        vv1 = static_cast<float>(t->visibleY + t->visibleHeight) / t->height;
    }
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add = [&](Vec2 p) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    };
    for (std::size_t k = 0; k < count; ++k) {
        const QuadVertex* c = v + k * 4;
        for (int i = 0; i < 4; ++i)
            if (std::isnan(c[i].pos.x) || std::isnan(c[i].pos.y)) return screen_;
        float ua = c[0].uv.x, ub = c[1].uv.x, vb = c[0].uv.y, va = c[2].uv.y;
        Vec2 o = c[0].pos, eu = c[1].pos - c[0].pos, ev = c[2].pos - c[0].pos;
        // `far` is how far the fourth corner lies from where a parallelogram would have it. Only
        // if that is under a hundredth of a unit can a point of the picture be placed by steps
        // along two sides, as done below; this holds for turned quads too. Other quads use all
        // four corners.
        Vec2 far = c[1].pos + ev - c[3].pos;
        bool shaped = part && c[1].uv.y == vb && c[2].uv.x == ua && c[3].uv.x == ub && c[3].uv.y == va &&
                      ua != ub && va != vb && std::abs(far.x) < 1e-2f && std::abs(far.y) < 1e-2f;
        if (!shaped) {
            for (int i = 0; i < 4; ++i) add(c[i].pos);
            continue;
        }
        // the visible part of the picture inside the quad's own part of it, through the quad's sides
        float su0 = std::max(vu0, std::min(ua, ub)), su1 = std::min(vu1, std::max(ua, ub));
        float sv0 = std::max(vv0, std::min(va, vb)), sv1 = std::min(vv1, std::max(va, vb));
        if (su0 >= su1 || sv0 >= sv1) continue;  // only clear pixels
        for (float u : {su0, su1})
            for (float w : {sv0, sv1}) {
                // For a picture 100 wide, visible from 25 to 75 and shown whole on an upright quad
                // from x = 0 to 200, s is 0.25 and 0.75, so the box runs from 50 to 150.
                float s = (u - ua) / (ub - ua), r = (w - vb) / (va - vb);
                add({o.x + eu.x * s + ev.x * r, o.y + eu.y * s + ev.y * r});
            }
    }
    if (x0 > x1) return {};
    return toPixels(x0, y0, x1, y1);
}

// Records the quads with the current shade already applied. The vertices are copied, so the caller
// may reuse its own at once, and the command keeps an index rather than a pointer because
// vertices_ moves as it grows.
void DamageTracker::drawQuads(const Texture* texture, const QuadVertex* v, std::size_t count,
                              BlendFunc blend) {
    if (count == 0) return;
    // Every picture of the frame is made ready in drawing order, drawn again or not, so the backend
    // holds the same pictures the same way as when it draws everything.
    backend_->pictureShown(texture);
    Cmd c(Op::Quads);
    c.texture = texture;
    c.blend = blend;
    c.first = static_cast<std::uint32_t>(vertices_.size());
    c.count = static_cast<std::uint32_t>(count);
    vertices_.insert(vertices_.end(), v, v + count * 4);
    const bool maskPhase = !levels_.empty() && !levels_.back().content;
    if (shade_ != 255 && !maskPhase && !shadesExactly(blend)) shadeExact_ = false;
    if (shade_ != 255)
        for (auto it = vertices_.end() - static_cast<std::ptrdiff_t>(count * 4); it != vertices_.end(); ++it)
            it->color = shaded(it->color, shade_);
    // From here on v is the shaded copy, so a change of shade alone changes the hash. The pointer
    // holds only until vertices_ grows again.
    v = &vertices_[c.first];
    c.box = quadsBox(texture, v, count, blend);
    if (count > 1 && c.box.area() > kSpreadMost) {
        // Many quads spread wide (a particle system's burst) damage the boxes of their groups, by where
        // they lie in a grid over their box, rather than the box of them all: scattered stars leave most
        // of it alone.
        const int w = c.box.x1 - c.box.x0, hgt = c.box.y1 - c.box.y0;
        PixelRect groups[kGrid * kGrid];
        for (std::size_t q = 0; q < count; ++q) {
            PixelRect r = quadsBox(texture, v + 4 * q, 1, blend);
            if (r.empty()) continue;
            // Uses twice the quad's centre to stay in whole numbers: in a box from 0 to 800, a
            // quad from 500 to 540 gives 1040 * 4 / 1600, which is column 2. The box is larger
            // than kSpreadMost here, so neither w nor hgt is zero.
            int gx = std::clamp((r.x0 + r.x1 - 2 * c.box.x0) * kGrid / (2 * w), 0, kGrid - 1);
            int gy = std::clamp((r.y0 + r.y1 - 2 * c.box.y0) * kGrid / (2 * hgt), 0, kGrid - 1);
            groups[gy * kGrid + gx] = groups[gy * kGrid + gx].unite(r);
        }
        c.partsFirst = static_cast<std::uint32_t>(parts_.size());
        for (const PixelRect& g : groups)
            if (!g.empty()) parts_.push_back(g);
        c.partsCount = static_cast<std::uint32_t>(parts_.size()) - c.partsFirst;
    }
    // Each kind of draw starts its hash from a number of its own (1 here, 2 for text, 3 for
    // solids), so equal bytes of different kinds do not match.
    std::uint64_t h = mix(hashPicture(texture, 1), (std::uint64_t{blend.src} << 32) | blend.dst);
    if (count == 1 && texture) {
        c.opaque = shownOf(texture, v, blend, texture->opaqueX, texture->opaqueY, texture->opaqueWidth,
                           texture->opaqueHeight);
        if (!c.opaque.empty() && texture->columnsWidth > 0) {
            c.columns = shownOf(texture, v, blend, texture->columnsX, texture->columnsY, texture->columnsWidth,
                                texture->columnsHeight);
            // everything but the corners' heights
            c.slide = 5;
            for (int i = 0; i < 4; ++i) {
                // The colour's bytes are copied as they are into the fourth slot. With the y
                // position left out, the same picture moved only up or down keeps its slide value,
                // while a sideways move or another part of the picture changes it.
                float k[5] = {v[i].pos.x, v[i].uv.x, v[i].uv.y, 0, 0};
                std::memcpy(&k[3], &v[i].color, sizeof v[i].color);
                c.slide = hashBytes(k, sizeof k, c.slide);
            }
            // Zero means the draw has no slide, so the lowest bit is set.
            c.slide = mix(c.slide, h) | 1;
        }
    }
    addDraw(c, hashBytes(v, count * 4 * sizeof(QuadVertex), h));
}

void DamageTracker::drawText(const TextCommand& t) {
    Cmd c(Op::Text);
    c.first = static_cast<std::uint32_t>(texts_.size());
    texts_.push_back(t);
    texts_.back().shade = shaded(t.shade, shade_);
    Rect b = backend_->textBounds(t);
    // A text without size gets an empty box and causes no damage, but it is still recorded, so
    // finish() can report it to the backend as shown.
    c.box = b.size.width <= 0 || b.size.height <= 0 ? PixelRect{}
                                                    : toPixels(b.minX(), b.minY(), b.maxX(), b.maxY());
    std::uint64_t h = hashString(t.text, 2);
    h = hashString(t.fontPath, h);
    float f[4] = {t.fontSize, t.maxLineWidth, t.contentSize.width, t.contentSize.height};
    h = hashBytes(f, sizeof f, h);
    // The fields are listed one by one because the command's raw bytes would include string
    // pointers and padding. The outline width takes two bytes: 300 becomes 44 and 1.
    std::uint8_t k[13] = {t.bold,
                          static_cast<std::uint8_t>(t.align),
                          t.color.r,
                          t.color.g,
                          t.color.b,
                          t.color.a,
                          t.outlineColor.r,
                          t.outlineColor.g,
                          t.outlineColor.b,
                          t.outlineColor.a,
                          static_cast<std::uint8_t>(t.outlineWidth),
                          static_cast<std::uint8_t>(t.outlineWidth >> 8),
                          texts_.back().shade};
    h = hashBytes(k, sizeof k, h);
    float m[6] = {t.world.a, t.world.b, t.world.c, t.world.d, t.world.tx, t.world.ty};
    addDraw(c, hashBytes(m, sizeof m, h));
}

// A solid is stored as four vertices like a quad, so fillOf() and replay() can read both the same
// way.
void DamageTracker::drawSolid(const Vec2 corners[4], Color4B color) {
    color = shaded(color, shade_);
    Cmd c(Op::Solid);
    c.color = color;
    c.first = static_cast<std::uint32_t>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], {}, color});
    c.box = boxOf(corners, 4);
    addDraw(c, hashBytes(&vertices_[c.first], 4 * sizeof(QuadVertex), 3));
}

// The command keeps the rectangle in canvas units for the replay, while clips_ holds it in pixels.
void DamageTracker::pushScissor(const Rect& r) {
    Cmd c(Op::PushScissor);
    c.rect = r;
    cmds_.push_back(c);
    auto cl = [](double v, int hi) { return static_cast<int>(std::clamp(v, 0.0, double(hi))); };
    PixelRect p{cl(std::floor(r.minX() * sx_), screen_.x1), cl(std::floor(r.minY() * sy_), screen_.y1),
                cl(std::ceil(r.maxX() * sx_), screen_.x1), cl(std::ceil(r.maxY() * sy_), screen_.y1)};
    // Each entry is already cut by the one around it, so the last one alone tells what is visible.
    p = p.intersect(clips_.empty() ? screen_ : clips_.back());
    // All empty clips become the same value, so draws that show nothing do not seem changed
    // because their clip moved.
    if (p.empty()) p = {};
    clips_.push_back(p);
}

void DamageTracker::popScissor() {
    cmds_.emplace_back(Op::PopScissor);
    if (!clips_.empty()) clips_.pop_back();
}

// Opens a mask level. Draws up to beginStencilContent() shape the mask, and those from there to
// endStencil() are cut by it. The threshold and direction start the level's hash, so changing
// either damages the content.
void DamageTracker::beginStencil(float threshold, bool inverted) {
    Cmd c(Op::Stencil);
    c.threshold = threshold;
    c.inverted = inverted;
    cmds_.push_back(c);
    float th = threshold;
    levels_.push_back({mix(hashOf(th, 4), inverted), {}, inverted, false, threshold});
}

void DamageTracker::beginStencilContent() {
    if (!levels_.empty()) {
        levels_.back().content = true;
        // Remembers the place of the command added just below, by index since cmds_ may move;
        // endStencil() fills in its box once the mask is complete.
        levels_.back().contentAt = cmds_.size();
    }
    cmds_.emplace_back(Op::Content);
}

void DamageTracker::endStencil() {
    Cmd& end = cmds_.emplace_back(Op::EndStencil);
    if (levels_.empty()) return;
    // Content shows only where the mask drew: it is clipped to the mask's box too (count 1 on both ends),
    // so what the stencil would reject is not filled.
    const Level& l = levels_.back();
    // The limit of 8 levels matches the one in addDraw(), so the scissor in the replay and the
    // recorded boxes agree.
    if (!l.inverted && levels_.size() <= 8 && l.contentAt != SIZE_MAX) {
        Cmd& content = cmds_[l.contentAt];
        content.box = l.maskBox;
        content.count = end.count = 1;
    }
    levels_.pop_back();
}

// Compares the two frames' items as ordered lists. Equal draws at both ends are set aside, draws
// unique to each frame are matched in the middle, and what remains unmatched is damage: the new
// box where a draw appeared and the old box where one went away. A moved draw gives both. `whole`
// is set when the merged areas reach kWholeShare of the screen.
std::vector<PixelRect> DamageTracker::changedAreas(bool& whole) {
    std::vector<PixelRect> out;
    const auto& now = items_;
    const auto& was = previous_;
    // The box is compared as well because it depends on things the hash does not hold, such as the
    // visible rectangle of the picture.
    auto same = [](const Item& a, const Item& b) { return a.hash == b.hash && a.box == b.box; };
    std::size_t n = now.size(), m = was.size(), p = 0, s = 0;
    while (p < n && p < m && same(now[p], was[p])) ++p;
    while (s < n - p && s < m - p && same(now[n - 1 - s], was[m - 1 - s])) ++s;
    // The rest: draws found once in each frame anchor the match, as long as they keep their order.
    struct Count {
        int inNow = 0, inWas = 0;
        std::size_t iNow = 0, iWas = 0;
    };
    std::unordered_map<std::uint64_t, Count> counts;
    counts.reserve((n - p - s) + (m - p - s));
    for (std::size_t i = p; i < n - s; ++i) {
        Count& c = counts[now[i].hash];
        ++c.inNow;
        c.iNow = i;
    }
    for (std::size_t j = p; j < m - s; ++j) {
        Count& c = counts[was[j].hash];
        ++c.inWas;
        c.iWas = j;
    }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (in now, in was), by now
    for (const auto& [h, c] : counts)
        if (c.inNow == 1 && c.inWas == 1 && same(now[c.iNow], was[c.iWas]))
            pairs.emplace_back(c.iNow, c.iWas);
    // The map gives its entries in no fixed order, and the search below needs them by their place
    // in the new frame.
    std::sort(pairs.begin(), pairs.end());
    // the longest run of pairs increasing in `was` too
    std::vector<std::size_t> tails, parent(pairs.size());
    std::vector<std::size_t> tailIdx;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        // tails holds, for each length, the smallest old place at which a run of that length can
        // end. Old places 5, 1, 2 leave 1, 2 as the run; the draw from place 5 is not an anchor,
        // because draws that changed places may overlap differently and must be drawn again.
        auto it = std::lower_bound(tails.begin(), tails.end(), pairs[k].second);
        std::size_t pos = static_cast<std::size_t>(it - tails.begin());
        parent[k] = pos > 0 ? tailIdx[pos - 1] : SIZE_MAX;
        if (it == tails.end()) {
            tails.push_back(pairs[k].second);
            tailIdx.push_back(k);
        } else {
            *it = pairs[k].second;
            tailIdx[pos] = k;
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> anchors;
    for (std::size_t k = tailIdx.empty() ? SIZE_MAX : tailIdx.back(); k != SIZE_MAX; k = parent[k])
        anchors.push_back(pairs[k]);
    std::reverse(anchors.begin(), anchors.end());
    // A last anchor where the equal end begins lets the loop below handle the final gap like the
    // others.
    anchors.emplace_back(n - s, m - s);
    // between anchors, equal draws at either end of the gap still match
    std::size_t a = p, b = p;
    for (auto [an, bn] : anchors) {
        std::size_t a1 = an, b1 = bn;
        while (a < a1 && b < b1 && same(now[a], was[b])) ++a, ++b;
        while (a < a1 && b < b1 && same(now[a1 - 1], was[b1 - 1])) --a1, --b1;
        // a picture that slid up or down leaves alone where its one-coloured columns lay both times
        std::vector<PixelRect>& still = stillScratch_;
        std::vector<char>& slid = slidScratch_;
        still.assign(a1 - a, PixelRect{});
        slid.assign(b1 - b, 0);
        for (std::size_t i = a; i < a1; ++i) {
            if (!now[i].slide || now[i].hidden) continue;
            // The match must be the only one in this gap in both frames; with two alike, it is
            // unclear which went where. seen = 2 marks a double found in the new frame.
            std::size_t found = SIZE_MAX, seen = 0;
            for (std::size_t j = b; j < b1; ++j)
                if (was[j].slide == now[i].slide) ++seen, found = j;
            for (std::size_t k = a; k < a1 && seen == 1; ++k)
                if (k != i && now[k].slide == now[i].slide) seen = 2;
            if (seen != 1 || was[found].hidden) continue;
            still[i - a] = now[i].columns.intersect(was[found].columns);
            if (still[i - a].empty()) continue;
            // Columns that lay from row 100 to 400 and now lie from 150 to 450 keep rows 150 to
            // 400, so only the rest of the old box is damage. slid stops the old box from being
            // added again in full below.
            cutAway(out, was[found].box, still[i - a]);
            slid[found - b] = 1;
        }
        // A hidden draw adds nothing, as a change in what covers it brings its own damage. For a
        // draw that did not slide, `still` is empty and its box goes in whole.
        for (std::size_t i = a; i < a1; ++i)
            if (now[i].hidden)
                continue;
            else if (now[i].partsCount)
                out.insert(out.end(), parts_.begin() + now[i].partsFirst,
                           parts_.begin() + now[i].partsFirst + now[i].partsCount);
            else
                cutAway(out, now[i].box, still[i - a]);
        for (std::size_t j = b; j < b1; ++j)
            if (was[j].hidden || slid[j - b])
                continue;
            else if (was[j].partsCount)
                out.insert(out.end(), previousParts_.begin() + was[j].partsFirst,
                           previousParts_.begin() + was[j].partsFirst + was[j].partsCount);
            else
                out.push_back(was[j].box);
        a = an + 1, b = bn + 1;
    }
    whole = false;
    out = mergeAreas(std::move(out), kMostAreas);
    double covered = 0;
    for (const auto& r : out) covered += static_cast<double>(r.area());
    if (covered >= kWholeShare * static_cast<double>(screen_.area())) whole = true;
    return out;
}

// Estimates how many pixels the draw fills inside the area, for the frame's measure only; it does
// not affect what is drawn. A text counts as its whole box.
double DamageTracker::fillOf(const Cmd& c, const PixelRect& area) const {
    PixelRect r = area.intersect(c.clip);
    if (r.empty()) return 0;
    if (c.op == Op::Text) return static_cast<double>(c.box.intersect(r).area());
    double sum = 0;
    std::size_t quads = c.op == Op::Solid ? 1 : c.count;
    for (std::size_t q = 0; q < quads; ++q) {
        const QuadVertex* v = &vertices_[c.first + q * 4];
        // Quads store their corners row by row, so the last two are swapped to go around the
        // outline. Otherwise the sides would cross and the measured area would cancel out.
        Vec2 poly[4] = {{v[0].pos.x * sx_, v[0].pos.y * sy_},
                        {v[1].pos.x * sx_, v[1].pos.y * sy_},
                        {v[3].pos.x * sx_, v[3].pos.y * sy_},
                        {v[2].pos.x * sx_, v[2].pos.y * sy_}};
        sum += clippedArea(poly, 4, r);
    }
    return sum;
}

// Runs the recorded commands for one area and returns the pixels filled. Scissor and stencil
// commands run even when they lie outside the area, so that every push keeps its pop; only draws
// are left out. With skipCovered false, each draw that touches the area is drawn, hidden or not.
double DamageTracker::replay(const PixelRect& area, bool partial, bool skipCovered,
                             std::vector<char>& drawn) {
    Renderer& b = *backend_;
    std::vector<std::size_t> covers;  // draws with an opaque part in the area
    // Becomes true only when a single draw fills the whole area; two that fill it between them do
    // not count.
    bool covered = false;
    if (skipCovered)
        for (std::size_t j = 0; j < cmds_.size(); ++j)
            if (cmds_[j].opaque.intersects(area)) {
                covers.push_back(j);
                covered = covered || cmds_[j].opaque.contains(area);
            }
    if (partial) b.beginArea(area, !covered);
    double fill = 0;
    for (std::size_t i = 0; i < cmds_.size(); ++i) {
        const Cmd& c = cmds_[i];
        switch (c.op) {
            case Op::PushScissor:
                b.pushScissor(c.rect);
                continue;
            case Op::PopScissor:
                b.popScissor();
                continue;
            case Op::Stencil:
                b.beginStencil(c.threshold, c.inverted);
                continue;
            case Op::Content:
                b.beginStencilContent();
                // The box goes back from pixels to canvas units, which pushScissor() takes. The
                // same test guards the pop at Op::EndStencil, and the two must stay alike.
                if (skipCovered && c.count)
                    b.pushScissor(Rect(c.box.x0 / sx_, c.box.y0 / sy_, (c.box.x1 - c.box.x0) / sx_,
                                       (c.box.y1 - c.box.y0) / sy_));
                continue;
            case Op::EndStencil:
                if (skipCovered && c.count) b.popScissor();
                b.endStencil();
                continue;
            default:
                break;
        }
        if (!c.box.intersects(area)) continue;
        if (!c.mask && !covers.empty()) {
            PixelRect mine = c.box.intersect(area);
            // covers is in ascending order, so this finds the covers drawn after i; an earlier one
            // lies underneath and hides nothing of it. Only the part of the draw within this area
            // has to be covered.
            auto later = std::upper_bound(covers.begin(), covers.end(), i);
            bool hidden = std::any_of(later, covers.end(),
                                      [&](std::size_t j) { return cmds_[j].opaque.contains(mine); });
            if (hidden) continue;
        }
        // The marks are shared by all the areas of a frame, so a draw counts as drawn if any area
        // needed it.
        drawn[i] = 1;
        fill += fillOf(c, area);
        if (c.op == Op::Quads)
            b.drawQuads(c.texture, &vertices_[c.first], c.count, c.blend);
        else if (c.op == Op::Text)
            b.drawText(texts_[c.first]);
        else {
            Vec2 p[4] = {vertices_[c.first].pos, vertices_[c.first + 1].pos, vertices_[c.first + 2].pos,
                         vertices_[c.first + 3].pos};
            b.drawSolid(p, c.color);
        }
    }
    if (partial) b.endArea();
    return fill;
}

// Splits an area around its largest opaque cover. replay() skips a draw only if it is covered
// throughout the area, so a background that sticks out past a window would otherwise be filled
// under it too. The pieces do not overlap and together make up the area.
std::vector<PixelRect> DamageTracker::piecesOf(const PixelRect& area) const {
    PixelRect inner;
    for (const Cmd& c : cmds_) {
        PixelRect r = c.opaque.intersect(area);
        if (r != area && r.area() > inner.area()) inner = r;  // one covering it all hides without a cut
    }
    // a small cover saves less than drawing the strips again costs
    if (inner.area() * 4 < area.area()) return {area};
    // a pixel inside the cover's edge, as its filtering at a fractional place may show what lies under
    inner = inner.intersect({inner.x0 + 1, inner.y0 + 1, inner.x1 - 1, inner.y1 - 1});
    if (inner.empty()) return {area};  // a cover a pixel or two thin leaves nothing to cut away
    // In a 1000 by 1000 area, a cover of 800 by 600 is 48 percent, above the quarter needed; the
    // inner piece is then 798 by 598, with up to four strips around it.
    std::vector<PixelRect> pieces{inner};
    for (PixelRect strip :
         {PixelRect{area.x0, area.y0, area.x1, inner.y0}, PixelRect{area.x0, inner.y1, area.x1, area.y1},
          PixelRect{area.x0, inner.y0, inner.x0, inner.y1}, PixelRect{inner.x1, inner.y0, area.x1, inner.y1}})
        if (!strip.empty()) pieces.push_back(strip);
    return pieces;
}

// Marks the items whose whole box lies under one later opaque draw. It must run before
// changedAreas(), which reads the marks.
void DamageTracker::findHidden() {
    std::vector<std::size_t> covers;
    for (std::size_t j = 0; j < cmds_.size(); ++j)
        if (!cmds_[j].opaque.empty()) covers.push_back(j);
    if (covers.empty()) return;
    std::size_t item = 0;
    for (std::size_t i = 0; i < cmds_.size(); ++i) {
        const Cmd& c = cmds_[i];
        // Skips exactly the commands that addDraw() gave no item, so that `item` stays in step.
        if (c.mask || (c.op != Op::Quads && c.op != Op::Text && c.op != Op::Solid)) continue;
        auto later = std::upper_bound(covers.begin(), covers.end(), i);
        items_[item++].hidden =
            std::any_of(later, covers.end(), [&](std::size_t j) { return cmds_[j].opaque.contains(c.box); });
    }
}

// Draws the recorded frame and makes it the one to compare with next. It does nothing before the
// first begin().
void DamageTracker::finish() {
    if (!backend_) return;
    findHidden();
    Renderer& b = *backend_;
    FrameMeasure m;
    m.screen = std::max(1.0, static_cast<double>(screen_.area()));
    int age = surface_.age;
    // What changed since the last frame (all of it when there is nothing to compare with).
    bool comparable = !fullRedraw_ && havePrevious_ && lastBackend_ == backend_->id() &&
                      surface_.width == lastSurface_.width && surface_.height == lastSurface_.height &&
                      surface_.layout == lastSurface_.layout;
    bool whole = !comparable;
    std::vector<PixelRect> own = comparable ? changedAreas(whole) : std::vector<PixelRect>{};
    if (whole) own = {screen_};
    // The backend's pixels are `age` frames old: what changed in the frames since is drawn too.
    whole = whole || age <= 0 || static_cast<std::size_t>(age) > history_.size() + 1;
    std::vector<PixelRect> areas = own;
    if (!whole && age > 1) {
        // With age 3 the pixels lack this frame's changes and those of the two before it, so
        // history_[0] and history_[1] are added.
        for (int k = 1; k < age; ++k)
            areas.insert(areas.end(), history_[k - 1].begin(), history_[k - 1].end());
        areas = mergeAreas(std::move(areas), kMostAreas);
        double covered = 0;
        for (const auto& r : areas) covered += static_cast<double>(r.area());
        whole = covered >= kWholeShare * m.screen;
    }
    // Stored after the loop above, which expects the last frame at the front. It is `own` rather
    // than `areas`, since the history tells what each frame changed, not what one set of pixels
    // lacked.
    history_.push_front(own);
    if (history_.size() > kHistory) history_.pop_back();

    std::vector<char> drawn(cmds_.size(), 0);
    if (whole && fullRedraw_) {
        b.beginFrame();
        m.filled = replay(screen_, false, false, drawn);
        m.whole = true;
        m.damage = {screen_};
        m.damaged = m.screen;
    } else if (whole) {
        // The whole screen is drawn, but hidden draws are still skipped; with no useful cover
        // there is one piece, and it needs no area set.
        b.beginFrame();
        std::vector<PixelRect> pieces = piecesOf(screen_);
        if (pieces.size() == 1)
            m.filled = replay(screen_, false, true, drawn);
        else
            for (const PixelRect& p : pieces) m.filled += replay(p, true, true, drawn);
        m.whole = true;
        m.damage = {screen_};
        m.damaged = m.screen;
    } else {
        // If nothing changed, areas is empty and no draw is replayed, but the frame is still begun
        // and ended.
        b.beginPartialFrame();
        for (const PixelRect& r : areas) {
            for (const PixelRect& p : piecesOf(r)) m.filled += replay(p, true, true, drawn);
            m.damaged += static_cast<double>(r.area());
        }
        m.damage = std::move(areas);
    }
    // texts that stay on screen without being drawn again are still in use
    for (std::size_t i = 0; i < cmds_.size(); ++i)
        if (!drawn[i] && cmds_[i].op == Op::Text) b.textShown(texts_[cmds_[i].first]);
    b.endFrame();
    b.frameMeasured(m);
    last_ = std::move(m);
    // Items point into parts_ by index, so both must be swapped together or old items would read
    // the wrong boxes.
    previous_.swap(items_);
    previousParts_.swap(parts_);
    havePrevious_ = true;
    lastSurface_ = surface_;
    lastBackend_ = backend_->id();
}

}  // namespace engine
