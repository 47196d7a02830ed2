// The cutting scene: the cloth in its three states, the wrinkles and water laid over it, the dress
// pieces, lines and outlines computed from the cutting tables, the pins, the pin marker and the five tools.
#include <cmath>

#include "assets/art/CutGeometry.h"
#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"

namespace art {

using namespace style;

namespace {

// A linear congruential generator. The functions that scatter things start their own with a fixed
// seed, 7 for the spots on the cloth, 11 for the wrinkles and 5 for the drops, so repeated runs
// scatter them alike. One more call to next() between two others shifts the values that follow and
// rearranges the rest of that picture.
struct Random {
    unsigned v;
    double next() {
        v = v * 1664525u + 1013904223u;
        // The low eight bits of such a generator repeat after short cycles, so they are dropped.
        // The 24 bits left of a 32-bit value are divided by 2^24, which gives 0 up to but not
        // including 1.
        return (v >> 8) / double(1 << 24);
    }
};

void clothShape(Painter& p) {
    p.roundRect(0, 0, p.width(), p.height(), 16);
}

// A light woven surface over the current clip.
void weave(Painter& p, double alpha) {
    cairo_t* cr = p.cr();
    // A thread leans sideways by the full height, so the first must start one height to the left:
    // it runs from (-height, 0) to (0, height). The ends spill over the sides, so cloth() clips
    // beforehand and piece() masks afterwards.
    for (int x = -p.height(); x < p.width(); x += 9) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + p.height(), p.height());
    }
    p.line(1.2, kTintShade, alpha, false);
    // The crossing threads lean the other way and need the extra height on the right instead. They
    // are stroked apart from the first set so that they can be fainter.
    for (int x = 0; x < p.width() + p.height(); x += 9) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x - p.height(), p.height());
    }
    p.line(1.2, kTintShade, alpha * 0.6, false);
}

// The states differ in two ways: state 2 gets dark spots, and state 3 gets a fainter weave, with
// the same 0.35 that piece() passes for the cut cloth.
void cloth(Painter& p, int state) {
    cairo_t* cr = p.cr();
    clothShape(p);
    p.paint(raised(kTintBase));
    cairo_save(cr);
    // The shape is laid out again because cairo_clip takes the current path and clears it.
    clothShape(p);
    cairo_clip(cr);
    weave(p, state == 3 ? 0.35 : 0.6);
    if (state == 2) {
        Random rnd{7};
        for (int i = 0; i < 40; ++i) {
            // Centres fall anywhere on the cloth and radii run from 6 to just under 28, so spots
            // near the border overhang it and are trimmed by the clip.
            p.circle(rnd.next() * p.width(), rnd.next() * p.height(), 6 + rnd.next() * 22);
            p.paint(plain(kTintShade, 0.55));
        }
    }
    cairo_restore(cr);
    p.roundRect(10, 10, p.width() - 20, p.height() - 20, 10);
    p.dashed(3, kTintFold, 12, 9);
}

void wrinkles(Painter& p) {
    cairo_t* cr = p.cr();
    Random rnd{11};
    cairo_save(cr);
    clothShape(p);
    cairo_clip(cr);
    for (int i = 0; i < 34; ++i) {
        double x = rnd.next() * p.width(), y = rnd.next() * p.height();
        // Half a turn of angles covers each slant a line can have. Lengths run from 80 to just
        // under 240, and the bend from -40 to just under 40.
        double a = rnd.next() * M_PI, len = 80 + rnd.next() * 160;
        double dx = std::cos(a) * len, dy = std::sin(a) * len, bend = (rnd.next() - 0.5) * 80;
        for (int pass = 0; pass < 2; ++pass) {
            double off = pass ? 5 : 0;
            cairo_move_to(cr, x + off, y - off);
            // The first control point is pushed off the straight line by `bend`, since (-dy, dx) /
            // len is the unit vector at right angles to the wrinkle. With a = 0 it lies at (x +
            // 0.3 len, y + bend). The second control point stays on the line, so the curve bulges
            // near its start.
            cairo_curve_to(cr, x + dx * 0.3 - dy * bend / len + off, y + dy * 0.3 + dx * bend / len - off,
                           x + dx * 0.7 + off, y + dy * 0.7 - off, x + dx + off, y + dy - off);
            // The first pass draws the dark fold, the second a white copy shifted by (5, -5),
            // which reads as its lit side. The width is drawn at random in the first pass alone,
            // so a wrinkle uses six random values.
            if (pass)
                p.line(4, kWhite, 0.9);
            else
                p.line(5 + rnd.next() * 4, kTintFold, 0.9);
        }
    }
    cairo_restore(cr);
}

