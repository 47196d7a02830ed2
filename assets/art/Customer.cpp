// The customer figure and the shop front it stands in: bodies, shoes, faces with their eyes and mouths,
// the hair of face 6, the wear, the double door and the counter.
//
// Frames: the body picture stands on its bottom centre at the holder's (w/2, 0); the faces hang from the
// chin at the holder's (w/2, 450). Eyes and mouths are drawn in their face's frame, wear in the body's.
#include <cmath>

#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"

namespace art {

using namespace style;

namespace {

// Mirrors the arms. The fixed coordinates of the body are symmetric about x 120, so the two agree
// only while the picture is 240 wide.
constexpr double kCx = size::kBody.w / 2.0;

// Faces come in pairs that share a skin: 1 and 2 use entry 0, 3 and 4 entry 1, 5 and 6 entry 2.
// Body n takes entry n - 1, so it matches faces 2n - 1 and 2n.
Rgb skinOfFace(int face) {
    return kSkin[(face - 1) / 2];
}

// Limbs and neck come before the torso, which then hides their outlined ends. The legs reach y 230
// and the torso starts at 212, so the joint is covered; the neck rises to 470, above the chin's
// place at 450, so no gap opens under the face.
void body(Painter& p, int n) {
    Rgb skin = kSkin[n - 1];
    p.roundRect(80, 18, 36, 212, 16);
    p.paint(solid(skin));
    p.roundRect(124, 18, 36, 212, 16);
    p.paint(solid(skin));
    for (int side : {-1, 1}) {
        // Mirrors an offset from the middle line, so one list of points serves both arms.
        auto x = [&](double dx) { return kCx + side * dx; };
        outlinedStroke(p, {{x(52), 410}, {x(74), 310}, {x(84), 226}}, 24, skin);
        p.circle(x(85), 218, 14);
        p.paint(solid(skin));
    }
    p.roundRect(106, 380, 28, 90, 12);
    p.paint(solid(skin));
    p.polygon({{60, 420}, {180, 420}, {178, 330}, {166, 270}, {172, 212}, {68, 212}, {74, 270}, {62, 330}});
    p.paint(solid(skin));
    // A plain leotard, so the figure is dressed whatever she wears over it.
    p.polygon({{72, 360},
               {168, 360},
               {166, 300},
               {160, 266},
               {168, 196},
               {126, 186},
               {120, 200},
               {114, 186},
               {72, 196},
               {80, 266},
               {74, 300}});
    p.paint(solid(hex(0xf1e9f6)));
    p.polygon({{88, 360}, {92, 416}}, false);
    p.line(5, hex(0xf1e9f6));
    p.polygon({{152, 360}, {148, 416}}, false);
    p.line(5, hex(0xf1e9f6));
}

// girl selects the row of the colour table (false 0, true 1) and n, from 1 to 3, the column.
// Horizontal offsets are multiplied by side, which turns the toes outward; the inner edges lie 2
// from the middle, leaving a gap of 4 between the shoes.
void shoes(Painter& p, bool girl, int n) {
    const Rgb colours[2][3] = {{kSkyDark, kCoral, kLeafDark}, {kPinkDark, kLilacDark, hex(0xe0504a)}};
    Rgb c = colours[girl][n - 1];
    for (int side : {-1, 1}) {
        double cx = p.width() / 2.0 + side * 22;
        cairo_t* cr = p.cr();
        cairo_new_sub_path(cr);
        cairo_move_to(cr, cx - side * 20, 4);
        cairo_line_to(cr, cx + side * 34, 4);
        cairo_curve_to(cr, cx + side * 38, 20, cx + side * 26, 26, cx + side * 10, 30);
        cairo_line_to(cr, cx - side * 20, 40);
        cairo_close_path(cr);
        p.paint(raised(c));
        if (girl) {
            cairo_move_to(cr, cx - side * 16, 30);
            cairo_line_to(cr, cx + side * 12, 30);
            p.line(5, kWhite);
            p.circle(cx + side * 12, 30, 4);
            p.paint(solid(kSun));
        } else {
            p.polygon({{cx - side * 20, 4}, {cx + side * 34, 4}, {cx + side * 35, 11}, {cx - side * 20, 11}});
            p.paint(solid(kWhite));
            for (int i = 0; i < 2; ++i) {
                // The second lace is 10 further towards the toe and 3 higher: the offsets from cx
                // are -4 to 4 for the first and 6 to 14 for the second, before side mirrors them.
                cairo_move_to(cr, cx - side * (4 - i * 10), 22 + i * 3);
                cairo_line_to(cr, cx + side * (4 + i * 10), 26 + i * 3);
                p.line(3, kWhite);
            }
        }
    }
}

// A point in the face picture's own frame from which head, eyes and mouth take their positions, so
// separately drawn pictures line up when laid over each other.
struct Chin {
    double x, y;
};

// Face 6 has its chin at 19 percent of the height and a little right of the middle; the other
// faces have it centred, 4 above the bottom edge. Change the position here and not in a single
// drawing, or the features drift apart.
Chin chinOfFace(int face) {
    Size s = faceSize(face);
    return face == 6 ? Chin{0.55 * s.w, 0.19 * s.h + 4} : Chin{0.5 * s.w, 4};
}

// Paints from back to front: hair behind the head, ears, face, hair on top, then the bow and the
// features. The head's centre is 88 above the chin point and its half height is 84, so the face
// ends 4 above that point.
void head(Painter& p, int face) {
    Chin c = chinOfFace(face);
    Rgb skin = skinOfFace(face), hair = kHair[face - 1];
    double hx = c.x, hy = c.y + 88;
    cairo_t* cr = p.cr();
    bool girl = face % 2 == 0;
    if (face == 2)
        for (int side : {-1, 1}) {
            p.circle(hx + side * 72, hy + 62, 26);
            p.paint(solid(hair));
            p.circle(hx + side * 56, hy + 74, 8);
            p.paint(solid(kPink));
        }
    if (face == 4) {
        p.roundRect(hx - 92, hy - 54, 184, 150, 60);
        p.paint(solid(hair));
    }
    for (int side : {-1, 1}) {
        p.circle(hx + side * 76, hy, 14);
        p.paint(solid(skin));
    }
    p.ellipse(hx, hy, 76, 84);
    p.paint(solid(skin));
    // Hair over the top of the head.
    cairo_save(cr);
    // The hair shapes below overshoot the head on purpose and are cut to this ellipse, which is 8
    // wider than the face on each side and rises 10 above it.
    p.ellipse(hx, hy + 6, 84, 88);
    cairo_clip(cr);
    // Each case only leaves a path; the paint after the switch fills it while the clip still
    // holds. The default is the parted fringe of faces 2, 4 and 6.
    switch (face) {
        case 1:
            p.polygon({{hx - 90, hy + 30},
                       {hx - 60, hy + 50},
                       {hx - 20, hy + 40},
                       {hx + 20, hy + 56},
                       {hx + 70, hy + 40},
                       {hx + 92, hy + 30},
                       {hx + 92, hy + 120},
                       {hx - 92, hy + 120}});
            break;
        case 3:
            for (int i = 0; i < 9; ++i) {
                // Spreads nine curls over the arc from 9 to 171 degrees. The fifth, i = 4, falls
                // on 90 degrees and so sits at hx, hy + 88.
                double a = M_PI * (0.05 + i * 0.9 / 8);
                p.circle(hx + std::cos(a) * 70, hy + 30 + std::sin(a) * 58, 24);
            }
            break;
        case 5:
            p.polygon({{hx - 92, hy + 36},
                       {hx - 66, hy + 62},
                       {hx - 44, hy + 40},
                       {hx - 20, hy + 66},
                       {hx + 6, hy + 42},
                       {hx + 30, hy + 68},
                       {hx + 54, hy + 42},
                       {hx + 76, hy + 60},
                       {hx + 92, hy + 30},
                       {hx + 92, hy + 120},
                       {hx - 92, hy + 120}});
            break;
        default:
            cairo_new_sub_path(cr);
            cairo_move_to(cr, hx - 92, hy + 10);
            cairo_curve_to(cr, hx - 60, hy + 70, hx - 20, hy + 44, hx + 6, hy + 40);
            cairo_curve_to(cr, hx + 40, hy + 60, hx + 70, hy + 40, hx + 92, hy + 10);
            cairo_line_to(cr, hx + 92, hy + 120);
            cairo_line_to(cr, hx - 92, hy + 120);
            cairo_close_path(cr);
            break;
    }
    p.paint(solid(hair));
    cairo_restore(cr);
    // The same curls again, now without the clip, so they can stand out from the head: the top one
    // reaches hy + 112 where the clip ended at hy + 94. Keep the two loops in step.
    if (face == 3) {
        for (int i = 0; i < 9; ++i) {
            double a = M_PI * (0.05 + i * 0.9 / 8);
            p.circle(hx + std::cos(a) * 70, hy + 30 + std::sin(a) * 58, 24);
        }
        p.paint(solid(hair));
    }
    if (girl) {
        p.polygon({{hx + 34, hy + 72}, {hx + 58, hy + 88}, {hx + 62, hy + 64}}, true);
        p.paint(solid(face == 6 ? kSun : kPink));
    }
    for (int side : {-1, 1}) {
        p.ellipse(hx + side * 44, hy - 30, 14, 9);
        p.paint(plain(kCheek, 0.5));
    }
    cairo_new_sub_path(cr);
    // With y upward these angles lie in the lower half of the circle, so the nose is a small cup.
    cairo_arc(cr, hx, hy - 14, 7, M_PI * 1.1, M_PI * 1.9);
    p.line(3, kInk, 0.6);
}

// The open and closed pictures use the same eye centres, so swapping one for the other does not
// move the eyes.
void eyes(Painter& p, int face, bool open) {
    Chin c = chinOfFace(face);
    double hx = c.x, hy = c.y + 88;
    cairo_t* cr = p.cr();
    for (int side : {-1, 1}) {
        double ex = hx + side * 30, ey = hy + 4;
        if (open) {
            p.ellipse(ex, ey, 11, 14);
            p.paint(plain(kInk));
            // The highlight is offset to the right in both eyes, not mirrored, as if the light
            // came from one side.
            p.circle(ex + 3, ey + 5, 4);
            p.paint(plain(kWhite));
            if (face % 2 == 0) {
                cairo_move_to(cr, ex + side * 8, ey + 10);
                cairo_line_to(cr, ex + side * 16, ey + 16);
                p.line(3, kInk);
            }
        } else {
            cairo_new_sub_path(cr);
            cairo_arc(cr, ex, ey + 4, 11, M_PI * 1.15, M_PI * 1.85);
            p.line(4.5, kInk);
        }
    }
}

// Even faces get a filled open smile, odd ones a single line. The line sits higher as the face
// number grows: its lowest point is 7 below my for face 1 and 3 below for face 5.
void mouth(Painter& p, int face) {
    Chin c = chinOfFace(face);
    double hx = c.x, my = c.y + 40;
    cairo_t* cr = p.cr();
    if (face % 2 == 0) {
        cairo_new_sub_path(cr);
        cairo_move_to(cr, hx - 18, my + 6);
        cairo_curve_to(cr, hx - 10, my - 16, hx + 10, my - 16, hx + 18, my + 6);
        cairo_close_path(cr);
        p.paint(solid(hex(0xd8506a)));
        p.ellipse(hx, my - 5, 7, 4);
        p.paint(plain(kPink));
    } else {
        cairo_new_sub_path(cr);
        cairo_arc(cr, hx, my + 12 + face, 20, M_PI * 1.2, M_PI * 1.8);
        p.line(5, kInk);
    }
}

void hair6(Painter& p) {
    Size s = size::kFace6;
    // cy repeats the head centre that head works out for face 6, chin height plus 88. If
    // chinOfFace changes, this has to follow, or the hair no longer fits the face.
    double cx = 0.54 * s.w, cy = 0.19 * s.h + 4 + 88;
    cairo_t* cr = p.cr();
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - 96, 2);
    cairo_curve_to(cr, cx - 112, cy, cx - 100, cy + 120, cx, cy + 104);
    cairo_curve_to(cr, cx + 100, cy + 120, cx + 112, cy, cx + 96, 2);
    cairo_close_path(cr);
    p.paint(solid(kHair[5]));
    for (int i = -2; i <= 2; ++i) {
        // The strands fan out downward: the outermost are 72 from the middle at the bottom and 40
        // at the top.
        cairo_move_to(cr, cx + i * 36, 10);
        cairo_curve_to(cr, cx + i * 40, cy - 20, cx + i * 30, cy + 40, cx + i * 20, cy + 70);
        p.line(3, hex(0x4a3a50), 0.8);
    }
}

// Where each wear picture sits on the body: its garment is the dress's own pattern outline, fitted into
// this box (x0, x1, y0, y1 in the body's frame).
struct WearBox {
    double x0, x1, y0, y1;
};

// Each box is centred on the body's middle line, x0 + x1 being 240; a new one must keep that or
// the garment hangs to one side. Skirts and trousers end at y 286 while the tops of the default
// box start at 196, so the two overlap by 90 when worn together.
WearBox wearBox(int n) {
    switch (n) {
        case 1:
            return {70, 170, 40, 422};  // dungarees, worn over a top
        case 2:
            return {68, 172, 150, 286};  // shorts
        case 3:
            return {64, 176, 60, 286};  // wide trousers
        case 4:
        case 10:
            return {70, 170, 36, 286};  // trousers
        case 5:
            return {54, 186, 190, 424};  // waistcoat over top and bottom
        case 11:
            return {22, 218, 50, 426};  // long dress
        case 14:
            return {30, 210, 90, 426};  // dress
        case 15:
        case 16:
            return {50, 190, 128, 286};  // skirts
        case 18:
            return {46, 194, 108, 286};  // long skirt
        case 19:
            return {40, 200, 80, 424};  // strap dress
        default:
            return {20, 220, 196, 426};  // tops: 6, 7, 8, 9, 12, 13, 17
    }
}

// Measures the outline and stretches it to the box, x and y separately, so its proportions are not
// kept. For dress 2, whose box runs from x 68 to 172, a point a quarter of the way across lands at
// 68 + 26 = 94. n starts at 1, and an outline without width or height would divide by zero.
std::vector<Pt> wearShape(int n) {
    const auto& pts = game::kOutlinePoints[n - 1];
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (auto q : pts)
        x0 = std::min(x0, double(q.x)), x1 = std::max(x1, double(q.x)), y0 = std::min(y0, double(q.y)),
        y1 = std::max(y1, double(q.y));
    WearBox b = wearBox(n);
    std::vector<Pt> out;
    for (auto q : pts)
        out.push_back(
            {b.x0 + (q.x - x0) / (x1 - x0) * (b.x1 - b.x0), b.y0 + (q.y - y0) / (y1 - y0) * (b.y1 - b.y0)});
    return out;
}

}  // namespace

