// The machine set-up and the sewing machine: the reel shelf and reels (carrying the thread palette), the
// machine, its thread, cloth and tools, and the close-up head whose needle tip is the needle point, with
// the sewing cloth, its dashed line and the three thread stencils that follow the stitch table.
#include <cmath>
#include <utility>

#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"
#include "assets/art/StitchPath.h"
#include "game/app/Palette.h"

namespace art {

using namespace style;

namespace {

constexpr Rgb kMachineBody = hex(0xfbe7ef);
constexpr Rgb kMachineShade = hex(0xf2bfd3);

void reelPicture(Painter& p, int index) {
    auto c = game::kPalette[index];
    Rgb thread{c.r / 255.0, c.g / 255.0, c.b / 255.0};
    double w = p.width(), h = p.height();
    p.roundRect(6, 16, w - 12, h - 32, 6);
    p.paint(solid(thread));
    for (double y : {28.0, 38.0, 62.0, 72.0}) {
        cairo_move_to(p.cr(), 10, y);
        cairo_line_to(p.cr(), w - 10, y + 3);
        p.line(2, mix(thread, kInk, 0.3), 0.6);
    }
    p.roundRect(10, 24, 6, h - 48, 3);
    p.paint(plain(kWhite, 0.4));
    p.roundRect(1, 2, w - 2, 16, 7);
    p.paint(solid(kWood));
    p.roundRect(1, h - 18, w - 2, 16, 7);
    p.paint(solid(kWood));
}

void reelShelf(Painter& p) {
    double w = p.width(), h = p.height();
    woodPanel(p, 4, 8, w - 8, h - 12, 26);
    for (int i = 1; i <= kReels; ++i) {
        p.ellipse(70 * i - 39 + 39, 22, 24, 6);
        p.paint(plain(kWoodDark, 0.5));
    }
}

// The sewing machine seen from the front; the needle at x 200 of its frame, the reel pin at (347, 302).
void machine(Painter& p) {
    p.roundRect(14, 4, 472, 56, 18);
    p.paint(raised(kMachineShade));
    p.roundRect(340, 40, 110, 250, 30);
    p.paint(solid(kMachineBody));
    p.roundRect(120, 220, 330, 82, 36);
    p.paint(solid(kMachineBody));
    p.roundRect(150, 90, 100, 200, 26);
    p.paint(solid(kMachineBody));
    p.roundRect(196, 60, 8, 40, 3);
    p.paint(solid(kSteel));
    p.roundRect(172, 52, 56, 14, 5);
    p.paint(solid(kSteelDark));
    p.roundRect(336, 296, 22, 12, 4);
    p.paint(solid(kSteelDark));
    p.shine(290, 284, 100, 8, 0.6);
}

void machineThread(Painter& p) {
    cairo_move_to(p.cr(), 347, 330);
    cairo_curve_to(p.cr(), 300, 340, 240, 330, 214, 300);
    cairo_line_to(p.cr(), 214, 110);
    cairo_line_to(p.cr(), 202, 70);
    p.line(7, kInk, 0.8);
    cairo_move_to(p.cr(), 347, 330);
    cairo_curve_to(p.cr(), 300, 340, 240, 330, 214, 300);
    cairo_line_to(p.cr(), 214, 110);
    cairo_line_to(p.cr(), 202, 70);
    p.line(4, kTintBase);
}

void machineDetail(Painter& p) {
    p.circle(462, 210, 34);
    p.paint(solid(hex(0xff9ec4)));
    p.circle(462, 210, 12);
    p.paint(solid(kWhite));
    p.roundRect(380, 120, 50, 50, 14);
    p.paint(solid(kSky));
    p.circle(405, 145, 12);
    p.paint(solid(kWhite));
    p.heart(290, 262, 16);
    p.paint(solid(kPink));
    p.roundRect(160, 180, 80, 26, 10);
    p.paint(solid(kLilac));
}

void machineCloth(Painter& p) {
    double w = p.width(), h = p.height();
    p.roundRect(6, 4, w - 12, h - 4, 16);
    p.paint(solid(kTintBase));
    for (int i = 0; i < 5; ++i) {
        cairo_move_to(p.cr(), 40 + i * 55, h - 10);
        cairo_curve_to(p.cr(), 50 + i * 55, h * 0.6, 30 + i * 55, h * 0.3, 44 + i * 55, 14);
        p.line(3, kTintFold, 0.7);
    }
}

void machineTool(Painter& p, int n) {
    double w = p.width();
    if (n == 1) {
        p.roundRect(10, 8, w - 20, 26, 10);
        p.paint(raised(kMachineShade));
        p.roundRect(90, 20, 40, 90, 14);
        p.paint(solid(kMachineBody));
        p.roundRect(30, 84, 100, 36, 18);
        p.paint(solid(kMachineBody));
        p.roundRect(34, 36, 34, 70, 12);
        p.paint(solid(kMachineBody));
        p.roundRect(48, 22, 6, 20, 2);
        p.paint(solid(kSteel));
        p.circle(126, 80, 14);
        p.paint(solid(kPink));
        p.heart(86, 100, 9);
        p.paint(solid(kPink));
    } else {
        for (int i = 0; i < 3; ++i) {
            p.roundRect(14 + i * 4, 10 + i * 34, w - 28 - i * 8, 40, 14);
            p.paint(raised(kTintBase));
        }
        p.roundRect(22, 96, w - 44, 14, 6);
        p.dashed(2.5, kTintFold, 8, 6);
    }
}

// The close-up head, in the frame every part shares (258 x 640, y up; the canvas's top edge is at y 524 of it
// and the needle point, the needle's tip, at (149, 35)). The sewn stitches ride up the lane between x 72
// and 230 above the needle: there lie only the clear cover of the arm, the thin needle, its clamp and the
// needle bar in the gap between the stitch columns right of the needle, so the thread stays in sight. The
// head's solid upright stands left of the lane and carries the presser foot below the needle line.
constexpr double kNeedleX = 149, kNeedleTip = 35;
constexpr double kLaneLeft = 72, kLaneRight = 230;
constexpr double kUprightRight = 68;
constexpr double kArmBottom = 190;
constexpr double kBarX = 180;
// The clamp sits between the heights where the sideways stitches come to rest after the next segment.
constexpr double kClampBottom = 112, kClampTop = 134;
constexpr Pt kNeedleTop{172, 124};
constexpr Pt kNeedleEye{158, 70};

void headArm(Painter& p) {
    p.roundRect(4, kArmBottom, p.width() - 8, p.height(), 44);
}
void headWindow(Painter& p) {
    p.roundRect(kLaneLeft + 4, kArmBottom + 14, kLaneRight - kLaneLeft - 8, p.height(), 20);
}

void headBody(Painter& p) {
    cairo_t* cr = p.cr();
    double w = p.width(), h = p.height();
    // The arm: solid at both ends, over the lane a clear cover in a frosted rim.
    cairo_save(cr);
    headArm(p);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, kLaneLeft, h);
    cairo_rectangle(cr, kLaneRight, 0, w - kLaneRight, h);
    p.paint(plain(kMachineBody));
    headWindow(p);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, kLaneLeft, 0, kLaneRight - kLaneLeft, h);
    p.paint(plain(kPink, 0.4));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    headWindow(p);
    p.paint(plain(mix(kWhite, kSky, 0.4), 0.22));
    headWindow(p);
    p.line(kThinOutline, kInk, 0.45);
    for (double x : {kLaneLeft, kLaneRight}) {
        cairo_move_to(cr, x, kArmBottom);
        cairo_line_to(cr, x, h);
    }
    p.line(kThinOutline, kInk, 0.7, false);
    for (auto [x, len] : {std::pair{96.0, 150.0}, std::pair{112.0, 90.0}}) {
        cairo_move_to(cr, x, kArmBottom + 60);
        cairo_line_to(cr, x + 26, kArmBottom + 60 + len);
    }
    p.line(5, kWhite, 0.45);
    cairo_restore(cr);
    // The arm's outline, lighter where it crosses the lane.
    cairo_save(cr);
    cairo_rectangle(cr, kLaneLeft, 0, kLaneRight - kLaneLeft, h);
    cairo_clip(cr);
    headArm(p);
    p.line(kThinOutline, kInk, 0.55);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, kLaneLeft, h);
    cairo_rectangle(cr, kLaneRight, 0, w - kLaneRight, h);
    cairo_clip(cr);
    headArm(p);
    p.line(kOutline, kInk, 0.92);
    cairo_restore(cr);
    // The upright, left of the lane, from the presser foot up into the arm.
    p.roundRect(6, 14, kUprightRight - 6, h, 26);
    p.paint(raised(kMachineBody));
    p.roundRect(14, 40, 14, h, 7);
    p.paint(plain(kMachineShade, 0.8));
    // The slot the take-up lever rides in.
    p.roundRect(40, 350, 10, 110, 5);
    p.paint(plain(kInk, 0.35));
}