// Water drops over the cloth, drawn in the frame that puts the cloth's centre... the overlay is placed at
// (320.5, 323) in the cloth, so the cloth's origin lies at ox, oy in the overlay.
void water(Painter& p) {
    // Cloth point (a, b) lands at (ox + a, oy + b), which puts (320.5, 323) at the overlay's
    // centre.
    double ox = p.width() / 2.0 - 320.5, oy = p.height() / 2.0 - 323;
    cairo_t* cr = p.cr();
    cairo_save(cr);
    p.roundRect(ox, oy, size::kCloth.w, size::kCloth.h, 16);
    // Drops are centred anywhere on the cloth and reach up to 19 sideways, so without this clip
    // those near the border would hang over it.
    cairo_clip(cr);
    p.roundRect(ox, oy, size::kCloth.w, size::kCloth.h, 16);
    p.paint(plain(hex(0x9fd2ff), 0.28));
    Random rnd{5};
    for (int i = 0; i < 70; ++i) {
        double x = ox + rnd.next() * size::kCloth.w, y = oy + rnd.next() * size::kCloth.h,
               r = 5 + rnd.next() * 14;
        p.ellipse(x, y, r, r * 1.15);
        p.paint(plain(hex(0x5fb0f0), 0.45));
        // The highlight scales with its drop: a drop of r = 10 gets a white dot of radius 3, moved
        // by (-3, 3.5) from the centre.
        p.circle(x - r * 0.3, y + r * 0.35, r * 0.3);
        p.paint(plain(kWhite, 0.8));
    }
    cairo_restore(cr);
}

// Lays out the path but does not draw it. The callers that stroke a shape twice call this before
// each stroke.
void pathOf(Painter& p, const std::vector<cut::P>& pts, bool close) {
    std::vector<Pt> v;
    for (auto q : pts) v.push_back({q.x, q.y});
    p.polygon(v, close);
}

void piece(Painter& p, const std::vector<cut::P>& poly) {
    // The fabric is drawn whole and then laid through the piece's shape, so neighbouring pieces share
    // their edge pixels exactly and together make up the cloth.
    cairo_t* cr = p.cr();
    // The group is a separate transparent layer, so the fabric and the seam can run past the piece
    // here without touching the picture.
    cairo_push_group(cr);
    setColour(cr, kTintBase);
    cairo_paint(cr);
    weave(p, 0.35);
    pathOf(p, poly, true);
    // The seam is centred on the polygon's edge. The fill below keeps the half that lies inside,
    // so about 3.5 of the 7 shows.
    p.line(7, kTintShade, 1.0);
    // The finished layer becomes the source colour, and the cairo_fill below paints with it.
    // Setting another source in between would lose the fabric.
    cairo_pop_group_to_source(cr);
    cairo_save(cr);
    clothShape(p);
    // Waste polygons run through the square corners of the cloth frame, so this clip is what
    // rounds those corners to match the cloth.
    cairo_clip(cr);
    pathOf(p, poly, true);
    cairo_fill(cr);
    cairo_restore(cr);
}

void outlineLine(Painter& p, const std::vector<cut::P>& pts) {
    pathOf(p, pts, false);
    // The wide white stroke must come first: the narrower blue one then leaves a white rim of 2 on
    // each side.
    p.line(9, kWhite, 0.9);
    pathOf(p, pts, false);
    p.line(5, hex(0x3c4fa8));
}

void edgeLine(Painter& p, const std::vector<cut::P>& pts) {
    pathOf(p, pts, false);
    p.line(8, kWhite, 0.7);
    pathOf(p, pts, false);
    p.dashed(4, hex(0x4a4458), 14, 10);
}

void dressOutline(Painter& p, const std::vector<cut::P>& outline) {
    pathOf(p, outline, true);
    // The dark line is continuous and the white dashes go over it, so the outline stands out on
    // light and dark fabric alike.
    p.line(3, kInk, 0.55);
    pathOf(p, outline, true);
    p.dashed(4, kWhite, 10, 8);
}