// The garment of a dress in a box, for the wear and the thumbnails: white so a tint colours it.
void garment(Painter& p, int n, double scaleX, double scaleY, double dx, double dy, Rgb fill,
             double outline) {
    // The shape arrives in the body's frame; scaling comes first and the offset second, so dx and
    // dy are in units of the target picture.
    std::vector<Pt> shape = wearShape(n);
    for (auto& q : shape) q = {dx + q.x * scaleX, dy + q.y * scaleY};
    cairo_t* cr = p.cr();
    p.polygon(shape);
    Look l = solid(fill);
    // The outline width is taken as given and not scaled, so a small picture can keep a readable
    // line.
    l.outlineWidth = outline;
    p.paint(l);
    cairo_save(cr);
    // The outline is laid down again to serve as the clip, which keeps the hem band, folds and
    // stitching from spilling over the edge.
    p.polygon(shape);
    cairo_clip(cr);
    double bx0 = 1e9, bx1 = -1e9, by0 = 1e9, by1 = -1e9;
    for (auto q : shape)
        bx0 = std::min(bx0, q.x), bx1 = std::max(bx1, q.x), by0 = std::min(by0, q.y),
        by1 = std::max(by1, q.y);
    // The hem band covers the lowest 16 percent of the garment. It starts 10 outside on three
    // sides so that its lower rounded corners are cut off by the clip.
    p.roundRect(bx0 - 10, by0 - 10, bx1 - bx0 + 20, (by1 - by0) * 0.16 + 10, 4);
    p.paint(plain(mix(fill, kTintFold, 0.5), 0.8));
    for (int i = 1; i <= 3; ++i) {
        double x = bx0 + (bx1 - bx0) * i / 4;
        cairo_move_to(cr, x, by0);
        // Folds stand at a quarter, half and three quarters of the width and rise to 45 percent of
        // the height; the outer two lean outward by 6 and the middle one is upright.
        cairo_line_to(cr, x + (i - 2) * 6, by0 + (by1 - by0) * 0.45);
        p.line(2.5, mix(fill, kTintFold, 0.8), 0.7);
    }
    p.polygon(shape);
    p.dashed(2, mix(fill, kTintFold, 0.9), 6, 6);
    cairo_restore(cr);
    // These are the numbers of wearBox's default case plus the waistcoat, 5. A new top has to be
    // added here as well to get its buttons.
    bool top = n == 6 || n == 7 || n == 8 || n == 9 || n == 12 || n == 13 || n == 17 || n == 5;
    if (top)
        for (int i = 0; i < 3; ++i) {
            // Buttons sit 30, 50 and 70 percent down from the top edge. For dress 6, with a box
            // from 196 to 426, that is y 357, 311 and 265.
            double x = (bx0 + bx1) / 2, y = by1 - (by1 - by0) * (0.3 + i * 0.2);
            p.circle(x, y, 3.5 * scaleX + 1);
            p.paint(solid(mix(fill, kTintFold, 0.6)));
        }
}