// Still: the badge and buttons on the upright, the dial and hand wheel on the arm.
void headDetails(Painter& p) {
    p.heart(37, 236, 22);
    p.paint(solid(kPink));
    p.text("SL", 37, 240, 13, kWhite);
    Rgb buttons[3] = {kSky, kSun, kMint};
    for (int i = 0; i < 3; ++i) {
        p.circle(37, 176 - i * 34, 10);
        p.paint(solid(buttons[i]));
    }
    p.circle(37, 500, 18);
    p.paint(solid(kLilac));
    p.circle(37, 500, 6);
    p.paint(plain(kWhite));
    p.circle(p.width() + 2, 330, 30);
    p.paint(solid(kPink));
    p.circle(p.width() + 2, 330, 12);
    p.paint(solid(kWhite));
}

// Shakes: the needle bar (faint behind the clear cover), its clamp and the needle, slanting a little so the
// fresh stitch shows beside it.
void headNeedleBar(Painter& p) {
    double h = p.height();
    p.roundRect(kBarX - 8, kArmBottom, 16, h - kArmBottom, 5);
    p.paint(plain(kSteel, 0.4));
    Look bar = solid(kSteel);
    bar.outlineWidth = kThinOutline;
    p.roundRect(kBarX - 8, kClampTop - 8, 16, kArmBottom - kClampTop + 14, 5);
    p.paint(bar);
    double dx = kNeedleTop.x - kNeedleX, dy = kNeedleTop.y - kNeedleTip, len = std::hypot(dx, dy);
    double nx = dy / len, ny = -dx / len;
    p.polygon({{kNeedleTop.x - 3 * nx, kNeedleTop.y - 3 * ny},
               {kNeedleTop.x + 3 * nx, kNeedleTop.y + 3 * ny},
               {kNeedleX + 0.6 * nx, kNeedleTip + 0.6 * ny},
               {kNeedleX - 0.6 * nx, kNeedleTip - 0.6 * ny}});
    Look needle = solid(kWhite);
    needle.outlineWidth = 1.5;
    needle.ink = kSteelDark;
    p.paint(needle);
    p.ellipse(kNeedleEye.x, kNeedleEye.y, 1, 3);
    p.paint(plain(kSteelDark));
    Look clamp = solid(kSteelDark);
    clamp.outlineWidth = kThinOutline;
    p.roundRect(160, kClampBottom, 36, kClampTop - kClampBottom, 6);
    p.paint(clamp);
}

