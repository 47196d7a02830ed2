// The full-screen backgrounds (768 x 1024), built from a few room pieces: a papered wall, a wooden floor,
// shelves of cloth bolts, bunting, windows, plants and curtains.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"
#include "game/app/Palette.h"

namespace art {

using namespace style;

namespace {

// The area the pictures are laid out in, with y growing upward: floor() fills from 0 to its top,
// wall() from there to H.
constexpr double W = 768, H = 1024;

// `i` must not be negative, as % keeps the sign. Callers step by 5 or 7, which share no factor
// with 12, so neighbours differ and twelve steps use twelve colours: 0, 5, 10, 3, 8 and so on.
Rgb palette(int i) {
    auto c = game::kPalette[i % 12];
    return mix({c.r / 255.0, c.g / 255.0, c.b / 255.0}, kWhite, 0.25);
}

void wall(Painter& p, Rgb base, Rgb stripe, double floorY, bool dots = false) {
    p.polygon({{0, floorY}, {W, floorY}, {W, H}, {0, H}});
    p.paint(plain(base));
    if (dots) {
        // Odd rows shift by half a step. Thirty rows pass H for any floor height from 0 up; the
        // break leaves only the current row, and the rows above it then stop at their first heart.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 14; ++x) {
                double cx = x * 60 + (y % 2) * 30, cy = floorY + 20 + y * 40;
                if (cy > H) break;
                p.heart(cx, cy, 7);
                p.paint(plain(stripe, 0.7));
            }
    } else {
        for (int x = 0; x < W; x += 64) {
            p.polygon({{double(x), floorY}, {x + 30.0, floorY}, {x + 30.0, H}, {double(x), H}});
            p.paint(plain(stripe, 0.55));
        }
    }
    // The skirting goes on last, to cover the lower ends of the stripes.
    p.polygon({{0, floorY}, {W, floorY}, {W, floorY + 26}, {0, floorY + 26}});
    p.paint(plain(kWhite, 0.9));
}

void floor(Painter& p, double top, Rgb light = kWoodLight, Rgb dark = kWood) {
    p.polygon({{0, 0}, {W, 0}, {W, top}, {0, top}});
    p.paint(gradient(light, dark));
    for (double y = top - 40; y > 0; y -= 44) {
        cairo_move_to(p.cr(), 0, y);
        cairo_line_to(p.cr(), W, y);
        p.line(2.5, kWoodDark, 0.35);
        // The start of the board joints depends on the row, so they do not line up exactly: with
        // `top` 200 the row at y 160 starts at x 112, the row at 116 at 109.2.
        for (double x = std::fmod(y * 3.7, 160); x < W; x += 160) {
            cairo_move_to(p.cr(), x, y);
            cairo_line_to(p.cr(), x, y + 44);
            p.line(2.5, kWoodDark, 0.3);
        }
    }
}

void bunting(Painter& p, double y) {
    // Starts and ends 10 outside the picture, so the cord's ends never show.
    cairo_move_to(p.cr(), -10, y);
    cairo_curve_to(p.cr(), W * 0.3, y - 50, W * 0.7, y - 50, W + 10, y);
    p.line(3, kInk, 0.7);
    for (int i = 0; i < 12; ++i) {
        double t = (i + 0.5) / 12, x = t * W;
        // Follows the cord's sag, which goes with t * (1 - t) and is deepest in the middle. For y
        // 1000 the first flag hangs at about 994 and the sixth at about 952.5.
        double yy = y - 50 * 3 * t * (1 - t) * 1.33 + 2;
        p.polygon({{x - 22, yy}, {x + 22, yy}, {x, yy - 46}});
        p.paint(solid(palette(i * 5)));
    }
}

// One paint for all four shapes, so the cloud has no visible joins where they overlap.
void cloud(Painter& p, double x, double y, double s) {
    p.circle(x, y, 30 * s);
    p.circle(x + 34 * s, y + 14 * s, 36 * s);
    p.circle(x + 74 * s, y, 28 * s);
    p.roundRect(x - 20 * s, y - 28 * s, 120 * s, 36 * s, 18 * s);
    p.paint(plain(kWhite, 0.95));
}

void windowFrame(Painter& p, double x, double y, double w, double h) {
    p.roundRect(x, y, w, h, 20);
    p.paint(raised(kWhite));
    p.roundRect(x + 12, y + 12, w - 24, h - 24, 12);
    p.paint(gradient(hex(0xbfe6ff), hex(0xe9f6ff)));
    cloud(p, x + 30, y + h * 0.6, 0.5);
    // Both bars come after the cloud, which therefore seems to lie behind them, and share one
    // stroke.
    cairo_move_to(p.cr(), x + w / 2, y + 12);
    cairo_line_to(p.cr(), x + w / 2, y + h - 12);
    cairo_move_to(p.cr(), x + 12, y + h / 2);
    cairo_line_to(p.cr(), x + w - 12, y + h / 2);
    p.line(8, kWhite);
}

// `seed` sets the bolts' heights and colours, so a shelf looks the same on every run. A width of
// 210 holds 4 bolts; with seed 1 they are 77, 90, 73 and 86 high.
void shelf(Painter& p, double x, double y, double w, int seed) {
    int n = int(w / 46);
    for (int i = 0; i < n; ++i) {
        double bx = x + 8 + i * 46;
        double bh = 70 + (seed * 7 + i * 13) % 30;
        p.roundRect(bx, y + 14, 40, bh, 10);
        p.paint(solid(palette(seed + i * 7)));
        cairo_move_to(p.cr(), bx + 8, y + 20);
        cairo_line_to(p.cr(), bx + 8, y + 8 + bh);
        p.line(3, kWhite, 0.5);
    }
    // Painted after the bolts, whose feet start at y + 14, so the board hides them.
    p.roundRect(x, y, w, 18, 6);
    p.paint(raised(kWoodDark));
}

void plant(Painter& p, double x, double y) {
    for (int i = -2; i <= 2; ++i) {
        p.ellipse(x + i * 18, y + 80 + std::abs(i) * -10, 16, 42);
        // Also right for negative `i`: -1 % 2 is -1, which counts as true, so both sides match.
        p.paint(solid(i % 2 ? kLeafDark : kLeaf));
    }
    p.polygon({{x - 36, y + 60}, {x + 36, y + 60}, {x + 26, y}, {x - 26, y}});
    p.paint(raised(kCoral));
}

// `far` is the side at the picture's edge and `edge` the one towards the room. The cloth spans the
// full width at the top and narrows to 0.35 of it at the foot: a left curtain of 170 at x 0 ends
// at 59.5, and a right one mirrors it.
void curtain(Painter& p, double x, double w, bool left, Rgb c) {
    cairo_t* cr = p.cr();
    double edge = left ? x + w : x, far = left ? x : x + w;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, far, H + 10);
    cairo_line_to(cr, edge, H + 10);
    cairo_curve_to(cr, edge + (left ? -w * 0.6 : w * 0.6), H * 0.6, edge, H * 0.3,
                   far + (left ? w * 0.35 : -w * 0.35), 0);
    cairo_line_to(cr, far, 0);
    cairo_close_path(cr);
    p.paint(gradient(c, mix(c, kInk, 0.25)));
    for (int i = 1; i < 4; ++i) {
        double fx = far + (edge - far) * i / 4.5;
        cairo_move_to(cr, fx, H);
        cairo_curve_to(cr, fx, H * 0.6, fx - (left ? 0 : 0), H * 0.3, fx + (far - fx) * 0.3, 0);
        p.line(3, mix(c, kInk, 0.35), 0.5);
    }
}