void drawWear(Painter& p, int n) {
    garment(p, n, 1, 1, 0, 0, kTintBase, 3.5);
}

// Ties each picture name to its drawing function. The loop limits also bound the table lookups:
// kFaces must not exceed the entries of kHair, nor kDresses those of game::kOutlinePoints.
void addCustomerPictures(Registry& r) {
    for (int n = 1; n <= kBodies; ++n) r[numbered("DU_Body_%d.png", n)] = [n](Painter& p) { body(p, n); };
    for (int n = 1; n <= kShoeKinds; ++n) {
        r[numbered("DU_Shoes_B%d.png", n)] = [n](Painter& p) { shoes(p, false, n); };
        r[numbered("DU_Shoes_G%d.png", n)] = [n](Painter& p) { shoes(p, true, n); };
    }
    for (int f = 1; f <= kFaces; ++f) {
        r[numbered("DU_Face_%d.png", f)] = [f](Painter& p) { head(p, f); };
        r[numbered("DU_Eyes_A%d.png", f)] = [f](Painter& p) { eyes(p, f, true); };
        r[numbered("DU_Eyes_B%d.png", f)] = [f](Painter& p) { eyes(p, f, false); };
        r[numbered("DU_Mouth_A%d.png", f)] = [f](Painter& p) { mouth(p, f); };
    }
    r["DU_Hair_6.png"] = hair6;
    for (int n = 1; n <= kDresses; ++n)
        r[numbered("DU_Wear_%d.png", n)] = [n](Painter& p) { drawWear(p, n); };

    r["Door_1.png"] = [](Painter& p) {
        double w = p.width(), h = p.height();
        // Opaque to every edge: closed, the two panels hide the doorway.
        p.polygon({{0, 0}, {w, 0}, {w, h}, {0, h}});
        p.paint(plain(kWood));
        p.polygon({{3, 3}, {w - 3, 3}, {w - 3, h + 4}, {3, h + 4}});
        p.paint(gradient(kWoodLight, kWood));
        // The glass starts at 330 and ends 40 below the top whatever the height, so the picture
        // must be taller than 370.
        p.roundRect(26, 330, w - 52, h - 370, 20);
        p.paint(gradient(hex(0xd9f1ff), hex(0xa9d8f5)));
        p.polygon({{50, 420}, {110, 600}, {140, 600}, {80, 420}});
        p.paint(plain(kWhite, 0.6));
        p.roundRect(26, 40, w - 52, 250, 14);
        p.paint(solid(kWoodLight));
        p.roundRect(40, 54, w - 80, 222, 10);
        p.line(3, kWoodDark, 0.6);
        p.roundRect(8, 240, 18, 90, 9);
        p.paint(raised(kSun));
        p.heart(w / 2, 160, 24);
        p.paint(solid(kPink));
    };
    r["Desk_Panel_1.png"] = [](Painter& p) {
        double w = p.width();
        // Reaching 20 past both sides and the bottom puts the rounded corners there outside the
        // picture, so the counter runs on to its edges.
        p.roundRect(-20, -20, w + 40, 270, 10);
        p.paint(gradient(kWood, kWoodDark));
        for (int i = 0; i < 3; ++i) {
            // The panels are 216 wide at steps of 236, from x 40 to 728, and each heart is at its
            // panel's middle, 108 from the left. These positions are fixed and do not follow w.
            p.roundRect(40 + i * 236, 30, 216, 180, 16);
            p.paint(gradient(kWoodLight, kWood));
            p.heart(148 + i * 236, 120, 22);
            p.paint(plain(kPink, 0.9));
        }
        p.roundRect(-20, 238, w + 40, 56, 20);
        p.paint(raised(hex(0xf7d7a8)));
        p.roundRect(-20, 274, w + 40, 12, 6);
        p.paint(plain(kWhite, 0.5));
        // A bell and a pincushion on the counter.
        p.ellipse(650, 268, 34, 8);
        p.paint(solid(kSteelDark));
        cairo_new_sub_path(p.cr());
        // Half a turn from 0 is the upper half here, and closing the path gives the bell its flat
        // base on the foot.
        cairo_arc(p.cr(), 650, 268, 28, 0, M_PI);
        cairo_close_path(p.cr());
        p.paint(gradient(hex(0xffe58a), kSunDark));
        p.circle(650, 300, 6);
        p.paint(solid(kSunDark));
        p.ellipse(110, 276, 40, 22);
        p.paint(gradient(hex(0xff9fb0), hex(0xe05a78)));
    };
}

}  // namespace art