void pin(Painter& p) {
    double cx = p.width() / 2.0;
    cairo_move_to(p.cr(), cx, 1);
    cairo_line_to(p.cr(), cx, 52);
    // The dark shaft is twice as wide as the steel one drawn over it, leaving a rim of 1.25 on
    // each side. The head spans 45 to 67 and hides the shaft's end at 52.
    p.line(5, kInk, 0.9);
    cairo_move_to(p.cr(), cx, 2);
    cairo_line_to(p.cr(), cx, 52);
    p.line(2.5, kSteel);
    p.circle(cx, 56, 11);
    p.paint(gradient(hex(0xff8fb3), kPinkDark));
    p.shine(cx - 3, 60, 4, 3, 0.8);
}

void pinMarker(Painter& p) {
    double c = p.width() / 2.0;
    p.circle(c, c, c - 4);
    p.paint(plain(kSun, 0.35));
    p.star(c, c, c - 8, (c - 8) * 0.45, 5);
    p.paint(solid(kSun));
    p.shine(c - 5, c + 8, 7, 4, 0.8);
}

// The tools, drawn around a reference point so the desk and lifted pictures share them.
void sprayBottle(Painter& p, double cx, double y0, double s) {
    p.roundRect(cx - 34 * s, y0, 68 * s, 96 * s, 20 * s);
    p.paint(gradient(hex(0xb8e6ff), kSkyDark, true));
    p.roundRect(cx - 24 * s, y0 + 22 * s, 48 * s, 40 * s, 10 * s);
    p.paint(solid(kWhite));
    p.heart(cx, y0 + 40 * s, 10 * s);
    p.paint(plain(kSkyDark, 0.7));
    p.roundRect(cx - 16 * s, y0 + 94 * s, 32 * s, 22 * s, 6 * s);
    p.paint(solid(kWhite));
    p.polygon({{cx - 22 * s, y0 + 114 * s},
               {cx + 22 * s, y0 + 114 * s},
               {cx + 22 * s, y0 + 138 * s},
               {cx - 56 * s, y0 + 132 * s},
               {cx - 58 * s, y0 + 120 * s}});
    p.paint(solid(kPink));
    p.roundRect(cx - 8 * s, y0 + 90 * s, 16 * s, 10 * s, 4 * s);
    p.paint(solid(kPinkDark));
    p.shine(cx - 14 * s, y0 + 80 * s, 8 * s, 14 * s, 0.5);
}

void iron(Painter& p, double x0, double y0, double s) {
    p.polygon({{x0 + 2 * s, y0 + 8 * s},
               {x0 + 150 * s, y0 + 8 * s},
               {x0 + 150 * s, y0 + 50 * s},
               {x0 + 120 * s, y0 + 70 * s},
               {x0 + 50 * s, y0 + 66 * s}});
    p.paint(gradient(hex(0xffb3c9), kPinkDark, true));
    p.polygon({{x0 + 2 * s, y0 + 8 * s},
               {x0 + 150 * s, y0 + 8 * s},
               {x0 + 150 * s, y0 + 20 * s},
               {x0 + 20 * s, y0 + 20 * s}});
    p.paint(solid(kSteel));
    cairo_move_to(p.cr(), x0 + 70 * s, y0 + 66 * s);
    cairo_curve_to(p.cr(), x0 + 72 * s, y0 + 104 * s, x0 + 138 * s, y0 + 104 * s, x0 + 140 * s, y0 + 56 * s);
    p.line(20 * s, kInk, 0.92);
    cairo_move_to(p.cr(), x0 + 70 * s, y0 + 66 * s);
    cairo_curve_to(p.cr(), x0 + 72 * s, y0 + 104 * s, x0 + 138 * s, y0 + 104 * s, x0 + 140 * s, y0 + 56 * s);
    p.line(13 * s, hex(0xfff0f5));
    p.circle(x0 + 100 * s, y0 + 40 * s, 9 * s);
    p.paint(solid(kSun));
    p.shine(x0 + 80 * s, y0 + 52 * s, 24 * s, 5 * s, 0.5);
}