// Covers the whole picture, so it has to be the first thing drawn.
void sky(Painter& p, Rgb top, Rgb bottom) {
    p.polygon({{0, 0}, {W, 0}, {W, H}, {0, H}});
    p.paint(gradient(top, bottom));
}

void splash(Painter& p) {
    sky(p, hex(0xffd6e6), kCream);
    for (int i = 0; i < 14; ++i) {
        // Fixed multipliers scatter the stars without a random source: star 0 is at (60, 120),
        // star 1 at (197, 331), star 5 at (85, 375).
        p.star(60 + (i * 137) % 660, 120 + (i * 211) % 800, 10 + i % 3 * 5, 4 + i % 3 * 2, 4);
        p.paint(plain(kWhite, 0.8));
    }
    p.circle(W / 2, 600, 170);
    p.paint(raised(kWhite));
    p.roundRect(W / 2 - 90, 510, 180, 26, 12);
    p.paint(raised(kWood));
    // The thread reaches 2 into the lower disc and 4 into the upper one, so no gap shows between
    // them.
    p.roundRect(W / 2 - 70, 534, 140, 130, 10);
    p.paint(gradient(kPink, kPinkDark));
    p.roundRect(W / 2 - 90, 660, 180, 26, 12);
    p.paint(solid(kWood));
    outlinedStroke(p, {{W / 2 + 60, 500}, {W / 2 + 130, 720}}, 10, kSteel, 3);
    p.text("Stitch Loft", W / 2, 340, 80, kPinkDark, Align::kCenter, 7, kWhite);
}

