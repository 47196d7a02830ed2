// The application icon: a pink dress hanging from a wooden hanger on a lilac tile with a stitched border.
// One drawing in a 512-unit box serves every size: the window icon, the desktop's PNG sizes from 16 to 512,
// the scalable SVG and the web page's icons (the home-screen ones opaque, the tile's colours to the edges).
// Outlines never get thinner than about a pixel, so the small sizes keep their shape; the stitched border
// and the sparkles are left out where they would only be noise.
#include <cairo-svg.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "assets/art/PngFile.h"
#include "assets/art/Registry.h"

namespace art {

using namespace style;

namespace {

constexpr double kBox = 512;
constexpr Rgb kTileTop = hex(0xeee4fc);
constexpr Rgb kDressTop = hex(0xffb3d1);

// The dress outline: straps' shoulders at y 340, waist at y 238, a scalloped hem at y 86.
void dressPath(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 230, 340);
    cairo_curve_to(cr, 238, 298, 274, 298, 282, 340);
    cairo_line_to(cr, 318, 340);
    cairo_curve_to(cr, 332, 316, 310, 280, 306, 238);
    cairo_curve_to(cr, 344, 188, 392, 130, 404, 86);
    const int scallops = 4;
    double step = (404.0 - 108.0) / scallops;
    for (int i = 0; i < scallops; ++i) {
        double x0 = 404 - i * step, x1 = x0 - step;
        cairo_curve_to(cr, x0 - step * 0.2, 58, x1 + step * 0.2, 58, x1, 86);
    }
    cairo_curve_to(cr, 120, 130, 168, 188, 206, 238);
    cairo_curve_to(cr, 202, 280, 180, 316, 194, 340);
    cairo_close_path(cr);
}

// The icon in the painter's frame, drawn for `pixels` across. With `fullBleed` the tile's colours fill the
// whole frame (no rounded corners, nothing clear) and the hanger and dress are drawn `scale` times their
// size about the middle: a home screen cuts its own shape out of such an icon.
void appIconIn(Painter& p, double pixels, bool fullBleed = false, double scale = 1) {
    cairo_t* cr = p.cr();
    double onePixel = kBox / pixels;
    double outline = std::max(12.0, 0.8 * onePixel);
    bool detailed = pixels >= 48;
    cairo_save(cr);
    cairo_scale(cr, p.width() / kBox, p.height() / kBox);

    Look tile = gradient(kTileTop, kLilac);
    tile.outlineWidth = outline;
    if (fullBleed) {
        tile.outline = false;
        cairo_rectangle(cr, 0, 0, kBox, kBox);
        p.paint(tile);
        cairo_translate(cr, kBox / 2, kBox / 2);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -kBox / 2, -kBox / 2);
    } else {
        p.roundRect(20, 20, 472, 472, 104);
        p.paint(tile);
        if (detailed) {
            p.roundRect(50, 50, 412, 412, 78);
            p.dashed(8, kWhite, 22, 16, 0.85);
        }
    }

    // The hook and the hanger's wooden bar; the dress hangs from it by its straps.
    cairo_move_to(cr, 256, 404);
    cairo_line_to(cr, 256, 430);
    cairo_curve_to(cr, 256, 472, 306, 472, 304, 438);
    p.line(16 + 2 * outline, kInk, 0.92);
    cairo_move_to(cr, 256, 404);
    cairo_line_to(cr, 256, 430);
    cairo_curve_to(cr, 256, 472, 306, 472, 304, 438);
    p.line(16, kSteel);
    for (double x : {212.0, 300.0}) {
        cairo_move_to(cr, x, 336);
        cairo_line_to(cr, x, 392);
        p.line(10 + outline, kInk, 0.92);
        cairo_move_to(cr, x, 336);
        cairo_line_to(cr, x, 392);
        p.line(10, kPinkDark);
    }
    outlinedStroke(p, {{112, 366}, {256, 408}, {400, 366}}, 26, kWood, outline / 2 + 2);

    Look dress = gradient(kDressTop, kPinkDark, true);
    dress.outlineWidth = outline;
    dressPath(cr);
    p.paint(dress);
    // The sash and its bow.
    cairo_save(cr);
    dressPath(cr);
    cairo_clip(cr);
    p.roundRect(150, 224, 212, 32, 12);
    p.paint(plain(kSun));
    if (detailed) {
        cairo_move_to(cr, 150, 140);
        for (int i = 0; i < 6; ++i) cairo_line_to(cr, 150 + (i + 1) * 36, i % 2 ? 140 : 128);
        p.dashed(6, kWhite, 14, 10, 0.8);
    }
    cairo_restore(cr);
    p.polygon({{256, 240}, {218, 262}, {218, 218}});
    p.polygon({{256, 240}, {294, 262}, {294, 218}});
    Look bow = solid(kSun);
    bow.outlineWidth = outline * 0.7;
    bow.ink = kSunDark;
    p.paint(bow);
    p.circle(256, 240, 12);
    p.paint(bow);
    p.shine(236, 300, 18, 8);

