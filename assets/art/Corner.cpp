// The parent's corner: its button on the title screen (a gear), the wooden board it lies on, and one big
// picture toggle for each setting, drawn on (bright, with a tick) and off (grey, with a cross).
#include <cmath>

#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"

namespace art {

using namespace style;

namespace {

void gear(Painter& p, double cx, double cy, double r, Rgb hole) {
    p.star(cx, cy, r, r * 0.78, 10);
    p.paint(solid(kWhite));
    p.circle(cx, cy, r * 0.36);
    p.paint(plain(hole));
}

// The picture of each setting, centred at (cx, cy), about 110 across.
void helpingHand(Painter& p, double cx, double cy, Rgb c) {
    p.roundRect(cx - 34, cy - 50, 68, 64, 24);  // palm
    p.paint(solid(c));
    for (int i = 0; i < 4; ++i) {
        p.roundRect(cx - 34 + i * 17.5, cy + 2, 15, 44 - std::abs(i - 1.5) * 6, 7.5);
        p.paint(solid(c));
    }
    outlinedStroke(p, {{cx - 30, cy - 18}, {cx - 52, cy + 6}}, 16, c);  // thumb
    p.heart(cx, cy - 20, 26);
    p.paint(plain(kPink));
}

void sparkles(Painter& p, double cx, double cy, Rgb c) {
    p.star(cx - 8, cy - 4, 46, 18, 4);
    p.paint(solid(c));
    p.star(cx + 34, cy + 32, 20, 8, 4);
    p.paint(solid(c));
    p.star(cx + 30, cy - 38, 14, 6, 4);
    p.paint(solid(c));
}

void notes(Painter& p, double cx, double cy, Rgb c) {
    p.polygon({{cx - 22, cy - 30}, {cx - 22, cy + 40}, {cx + 34, cy + 52}, {cx + 34, cy - 18}, {cx + 26, cy - 18},
               {cx + 26, cy + 36}, {cx - 14, cy + 28}, {cx - 14, cy - 30}});
    p.paint(solid(c));
    p.ellipse(cx - 32, cy - 34, 18, 13);
    p.paint(solid(c));
    p.ellipse(cx + 16, cy - 22, 18, 13);
    p.paint(solid(c));
}

void speech(Painter& p, double cx, double cy, Rgb c) {
    p.ellipse(cx, cy + 8, 52, 38);
    p.paint(solid(c));
    p.polygon({{cx - 30, cy - 18}, {cx - 44, cy - 46}, {cx - 8, cy - 26}});
    p.paint(plain(c));
    for (int i = -1; i <= 1; ++i) {
        p.circle(cx + i * 22, cy + 8, 7);
        p.paint(plain(kInk));
    }
}

using Icon = void (*)(Painter&, double, double, Rgb);

void toggle(Painter& p, Icon icon, Rgb light, Rgb dark, bool on) {
    const double w = p.width(), h = p.height();
    p.roundRect(8, 8, w - 16, h - 16, 40);
    p.paint(on ? gradient(light, dark, true) : gradient(kGrey, kSteelDark, true));
    p.roundRect(18, 18, w - 36, h - 36, 32);
    p.line(3, kWhite, 0.5);
    icon(p, w / 2 - 6, h / 2 + 4, on ? kWhite : kCream);
    // The badge in the lower right: a tick when on, a cross when off.
    const double bx = w - 50, by = 50;
    p.circle(bx, by, 30);
    p.paint(raised(on ? kGreen : kRed));
    if (on) {
        outlinedStroke(p, {{bx - 15, by + 1}, {bx - 4, by - 11}, {bx + 16, by + 12}}, 8, kWhite, 0);
    } else {
        outlinedStroke(p, {{bx - 12, by - 12}, {bx + 12, by + 12}}, 8, kWhite, 0);
        outlinedStroke(p, {{bx - 12, by + 12}, {bx + 12, by - 12}}, 8, kWhite, 0);
    }
    p.shine(w / 2, h * 0.78, w * 0.34, h * 0.08, 0.35);
}

struct ToggleArt {
    const char* name;
    Icon icon;
    Rgb light, dark;
};
constexpr ToggleArt kToggles[] = {
    {"Corner_Assist", helpingHand, hex(0xffc6dc), kPinkDark},
    {"Corner_Effects", sparkles, hex(0xffe48a), kSunDark},
    {"Corner_Music", notes, hex(0xb8e2ff), kSkyDark},
    {"Corner_Voices", speech, hex(0xb9f0c4), kLeafDark},
};

}  // namespace

void addCornerPictures(Registry& r) {
    // The assist mode's page arrow of a scroll list (it points right; the game turns it).
    r["BTN_Page.png"] = [](Painter& p) {
        roundButton(p, hex(0xfff0b8), kSunDark);
        const double cx = p.width() / 2.0 + 4, cy = p.height() / 2.0 + 3;
        outlinedStroke(p, {{cx - 12, cy + 22}, {cx + 12, cy}, {cx - 12, cy - 22}}, 12, kWhite, 0);
    };
    r["BTN_Corner.png"] = [](Painter& p) {
        roundButton(p, hex(0xdcc6ff), kLilacDark);
        gear(p, p.width() / 2.0, p.height() / 2.0 + 3, 32, hex(0xb89be6));
    };
    r["Corner_Board.png"] = [](Painter& p) { woodPanel(p, 6, 6, p.width() - 12, p.height() - 12, 44); };
    for (const ToggleArt& t : kToggles) {
        r[std::string(t.name) + "_1.png"] = [t](Painter& p) { toggle(p, t.icon, t.light, t.dark, true); };
        r[std::string(t.name) + "_2.png"] = [t](Painter& p) { toggle(p, t.icon, t.light, t.dark, false); };
    }
}

}  // namespace art