void shop(Painter& p) {
    wall(p, hex(0xf3e6ff), hex(0xe6d4fb), 200);
    floor(p, 200);
    bunting(p, 1000);
    windowFrame(p, 290, 820, 190, 150);
    shelf(p, 20, 520, 210, 1);
    shelf(p, 20, 330, 210, 4);
    // A dress form on the left.
    p.roundRect(112, 120, 12, 200, 5);
    p.paint(solid(kWoodDark));
    p.polygon({{70, 520}, {166, 520}, {160, 420}, {176, 330}, {60, 330}, {76, 420}});
    p.paint(raised(hex(0xffe0ea)));
    p.ellipse(118, 120, 60, 14);
    p.paint(solid(kWoodDark));
    plant(p, 690, 200);
}

void street(Painter& p) {
    sky(p, hex(0x8fd3ff), hex(0xdff3ff));
    cloud(p, 160, 900, 1.1);
    cloud(p, 470, 960, 0.8);
    const Rgb houses[4] = {hex(0xffc9a8), hex(0xffe9a0), hex(0xc9e9ff), hex(0xe9d0ff)};
    for (int i = 0; i < 4; ++i) {
        double x = 60 + i * 170, h = 300 + (i % 2) * 90;
        p.roundRect(x, 320, 150, h, 10);
        p.paint(solid(houses[i]));
        p.polygon({{x - 10, 320 + h}, {x + 160, 320 + h}, {x + 75, 320 + h + 70}});
        p.paint(solid(kCoral));
        for (int j = 0; j < 2; ++j) {
            p.roundRect(x + 22 + j * 64, 320 + h - 110, 42, 56, 8);
            p.paint(solid(kWhite));
        }
    }
    for (int i = 0; i < 5; ++i) {
        p.circle(100 + i * 150, 380, 50);
        p.paint(solid(i % 2 ? kLeafDark : kLeaf));
    }
    // Painted last, up to 330, to hide the feet of the houses, which start at 320.
    p.polygon({{0, 0}, {W, 0}, {W, 330}, {0, 330}});
    p.paint(gradient(hex(0xe8e2ea), hex(0xcfc6d6)));
}

// The shop's front wall with the doorway open to the street (x 134 to 634, y 324 up), and its floor.
void shopFront(Painter& p) {
    cairo_t* cr = p.cr();
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, W, H);
    // The negative width runs left, from 634 to 134. Under the even-odd rule a point in both
    // rectangles counts as outside, so the wall is kept out of the doorway, which stays
    // transparent. streetThroughTheDoorway() relies on that.
    cairo_rectangle(cr, 634, 324, -500, 700);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    wall(p, hex(0xffe4ee), hex(0xffd2e2), 324, true);
    // Lifts the clip and the fill rule before the floor, which runs the full width.
    cairo_restore(cr);
    floor(p, 324);
    for (double x : {134.0 - 26, 634.0}) {
        p.polygon({{x, 324}, {x + 26, 324}, {x + 26, H + 10}, {x, H + 10}});
        p.paint(raised(kWhite));
    }
    p.roundRect(134 - 40, 300, 580, 30, 10);
    p.paint(raised(kWhite));
    plant(p, 60, 330);
    shelf(p, 650, 560, 110, 3);
    shelf(p, 650, 420, 110, 8);
}

