// The dress-up scene's dustbin, sticker category buttons and the stickers, and the decoration shapes they
// share with the collecting game's falling objects.
#include <cmath>

#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"

namespace art {

using namespace style;

// Draws one shape centred on (cx, cy) in a square of about side `s`; the parts are given as
// fractions of the half size r, so the shape scales with it. Kinds wrap round at 14, so 14 is a
// heart again, and 13 falls to the default case. Colour `c` is the main colour of most shapes but
// just an accent on the crown, the thimble and the rainbow.
void decoration(Painter& p, int kind, Rgb c, double cx, double cy, double s) {
    cairo_t* cr = p.cr();
    double r = s / 2;
    switch (kind % 14) {
        case 0:  // heart
            p.heart(cx, cy - r * 0.05, r * 0.95);
            p.paint(gradient(mix(c, kWhite, 0.35), c));
            p.shine(cx - r * 0.4, cy + r * 0.35, r * 0.18, r * 0.12, 0.8);
            break;
        case 1:  // star
            p.star(cx, cy - r * 0.05, r * 0.95, r * 0.45, 5);
            p.paint(gradient(mix(c, kWhite, 0.35), c));
            break;
        case 2:  // flower
            for (int i = 0; i < 5; ++i) {
                double a = i * 2 * M_PI / 5;
                // Petals sit 72 degrees apart and reach 0.5 r + 0.42 r = 0.92 r from the centre.
                // The disc drawn after them covers the middle, where they overlap.
                p.circle(cx + std::cos(a) * r * 0.5, cy + std::sin(a) * r * 0.5, r * 0.42);
                p.paint(solid(c));
            }
            p.circle(cx, cy, r * 0.32);
            p.paint(solid(kSun));
            break;
        case 3:  // button with four holes
            p.circle(cx, cy, r * 0.9);
            p.paint(gradient(mix(c, kWhite, 0.3), c));
            p.circle(cx, cy, r * 0.62);
            p.line(2.5, mix(c, kInk, 0.4), 0.7);
            for (int i = 0; i < 4; ++i) {
                // The remainder picks left or right and the quotient below or above, so i = 0 to 3
                // gives (-, -), (+, -), (-, +) and (+, +).
                p.circle(cx + (i % 2 ? 1 : -1) * r * 0.22, cy + (i / 2 ? 1 : -1) * r * 0.22, r * 0.1);
                p.paint(plain(kInk, 0.8));
            }
            break;
        case 4:  // bow
            for (int side : {-1, 1}) {
                p.polygon(
                    {{cx, cy}, {cx + side * r * 0.95, cy + r * 0.6}, {cx + side * r * 0.95, cy - r * 0.6}});
                p.paint(solid(c));
            }
            // The knot comes after the two loops to cover the point where their triangles meet.
            p.circle(cx, cy, r * 0.24);
            p.paint(solid(mix(c, kInk, 0.2)));
            break;
        case 5:  // spool
            p.roundRect(cx - r * 0.7, cy - r * 0.9, r * 1.4, r * 0.3, 5);
            p.paint(solid(kWood));
            p.roundRect(cx - r * 0.55, cy - r * 0.62, r * 1.1, r * 1.24, 4);
            p.paint(gradient(mix(c, kWhite, 0.3), c));
            p.roundRect(cx - r * 0.7, cy + r * 0.6, r * 1.4, r * 0.3, 5);
            p.paint(solid(kWood));
            break;
        case 6:  // gem
            p.polygon({{cx - r * 0.9, cy + r * 0.3},
                       {cx - r * 0.5, cy + r * 0.8},
                       {cx + r * 0.5, cy + r * 0.8},
                       {cx + r * 0.9, cy + r * 0.3},
                       {cx, cy - r * 0.9}});
            p.paint(gradient(mix(c, kWhite, 0.5), c));
            p.polygon({{cx - r * 0.9, cy + r * 0.3}, {cx + r * 0.9, cy + r * 0.3}}, false);
            p.line(2.5, kWhite, 0.8);
            break;
        case 7:  // balloon
            // The string starts at cy - 0.4 r, inside the balloon, whose lowest point is cy - 0.55
            // r. Drawing the balloon second hides the join.
            cairo_move_to(cr, cx, cy - r * 0.4);
            cairo_curve_to(cr, cx - r * 0.2, cy - r * 0.7, cx + r * 0.2, cy - r * 0.8, cx, cy - r);
            p.line(2, kInk, 0.8);
            p.ellipse(cx, cy + r * 0.2, r * 0.62, r * 0.75);
            p.paint(gradient(mix(c, kWhite, 0.35), c));
            p.shine(cx - r * 0.25, cy + r * 0.5, r * 0.14, r * 0.2, 0.8);
            break;
        case 8:  // butterfly
            for (int side : {-1, 1}) {
                p.ellipse(cx + side * r * 0.45, cy + r * 0.3, r * 0.45, r * 0.4);
                p.paint(solid(c));
                p.ellipse(cx + side * r * 0.38, cy - r * 0.4, r * 0.32, r * 0.3);
                p.paint(solid(mix(c, kWhite, 0.4)));
            }
            p.roundRect(cx - r * 0.1, cy - r * 0.7, r * 0.2, r * 1.4, 5);
            p.paint(solid(kInk));
            break;
        case 9:  // crown
            p.polygon({{cx - r * 0.85, cy - r * 0.6},
                       {cx + r * 0.85, cy - r * 0.6},
                       {cx + r * 0.9, cy + r * 0.6},
                       {cx + r * 0.45, cy + r * 0.1},
                       {cx, cy + r * 0.8},
                       {cx - r * 0.45, cy + r * 0.1},
                       {cx - r * 0.9, cy + r * 0.6}});
            p.paint(gradient(hex(0xffe58a), kSunDark));
            p.circle(cx, cy - r * 0.25, r * 0.16);
            p.paint(solid(c));
            break;
        case 10:  // sparkle
            p.star(cx, cy, r * 0.95, r * 0.2, 4);
            p.paint(solid(c));
            p.star(cx + r * 0.55, cy + r * 0.55, r * 0.3, r * 0.08, 4);
            p.paint(plain(c));
            break;
        case 11:  // thimble
            p.polygon({{cx - r * 0.6, cy - r * 0.8},
                       {cx + r * 0.6, cy - r * 0.8},
                       {cx + r * 0.45, cy + r * 0.5},
                       {cx - r * 0.45, cy + r * 0.5}});
            p.paint(gradient(kWhite, kSteel));
            p.ellipse(cx, cy + r * 0.5, r * 0.45, r * 0.28);
            p.paint(solid(kSteel));
            p.roundRect(cx - r * 0.66, cy - r * 0.86, r * 1.32, r * 0.26, 5);
            p.paint(solid(c));
            break;
        case 12:  // lollipop
            outlinedStroke(p, {{cx, cy - r}, {cx, cy}}, 6, kWhite, 2.5);
            p.circle(cx, cy + r * 0.3, r * 0.6);
            p.paint(solid(c));
            // Gives three rings, at 0.45, 0.30 and 0.15 of r. The limit of 0.1 lies well between
            // the last ring and the next value, about 0, so rounding in the subtraction cannot add
            // or drop one.
            for (double k = 0.45; k > 0.1; k -= 0.15) {
                p.circle(cx, cy + r * 0.3, r * k);
                p.line(4, kWhite, 0.8);
            }
            break;
        default:  // cloud with a rainbow
            for (int i = 0; i < 3; ++i) {
                // Without a new subpath cairo would join the current point, if there is one, to
                // the start of the arc with a straight line.
                cairo_new_sub_path(cr);
                // Radii are 0.9, 0.7 and 0.5 of r. Bands 0.18 r wide at steps of 0.2 r leave a
                // thin gap between them.
                cairo_arc(cr, cx, cy - r * 0.3, r * (0.9 - i * 0.2), 0, M_PI);
                p.line(r * 0.18, i == 0 ? kRed : i == 1 ? kSun : c);
            }
            p.circle(cx - r * 0.55, cy - r * 0.35, r * 0.3);
            p.circle(cx + r * 0.55, cy - r * 0.35, r * 0.3);
            p.paint(solid(kWhite));
            break;
    }
}

namespace {

// Callers take an index modulo 8 or a category number from 1 to 4, so the table must keep its
// eight entries unless the modulus changes too.
const Rgb kDecoColours[] = {hex(0xff6f9f), hex(0x55b8ff), hex(0xffb638), hex(0x8a6ce0),
                            hex(0x4fcf8a), hex(0xff7a5c), hex(0x35c8c0), hex(0xe05ad0)};

// Kinds per sticker category: 1 mixed, 2 small gems and sparkles, 3 big pictures, 4 flowers and friends.
int stickerKind(int category, int k) {
    // One row per category, counted from 1 like `k`; a category outside 1 to 4 would read past the
    // table. After seven stickers a row starts over, so k = 8 gives the kind of k = 1.
    static const int kinds[4][7] = {
        {0, 1, 2, 4, 9, 7, 12}, {6, 10, 1, 3, 6, 10, 0}, {7, 8, 9, 2, 0, 13, 4}, {2, 8, 0, 12, 1, 4, 13}};
    return kinds[category - 1][(k - 1) % 7];
}

}  // namespace

void addDressUpPictures(Registry& r) {
    r["Dustbin_1.png"] = [](Painter& p) {
        p.polygon({{18, 108}, {112, 108}, {102, 4}, {28, 4}});
        p.paint(raised(kMint));
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(p.cr(), 44 + i * 21, 18);
            // The stripes spread with the bin: they stand at 44, 65 and 86 at the bottom and at
            // 42, 65 and 88 at the top, so the middle one is upright on the bin's axis.
            cairo_line_to(p.cr(), 42 + i * 23, 94);
            p.line(4, kMintDark, 0.6);
        }
        p.roundRect(10, 104, 57, 20, 8);
        p.paint(solid(kMintDark));
    };
    r["Dustbin_2.png"] = [](Painter& p) {
        p.circle(65, 58, 22);
        p.paint(solid(kWhite));
        p.heart(65, 58, 13);
        p.paint(plain(kPink));
    };
    r["Dustbin_3.png"] = [](Painter& p) {
        p.roundRect(2, 2, p.width() - 4, p.height() - 4, 8);
        p.paint(solid(kMintDark));
    };
    for (int c = 1; c <= 4; ++c) {
        r[numbered("STKR_BTN_%d.png", c)] = [c](Painter& p) {
            const Rgb tabs[4] = {kPink, kSky, kSun, kLilac};
            // The tab starts 30 left of the picture, as much as its corner radius, so the
            // picture's edge cuts it off straight on the left. Its rounded right end stops 6 short
            // of the border.
            p.roundRect(-30, 8, p.width() + 24, p.height() - 14, 30);
            p.paint(raised(tabs[c - 1]));
            // The button shows the first kind of its category, such as the balloon for category 3.
            decoration(p, stickerKind(c, 1), kDecoColours[c], 100, p.height() / 2.0 + 2, 64);
        };
        for (int k = 1; k <= kStickerCounts[c - 1]; ++k)
            r[numbered("STKR_%d_%d.png", c, k)] = [c, k](Painter& p) {
                // Kinds repeat after 7 stickers and colours after 8, so a repeated kind comes in a
                // new colour: in category 1 sticker 1 is a heart in colour 2, and sticker 8 a
                // heart in colour 1. The same place in the row meets the same colour again after
                // 56.
                decoration(p, stickerKind(c, k), kDecoColours[(k + c) % 8], 50, 50, 88);
            };
    }
}

