// Pictures shared by the scenes: the kit's buttons, the hint hand, the speech bubble, the dots, the
// numbers and the progress bar.
#include <cmath>

#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"

namespace art {

using namespace style;

// Draws a line with an ink edge by stroking the same open path twice, wide ink first and the fill
// over it. The ink is wider by twice the outline, so width 6 with outline 3 gives 12 units of ink
// and leaves 3 visible on each side. The path is built again for the second stroke.
void outlinedStroke(Painter& p, const std::vector<Pt>& points, double width, Rgb fill, double outline) {
    p.polygon(points, false);
    p.line(width + 2 * outline, kInk, 0.92);
    p.polygon(points, false);
    p.line(width, fill);
}

// The radius comes from the width alone, so the picture should be about square. At 100 units the
// radius is 44 and the centre lies at y 53, leaving 9 units free below and 3 above. The symbols
// add the same 3 to their own centre; change both together or they drift apart.
void roundButton(Painter& p, Rgb light, Rgb dark) {
    double cx = p.width() / 2.0, r = p.width() / 2.0 - 6;
    double cy = p.height() / 2.0 + 3;
    p.circle(cx, cy, r);
    p.paint(gradient(light, dark, true));
    p.circle(cx, cy, r - 7);
    p.line(3, kWhite, 0.55);
    p.shine(cx - r * 0.25, cy + r * 0.5, r * 0.45, r * 0.2);
}

namespace {

void arrow(Painter& p, bool right) {
    double cx = p.width() / 2.0, cy = p.height() / 2.0 + 3, s = p.width() / 100.0;
    std::vector<Pt> a = {{-24, 8}, {2, 8}, {2, 24}, {28, 0}, {2, -24}, {2, -8}, {-24, -8}};
    // The points describe a right arrow for a 100-unit button. The scale fits them to other
    // widths, and negating x turns the arrow left.
    for (auto& q : a) q = {cx + (right ? q.x : -q.x) * s, cy + q.y * s};
    p.polygon(a);
    p.paint(solid(kWhite));
}

// The doorway is a notch in the outline rather than a separate shape, so the button's colour shows
// through it.
void house(Painter& p) {
    double cx = p.width() / 2.0, cy = p.height() / 2.0 + 3;
    p.polygon({{cx - 26, cy + 2},
               {cx, cy + 26},
               {cx + 26, cy + 2},
               {cx + 18, cy + 2},
               {cx + 18, cy - 22},
               {cx + 5, cy - 22},
               {cx + 5, cy - 8},
               {cx - 5, cy - 8},
               {cx - 5, cy - 22},
               {cx - 18, cy - 22},
               {cx - 18, cy + 2}});
    p.paint(solid(kWhite));
}

void check(Painter& p) {
    double cx = p.width() / 2.0, cy = p.height() / 2.0 + 3;
    outlinedStroke(p, {{cx - 22, cy + 2}, {cx - 6, cy - 16}, {cx + 24, cy + 18}}, 12, kWhite);
}

void pictureIcon(Painter& p) {
    double cx = p.width() / 2.0, cy = p.height() / 2.0 + 3;
    p.roundRect(cx - 26, cy - 20, 52, 40, 8);
    p.paint(solid(kWhite));
    p.polygon({{cx - 20, cy - 14}, {cx - 6, cy + 4}, {cx + 4, cy - 6}, {cx + 10, cy}, {cx + 20, cy - 14}});
    p.paint(plain(kLeaf));
    p.circle(cx + 12, cy + 10, 5);
    p.paint(plain(kSun));
}

void speaker(Painter& p, bool on) {
    // The speaker moves 8 units left to make room for the waves or the cross on its right.
    double cx = p.width() / 2.0 - 8, cy = p.height() / 2.0 + 3;
    p.polygon({{cx - 22, cy - 10},
               {cx - 8, cy - 10},
               {cx + 8, cy - 24},
               {cx + 8, cy + 24},
               {cx - 8, cy + 10},
               {cx - 22, cy + 10}});
    p.paint(solid(kWhite));
    if (on) {
        for (double r : {14.0, 26.0}) {
            // A new sub-path keeps cairo from joining the arc to an earlier point with a straight
            // line. The arc is drawn twice, 11 wide in ink and 5 in white, which leaves a 3-unit
            // edge on each side.
            cairo_new_sub_path(p.cr());
            cairo_arc(p.cr(), cx + 8, cy, r, -0.8, 0.8);
            p.line(11, kInk, 0.92);
            cairo_new_sub_path(p.cr());
            cairo_arc(p.cr(), cx + 8, cy, r, -0.8, 0.8);
            p.line(5, kWhite);
        }
    } else {
        outlinedStroke(p, {{cx + 18, cy - 12}, {cx + 38, cy + 12}}, 7, kWhite);
        outlinedStroke(p, {{cx + 18, cy + 12}, {cx + 38, cy - 12}}, 7, kWhite);
    }
}

void hintHand(Painter& p) {
    // The fingertip is at (0.1, 0.9) of the picture: the hand points up and to the left.
    double tx = 0.1 * p.width(), ty = 0.9 * p.height();
    outlinedStroke(p, {{tx + 6, ty - 6}, {tx + 46, ty - 50}}, 26, kWhite);
    p.ellipse(tx + 62, ty - 74, 36, 32);
    p.paint(solid(kWhite));
    // With no outline, this narrower stroke wipes out the palm's ink edge where it crosses the
    // finger, so the two read as one shape. It has to come after the palm.
    outlinedStroke(p, {{tx + 6, ty - 6}, {tx + 44, ty - 48}}, 22, kWhite, 0);
    outlinedStroke(p, {{tx + 38, ty - 80}, {tx + 24, ty - 60}}, 18, kWhite);
    // A slightly smaller palm covers the inked end of the thumb in the same way, while the palm's
    // own outline stays visible around it.
    p.ellipse(tx + 62, ty - 74, 33, 29);
    p.paint(plain(kWhite));
    // At a height of 130 the cuff starts at y -7, so the picture's bottom edge cuts it off and the
    // arm seems to continue.
    p.roundRect(tx + 64, ty - 124, 34, 30, 8);
    p.paint(solid(kSkyDark));
    p.polygon({{tx + 50, ty - 70}, {tx + 70, ty - 64}}, false);
    p.line(3, kGrey);
}

void chatBubble(Painter& p) {
    // The body sits right of centre (its texts are placed 25 right of the middle) and is centred on the
    // picture's middle height, where the texts are centred. The tail's tip is the picture's bottom middle,
    // so it stays there when the bubble is mirrored: the scenes place a bubble by where its tail points
    // (anchor (0.5, 0)), whichever way it faces.
    cairo_t* cr = p.cr();
    const double mid = p.width() / 2.0;
    p.roundRect(48, 24, 246, 194, 60);
    // The tail's top at y 44 reaches 20 units into the body, whose bottom is at y 24. Both shapes
    // are painted as one path, so no outline separates them.
    cairo_move_to(cr, mid - 22, 44);
    cairo_line_to(cr, mid, 1);
    cairo_line_to(cr, mid + 30, 44);
    cairo_close_path(cr);
    // An even-odd rule would leave a hole where tail and body overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    p.paint(raised(kWhite));
    // Inset by 4 units on every side, with the radius also 4 smaller so that the corners stay
    // concentric.
    p.roundRect(52, 28, 238, 186, 56);
    p.paint(plain(kWhite));
    p.shine(130, 184, 50, 12, 0.9);
}

void traceDot(Painter& p) {
    // Half the width serves as both centre coordinates, so the picture must be square.
    double c = p.width() / 2.0;
    p.circle(c, c, c - 5);
    p.paint(solid(kWhite));
    p.circle(c, c, c * 0.35);
    p.paint(plain(kTintFold));
}

void numberLabel(Painter& p, int n) {
    p.text(std::to_string(n), p.width() / 2.0, p.height() / 2.0, 26, kWhite, Align::kCenter, 3.5);
}

void progressBack(Painter& p) {
    p.roundRect(4, 8, p.width() - 8, p.height() - 12, 20);
    p.paint(raised(kWhite));
    p.roundRect(14, 14, p.width() - 28, p.height() - 24, 12);
    p.paint(plain(kGrey, 0.7));
}

void progressFront(Painter& p) {
    p.roundRect(1, 1, p.width() - 2, p.height() - 2, 12);
    p.paint(gradient(hex(0x9af0a8), kGreen));
    // Stripes 12 wide repeat every 30 units, and each leans 10 units to the right at its top.
    for (int x = 20; x < p.width(); x += 30) {
        p.polygon(
            {{double(x), 3}, {x + 12.0, 3}, {x + 22.0, p.height() - 3.0}, {x + 10.0, p.height() - 3.0}});
        p.paint(plain(kWhite, 0.25));
    }
    p.shine(p.width() / 2.0, p.height() * 0.72, p.width() * 0.45, 4, 0.5);
}

}  // namespace

void addKitPictures(Registry& r) {
    r["BTN_Back.png"] = [](Painter& p) {
        roundButton(p, hex(0xffc15e), kSunDark);
        arrow(p, false);
    };
    r["BTN_Next.png"] = [](Painter& p) {
        roundButton(p, hex(0x9ff08e), kLeafDark);
        arrow(p, true);
    };
    r["BTN_Home.png"] = [](Painter& p) {
        roundButton(p, hex(0x9fd6ff), kSkyDark);
        house(p);
    };
    r["BTN_Right.png"] = [](Painter& p) {
        roundButton(p, hex(0xffb0d0), kPinkDark);
        check(p);
    };
    r["BG_BTN.png"] = [](Painter& p) {
        roundButton(p, hex(0xdcc6ff), kLilacDark);
        pictureIcon(p);
    };
    r["BTN_Sound_1.png"] = [](Painter& p) {
        roundButton(p, hex(0x9fd6ff), kSkyDark);
        speaker(p, true);
    };
    r["BTN_Sound_2.png"] = [](Painter& p) {
        roundButton(p, hex(0xd6d0de), kSteelDark);
        speaker(p, false);
    };
    r["BTN_Star.png"] = [](Painter& p) {
        roundButton(p, hex(0xffe07a), kSunDark);
        p.star(p.width() / 2.0, p.height() / 2.0 + 3, 32, 14, 5);
        p.paint(solid(kWhite));
    };
    r["BTN_More.png"] = [](Painter& p) {
        roundButton(p, hex(0xffb0d0), kPinkDark);
        double cx = p.width() / 2.0, cy = p.height() / 2.0 + 3;
        for (int i = 0; i < 4; ++i) {
            // The remainder picks the column and the quotient the row. Tiles of 24 at a pitch of
            // 28 leave gaps of 4, and the block spans 26 units either side of the centre.
            p.roundRect(cx - 26 + (i % 2) * 28, cy - 26 + (i / 2) * 28, 24, 24, 7);
            p.paint(solid(kWhite));
        }
    };
    r["BTN_Play.png"] = [](Painter& p) {
        roundButton(p, hex(0xffb0d0), kPinkDark);
        // The triangle's centroid lies about 7 units left of cx, so moving cx right by 8 makes it
        // look centred.
        double cx = p.width() / 2.0 + 8, cy = p.height() / 2.0 + 3;
        p.polygon({{cx - 34, cy - 46}, {cx + 46, cy}, {cx - 34, cy + 46}});
        p.paint(solid(kWhite));
    };
    r["Hint_Hand.png"] = hintHand;
    r["Chat_1.png"] = chatBubble;
    // These two dots stay fully transparent on purpose. They still need an entry because the
    // manifest lists them, and their size matters for touch and layout.
    r["dott_sprite.png"] = [](Painter&) {};
    r["dottttttt.png"] = [](Painter&) {};
    r["Dot_Hint.png"] = traceDot;
    // The number is captured by value because the painter runs after the loop variable is gone.
    for (int n = 1; n <= 20; ++n) r[numbered("Num_Hint_%d.png", n)] = [n](Painter& p) { numberLabel(p, n); };
    r["PBar_Back.png"] = progressBack;
    r["PBar_Front.png"] = progressFront;
}

}  // namespace art
