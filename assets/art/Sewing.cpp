// The machine set-up and the sewing machine: the reel shelf and reels (carrying the thread palette), the
// machine, its thread, cloth and tools, and the close-up head whose needle tip is the needle point, with
// the sewing cloth, its dashed line and the three thread stencils that follow the stitch table.
#include <cmath>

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

// The close-up head: needle tip at (149, 35) of every part's frame.
constexpr double kNeedleX = 149, kNeedleTip = 35;

void headBody(Painter& p) {
    double w = p.width(), h = p.height();
    p.roundRect(4, 190, w - 8, h, 40);
    p.paint(raised(kMachineBody));
    p.roundRect(20, 240, 40, h, 16);
    p.paint(plain(kMachineShade, 0.8));
    p.roundRect(100, 150, 96, 60, 18);
    p.paint(solid(kMachineShade));
}

void headNeedleBar(Painter& p) {
    p.roundRect(kNeedleX - 10, 100, 20, 160, 6);
    p.paint(solid(kSteel));
    p.roundRect(kNeedleX - 14, 86, 28, 22, 6);
    p.paint(solid(kSteelDark));
    p.polygon(
        {{kNeedleX - 3, 88}, {kNeedleX + 3, 88}, {kNeedleX + 1, kNeedleTip}, {kNeedleX - 1, kNeedleTip}});
    Look l = solid(kWhite);
    l.outlineWidth = 2;
    p.paint(l);
}

void headCover(Painter& p) {
    p.roundRect(70, 230, 160, 200, 30);
    p.paint(solid(kWhite));
    p.heart(150, 330, 30);
    p.paint(solid(kPink));
    p.text("SL", 150, 334, 22, kWhite);
}

void headThread(Painter& p) {
    cairo_move_to(p.cr(), 200, p.height());
    cairo_line_to(p.cr(), 200, 300);
    cairo_line_to(p.cr(), kNeedleX + 8, 150);
    cairo_line_to(p.cr(), kNeedleX + 2, 52);
    p.line(7, kInk, 0.8);
    cairo_move_to(p.cr(), 200, p.height());
    cairo_line_to(p.cr(), 200, 300);
    cairo_line_to(p.cr(), kNeedleX + 8, 150);
    cairo_line_to(p.cr(), kNeedleX + 2, 52);
    p.line(4, kTintBase);
}

void headFoot(Painter& p) {
    p.roundRect(kNeedleX + 16, 40, 12, 120, 5);
    p.paint(solid(kSteelDark));
    p.polygon({{kNeedleX + 8, 24}, {kNeedleX + 58, 24}, {kNeedleX + 50, 42}, {kNeedleX + 8, 42}});
    p.paint(solid(kSteel));
}

void headClamp(Painter& p) {
    p.circle(kNeedleX + 20, 97, 9);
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
            cairo_move_to(p.cr(), a.x, a.y + t / 2);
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
    r["MSN_Machine_1.png"] = headCover;
    r["MSN_Machine_2.png"] = headNeedleBar;
    r["MSN_Machine_3.png"] = headThread;
    r["MSN_Machine_4.png"] = headFoot;
    r["MSN_Machine_5.png"] = headClamp;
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