// Draws the pen along the line from `tip` to `end`, whatever its slant. The two points must
// differ, since the direction is divided by their distance.
void pen(Painter& p, Pt tip, Pt end) {
    double dx = end.x - tip.x, dy = end.y - tip.y, len = std::hypot(dx, dy);
    double ux = dx / len, uy = dy / len;
    // The barrel starts 22 behind the tip, which leaves room for the nib.
    Pt a = {tip.x + ux * 22, tip.y + uy * 22};
    outlinedStroke(p, {a, end}, 22, kLilacDark);
    // The lighter cap starts 22 + len - 40 = len - 18 from the tip and so covers the last 18 of
    // the barrel.
    outlinedStroke(p, {{a.x + ux * (len - 40), a.y + uy * (len - 40)}, end}, 22, kLilac, 0);
    p.polygon({tip, {a.x - uy * 10, a.y + ux * 10}, {a.x + uy * 10, a.y - ux * 10}});
    p.paint(solid(kCream));
    p.circle(tip.x + ux * 3, tip.y + uy * 3, 3.5);
    p.paint(plain(kInk));
    // The pocket clip runs beside the barrel, 14 to one side of its axis along (-uy, ux), so it
    // lies just beyond the barrel's half width of 11.
    outlinedStroke(p,
                   {{a.x + ux * 30 - uy * 14, a.y + uy * 30 + ux * 14},
                    {a.x + ux * 66 - uy * 14, a.y + uy * 66 + ux * 14}},
                   5, kSun, 2);
}

void pinCushion(Painter& p, double cx, double y0) {
    p.roundRect(cx - 56, y0, 112, 26, 10);
    p.paint(raised(kWoodDark));
    p.ellipse(cx, y0 + 54, 58, 38);
    p.paint(gradient(hex(0xff9fb0), hex(0xe05a78)));
    for (int i = -2; i <= 2; ++i) {
        cairo_move_to(p.cr(), cx + i * 18, y0 + 24);
        cairo_curve_to(p.cr(), cx + i * 22, y0 + 60, cx + i * 22, y0 + 70, cx + i * 18, y0 + 90);
        p.line(2, hex(0xd04a68), 0.7);
    }
    // Each row holds the pin's offset from (cx, y0) and its lean from upright in radians. For
    // {-30, 80, 0.3} the head lands about 11.8 to the right and 28.7 above that offset.
    const double pins[4][3] = {{-30, 80, 0.3}, {-8, 92, -0.1}, {16, 88, 0.25}, {36, 76, -0.3}};
    for (const auto& q : pins) {
        double x = cx + q[0], y = y0 + q[1];
        cairo_move_to(p.cr(), x, y - 14);
        cairo_line_to(p.cr(), x + std::sin(q[2]) * 40, y + std::cos(q[2]) * 30);
        p.line(3, kSteelDark);
        p.circle(x + std::sin(q[2]) * 40, y + std::cos(q[2]) * 30, 9);
        p.paint(solid(q[0] < 0 ? kSun : kSky));
    }
    p.shine(cx - 20, y0 + 74, 18, 8, 0.5);
}

void pinHeld(Painter& p) {
    Pt tip{9, 12}, head{36, 100};
    cairo_move_to(p.cr(), tip.x, tip.y);
    cairo_line_to(p.cr(), head.x, head.y);
    p.line(6, kInk, 0.9);
    cairo_move_to(p.cr(), tip.x, tip.y);
    cairo_line_to(p.cr(), head.x, head.y);
    p.line(3, kSteel);
    p.circle(head.x, head.y, 12);
    p.paint(gradient(hex(0xff8fb3), kPinkDark));
    p.shine(head.x - 3, head.y + 4, 5, 3, 0.8);
}

}  // namespace