// The street as the game shows it, always under the shop front: clear wherever the front hides it, so it
// is drawn only through the doorway. A pixel is kept where the front is not wholly opaque at it or at a
// pixel next to it: a scaled screen filters each pixel it draws from the two-by-two pixels of the pictures
// around it, so every street pixel that can show through the front is the street's own, at any size.
// (One picture of the front and the street together filters differently along the doorway's edges than
// the two drawn one over the other, and leaves a seam there.)
void streetThroughTheDoorway(Painter& p) {
    street(p);
    const int w = p.width(), h = p.height();
    // The front is drawn again on a surface of its own to read its alpha, so a change to
    // shopFront() moves the cut in the street with it.
    cairo_surface_t* front = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* fcr = cairo_create(front);
    {
        Painter f(fcr, w, h);
        shopFront(f);
    }
    cairo_destroy(fcr);
    cairo_surface_flush(front);
    cairo_surface_t* hidden = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_surface_flush(hidden);
    const unsigned char* fp = cairo_image_surface_get_data(front);
    unsigned char* hp = cairo_image_surface_get_data(hidden);
    const int fs = cairo_image_surface_get_stride(front), hs = cairo_image_surface_get_stride(hidden);
    auto opaque = [&](int x, int y) {
        // Beyond the border the nearest pixel stands in, so the picture's rim is not taken for an
        // opening.
        x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
        std::uint32_t px;
        // Read as a whole 32-bit value, because cairo keeps alpha in its top byte whatever the
        // machine's byte order.
        std::memcpy(&px, fp + y * fs + x * 4, 4);
        return (px >> 24) == 255;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Stays true only if all nine pixels are opaque. If column 133 is the last opaque one,
            // 133 keeps its street because 134 is clear, while 132 is cleared.
            bool covered = true;
            for (int dy = -1; dy <= 1 && covered; ++dy)
                for (int dx = -1; dx <= 1 && covered; ++dx) covered = opaque(x + dx, y + dy);
            hp[y * hs + x] = covered ? 255 : 0;
        }
    // Needed after writing the pixels directly, or cairo may use stale contents.
    cairo_surface_mark_dirty(hidden);
    cairo_t* cr = p.cr();
    cairo_save(cr);
    // The mask is in device pixels, so the painter's own transform must not move or flip it; the
    // restore brings that transform and the operator back.
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_mask_surface(cr, hidden, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(hidden);
    cairo_surface_destroy(front);
}

void tableTop(Painter& p, Rgb light, Rgb dark) {
    sky(p, light, dark);
    for (double y = 60; y < H; y += 120) {
        cairo_move_to(p.cr(), 0, y);
        cairo_curve_to(p.cr(), W * 0.3, y + 20, W * 0.6, y - 20, W, y + 8);
        p.line(3, kWoodDark, 0.25);
    }
}

void cuttingMat(Painter& p) {
    tableTop(p, kWoodLight, kWood);
    p.roundRect(10, 180, W - 20, 820, 26);
    p.paint(raised(hex(0x6fcf9f)));
    // The whole grid is gathered into one path and stroked once below, so crossings are no
    // stronger than the lines.
    for (double x = 50; x < W - 20; x += 40) {
        cairo_move_to(p.cr(), x, 190);
        cairo_line_to(p.cr(), x, 990);
    }
    for (double y = 220; y < 1000; y += 40) {
        cairo_move_to(p.cr(), 20, y);
        cairo_line_to(p.cr(), W - 20, y);
    }
    p.line(1.5, kWhite, 0.35);
    p.polygon({{0, 0}, {W, 0}, {W, 176}, {0, 176}});
    p.paint(gradient(hex(0xf7d7a8), kWood));
}

// One height for both pieces, so the wall's foot and the floor's top meet.
void roomWithDesk(Painter& p, Rgb wallBase, Rgb stripe, double floorY) {
    wall(p, wallBase, stripe, floorY);
    floor(p, floorY);
}

// 1 is a curtained room, 2 a meadow; every other value gives the stage at night.
void boutique(Painter& p, int n) {
    if (n == 1) {
        wall(p, hex(0xffe0ec), hex(0xffcfe0), 220, true);
        floor(p, 220, hex(0xf8e8f0), hex(0xe9c8d8));
        curtain(p, 0, 150, true, kPink);
        curtain(p, W - 150, 150, false, kPink);
        bunting(p, 1000);
        for (int i = 0; i < 9; ++i) {
            p.circle(110 + i * 68, 930 - (i % 2) * 14, 9);
            p.paint(plain(kSun));
        }
    } else if (n == 2) {
        sky(p, hex(0x9fdcff), hex(0xeaf8ff));
        cloud(p, 100, 880, 1.0);
        cloud(p, 500, 820, 0.8);
        p.circle(640, 900, 60);
        p.paint(plain(kSun));
        cairo_move_to(p.cr(), 0, 300);
        cairo_curve_to(p.cr(), 200, 380, 500, 260, W, 340);
        cairo_line_to(p.cr(), W, 0);
        cairo_line_to(p.cr(), 0, 0);
        cairo_close_path(p.cr());
        p.paint(gradient(hex(0x9be68a), kLeafDark));
        for (int i = 0; i < 16; ++i) {
            // Keeps y between 40 and 279, under the hill's edge, which begins at 300.
            double x = 30 + (i * 97) % 720, y = 40 + (i * 61) % 240;
            decoration(p, 2, palette(i * 5), x, y, 34);
        }
    } else {
        sky(p, hex(0x3b2a6a), hex(0x6a4aa0));
        for (int i = 0; i < 30; ++i) {
            p.star((i * 137) % 768, 500 + (i * 211) % 520, 6, 2.5, 4);
            p.paint(plain(kWhite, 0.8));
        }
        p.polygon({{0, 0}, {W, 0}, {W, 200}, {0, 200}});
        p.paint(gradient(kWoodLight, kWoodDark));
        for (double x : {180.0, 588.0}) {
            p.polygon({{x - 40, 1024}, {x + 40, 1024}, {x + 160, 200}, {x - 160, 200}});
            p.paint(plain(kSun, 0.12));
        }
        // Drawn after the stars and light beams, so the curtains hang in front of them.
        curtain(p, 0, 170, true, hex(0xe0405a));
        curtain(p, W - 170, 170, false, hex(0xe0405a));
    }
}

}  // namespace