void addCollectingPictures(Registry& r) {
    r["Basket.png"] = [](Painter& p) {
        // The game catches with a box (width / 1.5, height / 9) whose centre is 10 to the right of the
        // picture's centre and 70 above it: the mouth is drawn around that box, so what looks caught is.
        const double w = p.width();
        // Half of width / 1.5 is width / 3. With the 10 to the right and the 20 added below, the
        // rim ends at 5/6 of the width plus 30, so the picture must be at least 180 wide to hold
        // it.
        const double cx = w / 2 + 10, half = w / 3;  // the catching box spans cx - half .. cx + half
        const double rim = half + 20;                // plus half a falling object's box on each side
        // The body narrows by 16 on each side from top to bottom. The points are kept because they
        // serve twice, for the fill and for the clip.
        const std::vector<Pt> side{
            {cx - rim + 6, 132}, {cx + rim - 6, 132}, {cx + rim - 22, 4}, {cx - rim + 22, 4}};
        p.polygon(side);
        p.paint(raised(kWood));
        cairo_save(p.cr());
        p.polygon(side);
        // The weave lines below run past the slanted sides, and this clip trims them to the body.
        cairo_clip(p.cr());
        for (int y = 14; y < 130; y += 18) {
            cairo_move_to(p.cr(), 0, y);
            cairo_line_to(p.cr(), w, y);
            p.line(4, kWoodDark, 0.5);
        }
        for (double x = cx - rim + 16; x < cx + rim; x += 24) {
            cairo_move_to(p.cr(), x, 0);
            // Uprights fan out from the centre by a tenth of their distance: one 60 to the right
            // of cx at the bottom is 66 to the right at the top.
            cairo_line_to(p.cr(), x + (x - cx) * 0.1, 132);
            p.line(3, kWoodLight, 0.8);
        }
        // The clip has to go before the rim is drawn, since the rim is wider than the body and
        // reaches above it.
        cairo_restore(p.cr());
        p.roundRect(cx - rim, 121, 2 * rim, 28, 14);
        p.paint(solid(kWoodDark));
        // The dark mouth is the catching box widened by 6 on each side, so it has to change
        // together with `half`.
        p.roundRect(cx - half - 6, 131, 2 * half + 12, 12, 6);
        p.paint(plain(mix(kWoodDark, kInk, 0.6)));
        p.heart(cx, 66, 18);
        p.paint(solid(kPink));
    };
    const int kinds[7] = {3, 5, 0, 11, 1, 4, 6};
    for (int i = 1; i <= kItems; ++i)
        r[numbered("MG_ITEM_%d.png", i)] = [i, kinds](Painter& p) {
            decoration(p, kinds[(i - 1) % 7], kDecoColours[(i * 3) % 8], 40, 40, 70);
        };
}

}  // namespace art