// Both halves are drawn in a frame moved to the pivot and turned there, so changing `open` leaves
// the pivot in place.
void scissors(Painter& p, double cx, double cy, double open, double s) {
    // Pointing up, pivot at (cx, cy); `open` is the half angle between the blades in radians.
    cairo_t* cr = p.cr();
    for (int side : {-1, 1}) {
        double a = side * open;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        p.polygon({{-6 * s, 0}, {6 * s, 0}, {side * 2 * s, 62 * s}, {-side * 3 * s, 60 * s}});
        p.paint(gradient(kWhite, kSteel));
        cairo_restore(cr);
    }
    for (int side : {-1, 1}) {
        double a = -side * open;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        outlinedStroke(p, {{0, 0}, {side * 14 * s, -40 * s}}, 10 * s, kCoral);
        p.ellipse(side * 18 * s, -60 * s, 18 * s, 22 * s);
        p.paint(solid(kCoral));
        p.ellipse(side * 18 * s, -60 * s, 9 * s, 12 * s);
        // CLEAR erases to transparency, so the finger hole is a real opening. It also wipes out
        // whatever was drawn there earlier, so draw anything meant to show through the hole
        // afterwards. OVER must be back before the rim is stroked, or the stroke would erase too.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        p.ellipse(side * 18 * s, -60 * s, 9 * s, 12 * s);
        p.line(style::kOutline, kInk, 0.92);
        cairo_restore(cr);
    }
    p.circle(cx, cy, 6 * s);
    p.paint(solid(kSun));
}

void addCuttingPictures(Registry& r) {
    for (int state = 1; state <= 3; ++state)
        r[numbered("CC_Main_Cloth_%d.png", state)] = [state](Painter& p) { cloth(p, state); };
    r["CC_Cloth_Crush_1.png"] = wrinkles;
    r["CC_Cloth_Water.png"] = water;
    r["CC_Pin_Cut_1.png"] = pin;
    r["Stone_Hint.png"] = pinMarker;

    r["CC_Tool_Desk_1.png"] = [](Painter& p) { sprayBottle(p, 80, 8, 1.0); };
    r["CC_Tool_Desk_2.png"] = [](Painter& p) { iron(p, -6, 14, 0.95); };
    r["CC_Tool_Desk_3.png"] = [](Painter& p) { pen(p, {16, 128}, {124, 16}); };
    r["CC_Tool_Desk_4.png"] = [](Painter& p) { pinCushion(p, 70, 8); };
    r["CC_Tool_Desk_5.png"] = [](Painter& p) { scissors(p, 70, 78, 0.28, 1.05); };
    r["CC_Tool_Up_1.png"] = [](Painter& p) { sprayBottle(p, 70, 8, 0.95); };
    r["CC_Tool_Up_2.png"] = [](Painter& p) { iron(p, 8, 4, 1.0); };
    r["CC_Tool_Up_3.png"] = [](Painter& p) { pen(p, {14, 96}, {94, 8}); };
    r["CC_Tool_Up_4.png"] = pinHeld;
    // The three lifted scissors share pivot and scale and differ just in their opening, so
    // swapping the pictures moves the blades and not the tool.
    r["CC_Tool_Up_5.png"] = [](Painter& p) { scissors(p, 45, 88, 0.22, 0.95); };
    r["CC_Tool_Up_5_1.png"] = [](Painter& p) { scissors(p, 45, 88, 0.34, 0.95); };
    r["CC_Tool_Up_5_2.png"] = [](Painter& p) { scissors(p, 45, 88, 0.06, 0.95); };

    for (int d = 1; d <= kDresses; ++d) {
        // Checked once per dress here, so a table fault stops the run before anything is drawn.
        cut::Geometry g = cut::geometry(cut::tablesOf(d));
        for (int i = 0; i <= g.K; ++i)
            r[cut::pieceName(d, i + 1)] = [d, i](Painter& p) {
                // The geometry is computed again on each drawing, since `g` is gone by the end of
                // its loop pass. The lambda therefore holds just the two numbers, copied by value.
                piece(p, cut::geometry(cut::tablesOf(d)).pieces[i]);
            };
        for (int j = 0; j < g.K; ++j)
            r[cut::lineName(d, j + 1)] = [d, j](Painter& p) {
                outlineLine(p, cut::geometry(cut::tablesOf(d)).outlineLines[j]);
            };
        for (int j = 0; j < g.K; ++j)
            r[cut::lineName(d, g.K + j + 1)] = [d, j](Painter& p) {
                edgeLine(p, cut::geometry(cut::tablesOf(d)).edgeLines[j]);
            };
        r[numbered("DC_Outline_%d.png", d)] = [d](Painter& p) {
            dressOutline(p, cut::geometry(cut::tablesOf(d)).outline);
        };
    }
}

}  // namespace art
