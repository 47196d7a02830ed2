// The order scenes: the dress choice's frame and thumbnails, the measuring tape, its box, the paper and
// its labels, and the cloth choice's swatch, big cloth, tape, tape case, cutting lines and side panel.
#include <cmath>

#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"
#include "game/app/Palette.h"

namespace art {

using namespace style;

// The panel is a shadowed wood gradient with a dashed seam 10 units inside its edge. Both shapes
// go through roundRect, which caps the radius at half the shorter side, so a large r is accepted
// on a thin panel.
void woodPanel(Painter& p, double x, double y, double w, double h, double r) {
    p.roundRect(x, y, w, h, r);
    p.paint(gradient(kWoodLight, kWood, true));
    // The seam's radius is 8 less than the panel's but at least 4: r = 26 gives 18, while r = 10
    // gives 4 instead of 2.
    p.roundRect(x + 10, y + 10, w - 20, h - 20, std::max(4.0, r - 8));
    p.dashed(3, kCream, 10, 8, 0.8);
}

namespace {

Rgb paletteColour(int i) {
    // The index wraps at the palette's end, so thumbnail can pass n * 5 + 2 without knowing how
    // many colours there are. The channels are then scaled from 0..255 to cairo's 0..1.
    auto c = game::kPalette[i % game::kPalette.size()];
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}

void dressFrame(Painter& p) {
    double w = p.width(), h = p.height();
    p.roundRect(6, 10, w - 12, h - 16, 40);
    p.paint(raised(kPink));
    p.roundRect(26, 30, w - 52, h - 56, 26);
    p.paint(gradient(hex(0x7b5fb8), hex(0x5a4490)));
    p.roundRect(38, 42, w - 76, h - 80, 18);
    p.dashed(3, kLilac, 12, 9, 0.8);
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks the side and the high bit the row. As y points up, i = 2 is the
        // top left stud, at (30, h - 30).
        double x = i % 2 ? w - 30 : 30, y = i / 2 ? h - 30 : 34;
        p.circle(x, y, 14);
        p.paint(solid(kSun));
    }
}

// n counts from 1 and picks both the outline, at index n - 1, and the colour, so n = 1 takes
// palette entry 7 and n = 2 entry 12.
void thumbnail(Painter& p, int n) {
    double w = p.width(), h = p.height();
    p.roundRect(6, 8, w - 12, h - 14, 20);
    p.paint(raised(kCream));
    p.roundRect(14, 40, w - 28, h - 56, 14);
    p.paint(plain(paletteColour(n * 5 + 2), 0.18));
    // The dress's own pattern, fitted to the card.
    const auto& pts = game::kOutlinePoints[n - 1];
    // The bounds start inside out so that the first point replaces all four. The outline needs
    // some width and height, because both are divisors below.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (auto q : pts)
        x0 = std::min(x0, double(q.x)), x1 = std::max(x1, double(q.x)), y0 = std::min(y0, double(q.y)),
        y1 = std::max(y1, double(q.y));
    // The smaller ratio keeps the proportions and fits both ways: a 100 by 200 outline in a free
    // area of 120 by 160 gets min(1.2, 0.8) = 0.8 and becomes 80 by 160.
    double s = std::min((w - 40) / (x1 - x0), (h - 76) / (y1 - y0));
    std::vector<Pt> shape;
    // The outline's middle lands on w / 2, and its lowest point on 46 plus half the spare height.
    // That keeps it above the number badge, whose top is at y 40.
    double ox = w / 2 - (x0 + x1) / 2 * s, oy = 46 + (h - 76 - (y1 - y0) * s) / 2 - y0 * s;
    for (auto q : pts) shape.push_back({ox + q.x * s, oy + q.y * s});
    p.polygon(shape);
    Look l = solid(paletteColour(n * 5 + 2));
    l.outlineWidth = 3;
    p.paint(l);
    // paint has cleared the path, so the outline is added again for the dashes to follow.
    p.polygon(shape);
    p.dashed(1.5, kWhite, 4, 4, 0.9);
    p.circle(w / 2, 26, 14);
    p.paint(solid(kPink));
    p.text(std::to_string(n), w / 2, 26, 15, kWhite);
}

// The ticks gather in one path and are stroked together at the end. They start at the top edge
// when horizontal and at the left edge otherwise.
void tape(Painter& p, bool horizontal) {
    double w = p.width(), h = p.height();
    p.roundRect(1, 1, w - 2, h - 2, 6);
    p.paint(solid(hex(0xffe27a)));
    cairo_t* cr = p.cr();
    for (int i = 0; i * 10 < (horizontal ? w : h); ++i) {
        // Every fifth tick is long, starting with the first: those at 5, 55 and 105 are 16 long,
        // the others 8.
        double len = i % 5 ? 8 : 16;
        if (horizontal) {
            cairo_move_to(cr, i * 10 + 5, h - 3);
            cairo_line_to(cr, i * 10 + 5, h - 3 - len);
        } else {
            cairo_move_to(cr, 3, i * 10 + 5);
            cairo_line_to(cr, 3 + len, i * 10 + 5);
        }
    }
    p.line(2, kInk, 0.7, false);
}

void tapeBox(Painter& p) {
    // Half the width also serves as the height of the reel's centre. In a square picture c + 2 is
    // exactly the middle of the box, which runs from y 8 to h - 4.
    double c = p.width() / 2.0;
    p.roundRect(4, 8, p.width() - 8, p.height() - 12, 22);
    p.paint(raised(kPink));
    p.circle(c, c + 2, 24);
    p.paint(solid(kWhite));
    p.circle(c, c + 2, 9);
    p.paint(solid(kSun));
}

void paper(Painter& p) {
    double w = p.width(), h = p.height();
    p.roundRect(4, 8, w - 8, h - 12, 12);
    p.paint(raised(kPaper));
    // The title tab sits to the left: once the task is done the Next button covers the top-right corner.
    p.roundRect(14, h - 36, 90, 30, 8);
    p.paint(solid(hex(0xffd1e0)));
    // The heights fall so that number 1 is at the top. Each is a base for its row: 245 puts the
    // badge's centre at 265 and the rule at 241, clear of the badge's lower edge at 247.
    const double rows[4] = {245, 192, 142, 97};
    for (int i = 0; i < 4; ++i) {
        p.circle(50, rows[i] + 20, 18);
        p.paint(solid(i % 2 ? kMint : kSky));
        p.text(std::to_string(i + 1), 50, rows[i] + 20, 18, kWhite, Align::kCenter, 2);
        cairo_move_to(p.cr(), 80, rows[i] - 4);
        cairo_line_to(p.cr(), w - 14, rows[i] - 4);
        p.line(2, kSky, 0.7);
    }
    p.text("Sizes", 59, h - 22, 18, kInk);
}

void measureLabel(Painter& p, int n) {
    // n must be 1 to 4, as it indexes this table at n - 1; the loop in addOrderPictures keeps to
    // that.
    const char* text[4] = {"32 cm", "58 cm", "64 cm", "80 cm"};
    p.roundRect(3, 3, p.width() - 6, p.height() - 6, 14);
    p.paint(solid(n % 2 ? kMint : kSky));
    p.text(text[n - 1], p.width() / 2.0, p.height() / 2.0, 18, kWhite, Align::kCenter, 2.5);
}

void measuringTool(Painter& p) {
    double c = p.width() / 2.0;
    p.roundRect(8, 12, p.width() - 16, p.height() - 18, 34);
    p.paint(raised(kPink));
    p.circle(c, c + 3, 34);
    p.paint(solid(kWhite));
    p.circle(c, c + 3, 12);
    p.paint(solid(kSun));
    p.roundRect(p.width() - 30, 22, 24, 28, 6);
    p.paint(solid(hex(0xffe27a)));
    p.shine(c - 20, c + 34, 20, 8);
}

void deskTop(Painter& p, double surfaceHeight) {
    double w = p.width();
    // The top reaches 10 units past both sides, which puts its side outlines outside the picture
    // and leaves the desk without visible ends.
    p.polygon({{-10, 0}, {w + 10, 0}, {w + 10, surfaceHeight}, {-10, surfaceHeight}});
    p.paint(gradient(kWoodLight, kWood));
    for (int i = 1; i < 5; ++i) {
        // The four grain lines divide the surface into fifths, so a height of 230 puts them at 46,
        // 92, 138 and 184.
        cairo_move_to(p.cr(), 0, surfaceHeight * i / 5.0);
        cairo_curve_to(p.cr(), w * 0.3, surfaceHeight * i / 5.0 + 6, w * 0.6, surfaceHeight * i / 5.0 - 6, w,
                       surfaceHeight * i / 5.0);
        p.line(2, kWoodDark, 0.35);
    }
    // The front edge is painted last because it covers the top outline of the surface: at 230 it
    // spans y 216 to 236.
    p.roundRect(-10, surfaceHeight - 14, w + 20, 20, 8);
    p.paint(solid(hex(0xf7d7a8)));
}

void swatch(Painter& p) {
    double w = p.width(), h = p.height();
    // A folded bolt of cloth, white so the palette colour tints it.
    p.roundRect(8, 10, w - 16, h - 22, 22);
    p.paint(raised(kTintBase));
    p.roundRect(8, 10, w - 16, 34, 16);
    p.paint(solid(kTintShade));
    cairo_move_to(p.cr(), 26, h - 40);
    cairo_curve_to(p.cr(), 60, h - 26, 90, h - 54, w - 26, h - 40);
    p.line(3, kTintFold);
    p.roundRect(20, 54, w - 40, 40, 10);
    p.dashed(2.5, kTintFold, 8, 6);
}

// The cloth is made as two pictures: the filled base, and an overlay holding just the folds and
// the seam on a transparent ground.
void bigCloth(Painter& p, bool overlay) {
    double w = p.width(), h = p.height();
    if (!overlay) {
        p.roundRect(4, 8, w - 8, h - 12, 20);
        p.paint(raised(kTintBase));
        return;
    }
    cairo_t* cr = p.cr();
    for (int i = 0; i < 7; ++i) {
        // The folds stand at fixed places, from x 60 to 636, and do not follow the picture's
        // width.
        double x = 60 + i * 96;
        cairo_move_to(cr, x, 14);
        cairo_curve_to(cr, x + 20, h * 0.4, x - 20, h * 0.6, x + 10, h - 14);
        p.line(4, kTintFold, 0.5);
    }
    p.roundRect(22, 26, w - 44, h - 48, 12);
    p.dashed(3, kTintFold, 12, 9, 0.9);
}

void tapeCase(Painter& p) {
    double w = p.width(), h = p.height();
    p.roundRect(6, 8, w - 12, h - 14, 30);
    p.paint(raised(kSky));
    p.circle(w / 2, h / 2 + 2, 28);
    p.paint(solid(kWhite));
    p.circle(w / 2, h / 2 + 2, 10);
    p.paint(solid(kPink));
    p.roundRect(w - 24, 12, 18, 24, 6);
    p.paint(solid(hex(0xffe27a)));
}

void cuttingLine(Painter& p, int k) {
    // Right-hand ends for k = 1 to 10. Each line starts at x 84, so the first is 32 long and the
    // last 497.
    const double ends[10] = {116, 167, 219, 271, 323, 374, 426, 477, 530, 581};
    // The picture is centred at canvas x 350, so canvas x = picture x.
    cairo_move_to(p.cr(), 84, p.height() / 2.0);
    cairo_line_to(p.cr(), ends[k - 1], p.height() / 2.0);
    // The white line is 8 wide against the 4 of the dashes, leaving a 2 unit rim that keeps them
    // visible on dark cloth.
    p.line(8, kWhite, 0.8);
    cairo_move_to(p.cr(), 84, p.height() / 2.0);
    cairo_line_to(p.cr(), ends[k - 1], p.height() / 2.0);
    p.dashed(4, kInk, 12, 8);
}

void sidePanel(Painter& p, Rgb top, Rgb bottom) {
    // The right edge lies at w + 46, outside the picture, so the panel shows rounded corners on
    // the left and runs off flat on the right. The seam below does the same.
    p.roundRect(6, 8, p.width() + 40, p.height() - 14, 30);
    p.paint(gradient(top, bottom, true));
    p.roundRect(18, 20, p.width() + 20, p.height() - 38, 20);
    p.dashed(3, kWhite, 10, 8, 0.7);
}

}  // namespace

