// The front screens: the title's three pieces, the parental gate's backdrop, panel and keys.
#include <cmath>

#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"

namespace art {

using namespace style;

namespace {

// Parts are painted back to front: lower flange, thread body, then upper flange. Each flange
// overlaps the body by 2 units, so no gap shows at the joints. The needle and its loose thread go
// on top.
void spoolIcon(Painter& p) {
    double cx = p.width() / 2.0, y0 = 14;
    p.roundRect(cx - 44, y0, 88, 16, 8);
    p.paint(raised(kWood));
    p.roundRect(cx - 34, y0 + 14, 68, 62, 6);
    p.paint(gradient(hex(0xff9ec4), kPinkDark));
    // Each turn climbs 4 units from left to right. The last one ends at y0 + 74, just inside the
    // body's top at y0 + 76.
    for (int i = 0; i < 5; ++i) {
        cairo_move_to(p.cr(), cx - 34, y0 + 22 + i * 12);
        cairo_line_to(p.cr(), cx + 34, y0 + 26 + i * 12);
        p.line(2, kWhite, 0.5);
    }
    p.roundRect(cx - 44, y0 + 74, 88, 16, 8);
    p.paint(solid(kWood));
    outlinedStroke(p, {{cx + 30, y0 + 6}, {cx + 62, y0 + 96}}, 6, kSteel, 3);
    cairo_move_to(p.cr(), cx + 34, y0 + 40);
    cairo_curve_to(p.cr(), cx + 70, y0 + 50, cx + 40, y0 + 80, cx + 60, y0 + 90);
    p.line(3, kPinkDark);
    p.star(cx - 58, y0 + 80, 12, 5, 4);
    p.paint(solid(kSun));
    p.star(cx + 70, y0 + 20, 9, 4, 4);
    p.paint(solid(kSun));
}

// Three passes build the lettering: an ink copy shifted right and down as a shadow, the word with
// a white edge, then the bare word again so the edge cannot narrow the letters.
void titleWord(Painter& p, const char* word, double size, Rgb fill) {
    double cx = p.width() / 2.0, cy = p.height() / 2.0 + 4;
    p.text(word, cx + 3, cy - 5, size, kInk, Align::kCenter, 9, kInk);
    p.text(word, cx, cy, size, fill, Align::kCenter, 7, kWhite);
    p.text(word, cx, cy, size, fill, Align::kCenter, 0);
}

// The tails come first because the band starts at x 30 and has to cover their inner 20 units.
void ribbon(Painter& p, const char* word) {
    double w = p.width(), h = p.height();
    for (int side : {-1, 1}) {
        double x = side < 0 ? 4 : w - 4, x2 = side < 0 ? 50 : w - 50;
        p.polygon({{x, 14}, {x2, 14}, {x2, 62}, {x, 62}, {x - side * -18, 38}});
        p.paint(solid(kLilacDark));
    }
    p.roundRect(30, 22, w - 60, h - 30, 16);
    p.paint(raised(kLilac));
    p.roundRect(40, 30, w - 80, h - 46, 10);
    p.dashed(2.5, kWhite, 8, 6, 0.8);
    p.text(word, w / 2, h / 2.0 + 6, 44, kWhite, Align::kCenter, 4);
}

void gatePanel(Painter& p) {
    double w = p.width(), h = p.height();
    p.roundRect(6, 10, w - 12, h - 16, 36);
    p.paint(raised(kCream));
    // The stitching runs 14 units inside the panel's edge on all sides.
    p.roundRect(20, 24, w - 40, h - 44, 26);
    p.dashed(3, kPink, 12, 9);
    p.circle(w - 40, h - 40, 18);
    p.paint(solid(kSun));
    p.roundRect(w - 50, h - 56, 20, 16, 4);
    p.paint(solid(kSunDark));
}

void gateKey(Painter& p, Rgb light, Rgb dark) {
    p.roundRect(5, 8, p.width() - 10, p.height() - 12, 22);
    p.paint(gradient(light, dark, true));
    // y grows upwards, so this highlight lies near the key's top.
    p.shine(p.width() / 2.0, p.height() - 24, 26, 8);
}

}  // namespace

void addFrontPictures(Registry& r) {
    r["App_Icon.png"] = appIcon;
    r["Main_Title_1.png"] = spoolIcon;
    r["Main_Title_2.png"] = [](Painter& p) { titleWord(p, "Stitch", 92, kPink); };
    r["Main_Title_3.png"] = [](Painter& p) { ribbon(p, "Loft"); };
    r["Popup_BG.png"] = [](Painter& p) {
        // The alpha of 0.55 lets the screen underneath show through the dimming.
        cairo_set_source_rgba(p.cr(), 0.16, 0.1, 0.2, 0.55);
        cairo_paint(p.cr());
    };
    r["PWD_Frame.png"] = gatePanel;
    r["Pwd_Btn_1.png"] = [](Painter& p) { gateKey(p, hex(0xa6dcff), kSkyDark); };
    r["Pwd_Btn_2.png"] = [](Painter& p) { gateKey(p, hex(0xa6f0ae), kLeafDark); };
    r["Pwd_Btn_3.png"] = [](Painter& p) { gateKey(p, hex(0xffa8a0), kRed); };
}

}  // namespace art