    if (detailed) {
        p.star(118, 410, 34, 13, 4);
        p.paint(solid(kSun));
        p.star(402, 268, 24, 9, 4);
        p.paint(solid(kSun));
        p.heart(126, 196, 22);
        p.paint(solid(kWhite));
    }
    cairo_restore(cr);
}

}  // namespace

void appIcon(Painter& p) {
    appIconIn(p, std::min(p.width(), p.height()));
}

namespace {

// Draws `draw` into a new w x h picture written to dir/name (through a temporary file renamed into place).
void writePicture(const std::filesystem::path& dir, const std::string& name, int w, int h,
                  const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    std::string failure;
    try {
        draw(cr);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) failure = cairo_status_to_string(cairo_status(cr));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    cairo_destroy(cr);
    std::filesystem::path tmp = dir / ("." + name + ".tmp");
    if (failure.empty()) failure = writePicturePng(surface, tmp.string());
    cairo_surface_destroy(surface);
    std::error_code ec;
    if (failure.empty()) {
        std::filesystem::rename(tmp, dir / name, ec);
        if (ec) failure = "cannot rename into place: " + ec.message();
    }
    if (!failure.empty()) {
        std::filesystem::remove(tmp, ec);
        throw ArtError(name + ": " + failure);
    }
}

}  // namespace

void writeWebPictures(const std::filesystem::path& dir, const Registry& front) {
    std::filesystem::create_directories(dir);
    struct Icon {
        const char* name;
        int pixels;
        bool fullBleed;
        double scale;
    };
    // The maskable icon's hanger and dress lie inside the middle 80 % circle (the dress's hem corners, its
    // farthest points, at 0.78 of 232 units from the middle: 181 of the 205 allowed); the touch icon is cut
    // with rounded corners only, so it keeps more of the picture.
    const Icon icons[] = {
        {"favicon.png", 32, false, 1},
        {"icon-192.png", 192, false, 1},
        {"icon-512.png", 512, false, 1},
        {"icon-maskable-512.png", 512, true, 0.78},
        {"apple-touch-icon.png", 180, true, 0.9},
    };
    for (const Icon& icon : icons)
        writePicture(dir, icon.name, icon.pixels, icon.pixels, [&](cairo_t* cr) {
            Painter painter(cr, icon.pixels, icon.pixels);
            appIconIn(painter, icon.pixels, icon.fullBleed, icon.scale);
        });

    // The title as the title screen lays out its three pieces (each by its bottom middle, 420 units wide):
    // the spool at 180 units up, the word at 80, the ribbon at the bottom.
    struct Piece {
        const char* name;
        int w, h, bottom;
    };
    const Piece pieces[] = {{"Main_Title_1.png", 180, 120, 180},
                            {"Main_Title_2.png", 420, 120, 80},
                            {"Main_Title_3.png", 340, 90, 0}};
    const int width = 420, height = 300;
    writePicture(dir, "title.png", width, height, [&](cairo_t* cr) {
        for (const Piece& piece : pieces) {
            auto found = front.find(piece.name);
            if (found == front.end()) throw ArtError(std::string("no drawing for ") + piece.name);
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, piece.w, piece.h);
            cairo_t* pc = cairo_create(s);
            {
                Painter painter(pc, piece.w, piece.h);
                found->second(painter);
            }
            cairo_destroy(pc);
            cairo_set_source_surface(cr, s, (width - piece.w) / 2.0, height - piece.bottom - piece.h);
            cairo_paint(cr);
            cairo_surface_destroy(s);
        }
    });
}

void writeIcons(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    auto place = [](const fs::path& tmp, const fs::path& to) {
        std::error_code ec;
        fs::rename(tmp, to, ec);
        if (ec) throw ArtError(to.string() + ": cannot rename into place: " + ec.message());
    };
    for (int px : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        std::string size = std::to_string(px) + "x" + std::to_string(px);
        fs::path folder = dir / size / "apps";
        fs::create_directories(folder);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, px, px);
        cairo_t* cr = cairo_create(surface);
        Painter painter(cr, px, px);
        appIconIn(painter, px);
        cairo_status_t st = cairo_status(cr);
        cairo_destroy(cr);
        fs::path tmp = folder / ".stitchloft.png.tmp";
        if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_write_to_png(surface, tmp.c_str());
        cairo_surface_destroy(surface);
        if (st != CAIRO_STATUS_SUCCESS) throw ArtError("icon " + size + ": " + cairo_status_to_string(st));
        place(tmp, folder / "stitchloft.png");
    }
    fs::path folder = dir / "scalable" / "apps";
    fs::create_directories(folder);
    fs::path tmp = folder / ".stitchloft.svg.tmp";
    cairo_surface_t* svg = cairo_svg_surface_create(tmp.c_str(), kBox, kBox);
    cairo_svg_surface_set_document_unit(svg, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(svg);
    {
        Painter painter(cr, kBox, kBox);
        appIconIn(painter, kBox);
    }
    cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(svg);
    if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(svg);
    cairo_surface_destroy(svg);
    if (st != CAIRO_STATUS_SUCCESS)
        throw ArtError(std::string("icon scalable: ") + cairo_status_to_string(st));
    place(tmp, folder / "stitchloft.svg");
}

}  // namespace art