void addOrderPictures(Registry& r) {
    r["DST_Frame.png"] = dressFrame;
    // The drawers run after this loop has ended, so n is captured by value; a reference would
    // dangle.
    for (int n = 1; n <= kDresses; ++n) r[numbered("CC_In_%d.png", n)] = [n](Painter& p) { thumbnail(p, n); };

    r["DS_Tap.png"] = [](Painter& p) { tape(p, true); };
    r["DS_Tap2.png"] = [](Painter& p) { tape(p, false); };
    r["DS_Tap_Box.png"] = tapeBox;
    r["DS_Tap_Box2.png"] = tapeBox;
    r["DS_Paper.png"] = paper;
    for (int n = 1; n <= 4; ++n) r[numbered("DS_CM_%d.png", n)] = [n](Painter& p) { measureLabel(p, n); };
    r["Desk_Panel_2.png"] = [](Painter& p) { deskTop(p, 230); };
    r["Desk_Panel.png"] = [](Painter& p) { deskTop(p, 210); };
    r["DS_Tool_1.png"] = measuringTool;

    r["CS_Color_Desk.png"] = swatch;
    r["CS_Big_Cloth_1.png"] = [](Painter& p) { bigCloth(p, false); };
    r["CS_Big_Cloth_2.png"] = [](Painter& p) { bigCloth(p, true); };
    r["CS_Major_Tap.png"] = [](Painter& p) { tape(p, true); };
    r["CS_Major_Box.png"] = tapeCase;
    // The bound must stay equal to the number of ends in cuttingLine.
    for (int k = 1; k <= 10; ++k)
        r[numbered("CS_Cutting_Line_%d.png", k)] = [k](Painter& p) { cuttingLine(p, k); };
    r["CS_Side_Panel.png"] = [](Painter& p) { sidePanel(p, hex(0xc9f2e4), kMint); };
    r["Side_Panel_1.png"] = [](Painter& p) { sidePanel(p, hex(0xe7dbfb), kLilac); };
}

}  // namespace art
