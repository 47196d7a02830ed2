// The pictures of the photos and the album: the dress-up's camera button, the title screen's album
// button, the album's wall with its shelves, the frame a photo hangs in, the empty album's picture, the
// full-screen view's share and remove buttons and the white of the camera's flash.
#include "assets/art/Manifest.h"
#include "assets/art/Registry.h"

namespace art {

using namespace style;

namespace {

// A camera, centred on (cx, cy), `s` times its button size.
void camera(Painter& p, double cx, double cy, double s, Rgb body, Rgb lens) {
    p.roundRect(cx - 15 * s, cy + 14 * s, 16 * s, 10 * s, 3 * s);  // the shutter button's hump
    p.paint(solid(body));
    p.roundRect(cx - 30 * s, cy - 20 * s, 60 * s, 40 * s, 9 * s);
    p.paint(solid(body));
    p.circle(cx, cy - 1 * s, 15 * s);
    p.paint(solid(lens));
    p.circle(cx, cy - 1 * s, 7 * s);
    p.paint(plain(kWhite, 0.85));
    p.circle(cx + 20 * s, cy + 12 * s, 3.5 * s);
    p.paint(plain(kSun));
}

// A book of photos: two pages open, a small picture on each.
void albumBook(Painter& p) {
    double cx = p.width() / 2.0, cy = p.height() / 2.0 + 3;
    p.polygon({{cx - 32, cy - 20}, {cx - 32, cy + 22}, {cx, cy + 16}, {cx, cy - 26}});
    p.paint(solid(kWhite));
    p.polygon({{cx + 32, cy - 20}, {cx + 32, cy + 22}, {cx, cy + 16}, {cx, cy - 26}});
    p.paint(solid(kWhite));
    p.roundRect(cx - 25, cy - 8, 18, 18, 3);
    p.paint(plain(kSky));
    p.circle(cx - 16, cy + 1, 4);
    p.paint(plain(kSun));
    p.roundRect(cx + 7, cy - 8, 18, 18, 3);
    p.paint(plain(kRose));
    p.heart(cx + 16, cy + 1, 9);
    p.paint(plain(kPinkDark));
}

// The card a photo hangs on: white, with a soft shadow and a strip of tape at the top.
void photoFrame(Painter& p) {
    const double w = p.width(), h = p.height();
    p.roundRect(8, 6, w - 16, h - 18, 10);
    p.paint(raised(kPaper));
    p.roundRect(w / 2 - 34, h - 24, 68, 20, 4);
    p.paint(plain(kSun, 0.8));
}

}  // namespace

void addAlbumPictures(Registry& r) {
    r["BTN_Camera.png"] = [](Painter& p) {
        roundButton(p, hex(0xffc9a8), kCoral);
        camera(p, p.width() / 2.0, p.height() / 2.0 + 1, 0.8, kWhite, kSkyDark);
    };
    r["BTN_Album.png"] = [](Painter& p) {
        roundButton(p, hex(0xb8f0da), kMintDark);
        albumBook(p);
    };
    r["BTN_Share.png"] = [](Painter& p) {
        roundButton(p, hex(0x9fd6ff), kSkyDark);
        double cx = p.width() / 2.0, cy = p.height() / 2.0 + 3;
        p.polygon({{cx - 24, cy + 2}, {cx - 24, cy - 24}, {cx + 24, cy - 24}, {cx + 24, cy + 2}}, false);
        p.line(8, kWhite);
        p.polygon({{cx, cy - 10}, {cx, cy + 22}});
        p.line(8, kWhite);
        p.polygon({{cx - 13, cy + 10}, {cx, cy + 24}, {cx + 13, cy + 10}}, false);
        p.line(8, kWhite);
    };
    r["BTN_Remove.png"] = [](Painter& p) {
        roundButton(p, hex(0xffb3a8), kRed);
        double cx = p.width() / 2.0, cy = p.height() / 2.0 + 3;
        p.roundRect(cx - 17, cy - 24, 34, 38, 6);
        p.paint(solid(kWhite));
        p.roundRect(cx - 23, cy + 16, 46, 8, 3);
        p.paint(solid(kWhite));
    };
    r["Album_BG.png"] = [](Painter& p) {
        const double w = p.width(), h = p.height();
        p.roundRect(0, 0, w, h, 0);
        p.paint(plain(hex(0xfdeede)));
        for (double x = 24; x < w; x += 96) {  // soft stripes of wallpaper
            p.roundRect(x, 0, 40, h, 0);
            p.paint(plain(hex(0xfbe2cf), 0.9));
        }
        for (double y = 40; y < h; y += 150) {  // little hearts between
            for (double x = 72; x < w; x += 192) {
                p.heart(x + ((static_cast<int>(y) / 150) % 2) * 96, y, 14);
                p.paint(plain(kRose, 0.8));
            }
        }
        p.roundRect(0, 0, w, 60, 0);  // the skirting board
        p.paint(plain(kWoodLight));
    };
    r["Album_Shelf.png"] = [](Painter& p) {
        const double w = p.width();
        p.roundRect(6, 6, w - 12, 22, 6);
        p.paint(raised(kWood));
        p.roundRect(10, 20, w - 20, 6, 3);
        p.paint(plain(kWoodLight));
    };
    r["Photo_Frame.png"] = photoFrame;
    r["Album_Empty.png"] = [](Painter& p) {
        const double w = p.width(), h = p.height();
        // an empty frame on the wall, the camera below it, ready
        p.roundRect(70, 150, w - 140, h - 170, 16);
        p.paint(raised(kWood));
        p.roundRect(96, 176, w - 192, h - 222, 8);
        p.paint(solid(kPaper));
        p.star(w / 2, 176 + (h - 222) / 2 + 10, 34, 15, 5);
        p.paint(plain(kSun, 0.6));
        p.roundRect(w / 2 - 80, 14, 160, 120, 30);
        p.paint(raised(hex(0xffc9a8)));
        camera(p, w / 2, 72, 1.5, kWhite, kSkyDark);
    };
    r["Photo_Flash.png"] = [](Painter& p) {
        p.roundRect(0, 0, p.width(), p.height(), 0);
        p.paint(plain(kWhite));
    };
}

}  // namespace art