// Shakes, tinted with the thread colour: the thread comes down out of the arm beside the needle bar, over
// the clamp and into the needle's eye.
void headThread(Painter& p) {
    constexpr double x = kBarX - 14;
    auto below = [&] {
        cairo_move_to(p.cr(), x, kArmBottom + 10);
        cairo_line_to(p.cr(), x, kClampBottom - 4);
        cairo_line_to(p.cr(), kNeedleEye.x, kNeedleEye.y);
    };
    cairo_move_to(p.cr(), x, p.height());
    cairo_line_to(p.cr(), x, kArmBottom);
    p.line(4, kTintBase, 0.6);
    below();
    p.line(7, kInk, 0.8);
    below();
    p.line(4, kTintBase);
}

// Still: the presser bar down the upright and the clear presser foot, all below the needle line.
void headFoot(Painter& p) {
    p.roundRect(48, 18, 12, 150, 5);
    p.paint(solid(kSteelDark));
    Look shank = solid(kSteel);
    shank.outlineWidth = kThinOutline;
    p.roundRect(48, 16, 76, 12, 5);
    p.paint(shank);
    Look foot = solid(kWhite);
    foot.alpha = 0.6;
    foot.outlineWidth = kThinOutline;
    p.polygon({{114, 10}, {180, 10}, {190, 18}, {184, 30}, {114, 30}});
    p.paint(foot);
    p.roundRect(kNeedleX - 5, 18, 10, 12, 4);
    p.paint(plain(kSteelDark, 0.5));
}

// Shakes: the take-up lever, riding in its slot on the upright.
void headLever(Painter& p) {
    p.roundRect(38, 398, 26, 12, 6);
    p.paint(solid(kSteel));
    p.circle(60, 404, 8);
    p.paint(solid(kSun));
}