// Stores a drawing function under each file name; nothing is painted here. Play_BG_7 and Play_BG_8
// belong together, as the first is cut to fit behind the second.
void addBackgrounds(Registry& r) {
    r["SplashBg.png"] = splash;
    r["MainBg1.png"] = shop;
    r["Play_BG_7.png"] = streetThroughTheDoorway;
    r["Play_BG_8.png"] = shopFront;
    r["Play_BG_5.png"] = [](Painter& p) {
        wall(p, hex(0xffe4ee), hex(0xffd2e2), 200, true);
        floor(p, 200);
        bunting(p, 1010);
    };
    r["Play_BG_2.png"] = [](Painter& p) {
        roomWithDesk(p, hex(0xdff7ee), hex(0xcdefe2), 240);
        curtain(p, 0, 170, true, kLilac);
        curtain(p, W - 170, 170, false, kLilac);
        bunting(p, 1010);
    };
    r["Play_BG_3.png"] = [](Painter& p) { tableTop(p, kWoodLight, kWood); };
    r["Play_BG_4.png"] = cuttingMat;
    r["Play_BG_1.png"] = [](Painter& p) {
        wall(p, hex(0xdff1ff), hex(0xcfe8ff), 120);
        floor(p, 120);
        windowFrame(p, 90, 700, 200, 200);
        windowFrame(p, 470, 700, 200, 200);
        shelf(p, 250, 520, 260, 2);
    };
    r["Play_BG_6.png"] = [](Painter& p) {
        roomWithDesk(p, hex(0xfff1dc), hex(0xffe6c2), 220);
        windowFrame(p, 80, 780, 170, 160);
        shelf(p, 520, 820, 220, 6);
        plant(p, 690, 220);
    };
    r["MSN_BG.png"] = [](Painter& p) {
        tableTop(p, kWoodLight, kWood);
        // The radius of 420 is more than half the width, so the circle is cut off at both sides.
        p.circle(W / 2, 560, 420);
        p.paint(plain(kWhite, 0.12));
    };
    // `n` is captured by value because the function runs after the loop has ended.
    for (int n = 1; n <= 3; ++n) r[numbered("DU_BG_%d.png", n)] = [n](Painter& p) { boutique(p, n); };
}

}  // namespace art