void sewCloth(Painter& p) {
    double w = p.width(), h = p.height();
    p.roundRect(0, 0, w, h, 18);
    p.paint(solid(kTintBase));
    cairo_save(p.cr());
    p.roundRect(0, 0, w, h, 18);
    cairo_clip(p.cr());
    for (int x = 0; x < w; x += 10) {
        cairo_move_to(p.cr(), x, 0);
        cairo_line_to(p.cr(), x, h);
    }
    p.line(1, kTintShade, 0.5, false);
    cairo_restore(p.cr());
    p.roundRect(16, 16, w - 32, h - 32, 10);
    p.dashed(3, kTintFold, 12, 9);
}

void dashedLine(Painter& p) {
    auto path = sew::needlePath();
    std::vector<Pt> pts;
    for (auto q : path) pts.push_back({q.x - sew::kDashedLineLeft, q.y});
    p.polygon(pts, false);
    p.dashed(3.5, kInk, 12, 9, 0.7);
}

enum class Stencil { kUp, kLeft, kRight };

// The thread bands of one stencil, in the cloth's frame. Vertical and slanting stitches are revealed by
// the fill above the needle line as the cloth rises; a sideways stitch is shown by the left or right strip
// (just above the needle line) while it is sewn, and taken over by the up stencil, where it lies just
// below its path, as soon as the next stitch lifts it.
void threadStencil(Painter& p, Stencil which) {
    const double t = size::kThreadStrip.h;
    cairo_set_antialias(p.cr(), CAIRO_ANTIALIAS_NONE);
    auto path = sew::needlePath();
    for (size_t k = 1; k < path.size(); ++k) {
        auto a = path[k - 1], b = path[k];
        bool sideways = a.y == b.y;
        double x0 = std::min(a.x, b.x) - t / 2, x1 = std::max(a.x, b.x) + t / 2;
        if (!sideways) {
            if (which != Stencil::kUp) continue;
            // Reaching back over the joint closes the corner after a slanting or upright stitch; after a
            // sideways one its band already does, and the reach would show on the needle line ahead of the
            // needle while that stitch is sewn.
            bool afterSideways = k > 1 && path[k - 2].y == a.y;
            cairo_move_to(p.cr(), a.x, afterSideways ? a.y : a.y + t / 2);
            cairo_line_to(p.cr(), b.x, b.y);
            p.line(t, kWhite, 1.0, false);
            continue;
        }
        bool left = b.x > a.x;  // the cloth moved left, so the sewn stitch lies left of the needle
        if (which == Stencil::kUp) {
            cairo_rectangle(p.cr(), x0, a.y - t, x1 - x0, t);
        } else if ((which == Stencil::kLeft) == left) {
            cairo_rectangle(p.cr(), x0, a.y, x1 - x0, t);
        } else {
            continue;
        }
        setColour(p.cr(), kWhite);
        cairo_fill(p.cr());
    }
}

}  // namespace

void addSewingPictures(Registry& r) {
    for (int i = 0; i < kReels; ++i)
        r[numbered("MS_Rill_%d.png", i + 1)] = [i](Painter& p) { reelPicture(p, i); };
    r["Panel_A1.png"] = reelShelf;
    r["MS_Big_Item_1.png"] = machine;
    r["MS_Item_1.png"] = machineThread;
    r["MS_Item_2.png"] = machineDetail;
    r["MS_Big_Item_2.png"] = machineCloth;
    for (int n = 1; n <= 2; ++n) {
        r[numbered("MS_Desk_Tool_%d.png", n)] = [n](Painter& p) { machineTool(p, n); };
        r[numbered("MS_Up_Tool_%d.png", n)] = [n](Painter& p) { machineTool(p, n); };
    }
    r["MSN_Machine_0.png"] = headBody;
    r["MSN_Machine_1.png"] = headDetails;
    r["MSN_Machine_2.png"] = headNeedleBar;
    r["MSN_Machine_3.png"] = headThread;
    r["MSN_Machine_4.png"] = headFoot;
    r["MSN_Machine_5.png"] = headLever;
    r["MSN_Cloth.png"] = sewCloth;
    r["MSN_DLine_1.png"] = dashedLine;
    r["MSN_Line_1.png"] = [](Painter& p) { threadStencil(p, Stencil::kUp); };
    r["MSN_Line_L1.png"] = [](Painter& p) { threadStencil(p, Stencil::kLeft); };
    r["MSN_Line_R1.png"] = [](Painter& p) { threadStencil(p, Stencil::kRight); };
    r["MSN_Cloth_Line.png"] = [](Painter& p) {
        setColour(p.cr(), kTintBase);
        cairo_paint(p.cr());
    };
}

}  // namespace art
