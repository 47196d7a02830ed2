// stitchloft-artgen: draws every picture of the manifest into the resource folder (or the archive's source
// folder), and on request writes one review sheet per scene from pictures already drawn.
//
//   stitchloft-artgen --out RESOURCES --archive ARCHIVE_SRC            draw every picture
//   stitchloft-artgen --out RESOURCES --archive ARCHIVE_SRC --contact-sheets DIR   write the review sheets
//   stitchloft-artgen --icons DIR                                    the icon theme's files (hicolor layout)
//   stitchloft-artgen --web DIR                                      the web page's icons and title picture
//
// Each picture is written to a hidden temporary name and renamed into place, so a failed run never leaves
// a half-written picture where a good one was. Any fault (a table that does not add up, a drawing missing
// for a name) stops the run with a message naming the picture and a non-zero exit.
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets/art/Manifest.h"
#include "assets/art/PngFile.h"
#include "assets/art/Registry.h"
#include "game/app/Palette.h"

namespace fs = std::filesystem;
using namespace art;

namespace {

struct Options {
    fs::path out, archive, sheets, icons, web;
    std::string scenes;
};

fs::path folderOf(const Options& o, const Picture& pic) {
    return pic.folder == Folder::kArchive ? o.archive : o.out;
}

// What the renderer reads from a picture without decoding it (the table of picture areas): the box
// outside which every pixel is clear, grown by a pixel (what filtering reaches), and the largest
// rectangle of opaque pixels, shrunk by a pixel inside the picture so that filtering at its edge reads
// opaque pixels only (beyond the picture's own edge filtering repeats the edge), none when under 16
// pixels either way. It draws again only where a picture can show, and leaves out what an opaque one hides.
// Third, the largest rectangle of opaque pixels where every column is one colour from top to bottom (a
// cloth's upright weave), shrunk by a pixel the same way: a picture sliding straight up or down leaves
// the pixels it shows there as they were, so only its edges are drawn again.
struct Rectangle {
    int x = 0, y = 0, w = 0, h = 0;
};
struct PictureAreas {
    Rectangle visible, opaque, columns;
};

// The largest rectangle under a histogram of column heights ending at row y (heights[x] rows up to y).
void widestUnder(const std::vector<int>& heights, int y, std::vector<int>& stack, Rectangle& best,
                 long long& bestArea) {
    const int w = static_cast<int>(heights.size());
    stack.clear();
    for (int x = 0; x <= w; ++x) {
        int height = x < w ? heights[x] : 0;
        while (!stack.empty() && heights[stack.back()] >= height) {
            int top = heights[stack.back()];
            stack.pop_back();
            int left = stack.empty() ? 0 : stack.back() + 1;
            long long area = static_cast<long long>(top) * (x - left);
            if (area > bestArea) {
                bestArea = area;
                best = {left, y - top + 1, x - left, top};
            }
        }
        stack.push_back(x);
    }
}

// A rectangle of the picture a pixel inside it (but at the picture's own edges), none when under 16
// pixels either way.
Rectangle inward(const Rectangle& r, int w, int h) {
    int x0 = r.x + (r.x > 0), y0 = r.y + (r.y > 0);
    int x1 = r.x + r.w - (r.x + r.w < w), y1 = r.y + r.h - (r.y + r.h < h);
    if (x1 - x0 >= 16 && y1 - y0 >= 16) return {x0, y0, x1 - x0, y1 - y0};
    return {};
}
PictureAreas pictureAreas(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // rows top to bottom: the run of opaque pixels up to each column, and the widest rectangle on it; the
    // same for the run of opaque pixels of one colour
    std::vector<int> run(w, 0), same(w, 0), stack;
    Rectangle best, bestColumns;
    long long bestArea = 0, bestColumnsArea = 0;
    int vx0 = w, vy0 = h, vx1 = 0, vy1 = 0;
    const std::uint32_t* above = nullptr;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = row[x] >> 24;
            run[x] = a == 0xff ? run[x] + 1 : 0;
            same[x] = a != 0xff ? 0 : above && above[x] == row[x] ? same[x] + 1 : 1;
            if (a) vx0 = std::min(vx0, x), vx1 = std::max(vx1, x + 1), vy0 = std::min(vy0, y), vy1 = y + 1;
        }
        widestUnder(run, y, stack, best, bestArea);
        widestUnder(same, y, stack, bestColumns, bestColumnsArea);
        above = row;
    }
    PictureAreas out;
    if (vx1 <= vx0) vx0 = vy0 = 0, vx1 = vy1 = 1;  // all clear: one pixel
    vx0 = std::max(0, vx0 - 1), vy0 = std::max(0, vy0 - 1), vx1 = std::min(w, vx1 + 1),
    vy1 = std::min(h, vy1 + 1);
    out.visible = {vx0, vy0, vx1 - vx0, vy1 - vy0};
    out.opaque = inward(best, w, h);
    // worth a line of the table only when it is more than a plain colour's few rows
    if (bestColumns.h >= 32) out.columns = inward(bestColumns, w, h);
    return out;
}

void drawOne(const Picture& pic, const Drawer& draw, const fs::path& dir, PictureAreas& areas) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.width, pic.height);
    cairo_t* cr = cairo_create(surface);
    std::string failure;
    try {
        Painter painter(cr, pic.width, pic.height);
        draw(painter);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) failure = cairo_status_to_string(cairo_status(cr));
    } catch (const std::exception& e) {
        failure = e.what();
    }
    cairo_destroy(cr);
    if (failure.empty()) areas = pictureAreas(surface);
    if (failure.empty()) {
        fs::path tmp = dir / ("." + pic.name + ".tmp");
        std::string written = writePicturePng(surface, tmp.string());
        if (!written.empty()) {
            failure = written;
            std::error_code ec;
            fs::remove(tmp, ec);
        } else {
            std::error_code ec;
            fs::rename(tmp, dir / pic.name, ec);
            if (ec) failure = "cannot rename into place: " + ec.message();
        }
    }
    cairo_surface_destroy(surface);
    if (!failure.empty()) {
        // Messages from the tables already start with the picture's name.
        if (failure.rfind(pic.name, 0) == 0) throw ArtError(failure);
        throw ArtError(pic.name + ": " + failure);
    }
}

int drawAll(const Options& o) {
    Registry registry;
    addKitPictures(registry);
    addFrontPictures(registry);
    addCustomerPictures(registry);
    addOrderPictures(registry);
    addCuttingPictures(registry);
    addCollectingPictures(registry);
    addSewingPictures(registry);
    addDressUpPictures(registry);
    addAlbumPictures(registry);
    addCornerPictures(registry);
    addBackgrounds(registry);

    std::vector<Picture> manifest = pictureManifest();
    std::map<std::string, int> named;
    for (const Picture& pic : manifest) {
        if (!registry.count(pic.name)) throw ArtError(pic.name + ": no drawing for this picture");
        named[pic.name]++;
    }
    for (const auto& [name, draw] : registry)
        if (!named.count(name)) throw ArtError(name + ": drawn but not in the manifest");
    fs::create_directories(o.out);
    fs::create_directories(o.archive);

    std::atomic<size_t> next{0};
    std::mutex failMutex;
    std::vector<std::string> failures;
    std::vector<PictureAreas> areas(manifest.size());
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < manifest.size(); i = next++) {
                try {
                    drawOne(manifest[i], registry.at(manifest[i].name), folderOf(o, manifest[i]), areas[i]);
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(failMutex);
                    failures.push_back(e.what());
                }
            }
        });
    }
    for (auto& t : pool) t.join();
    if (!failures.empty()) {
        std::sort(failures.begin(), failures.end());
        for (const auto& f : failures) std::fprintf(stderr, "stitchloft-artgen: error: %s\n", f.c_str());
        return 1;
    }
    // The resource folder's table of picture areas (the archive carries only its pictures).
    fs::path table = o.out / "picture-areas.txt", tmp = o.out / ".picture-areas.txt.tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "stitchloft-artgen: error: cannot write %s\n", tmp.c_str());
        return 1;
    }
    std::fprintf(f,
                 "# name, then x y width height (pixels from the top-left corner) of the box outside which\n"
                 "# every pixel is clear, and of a rectangle where every pixel is opaque (0 0 0 0: none);\n"
                 "# then, when there is one, of an opaque rectangle where every column is of one colour\n");
    for (std::size_t i = 0; i < manifest.size(); ++i) {
        const Picture& pic = manifest[i];
        const PictureAreas& a = areas[i];
        bool whole =
            a.visible.x == 0 && a.visible.y == 0 && a.visible.w == pic.width && a.visible.h == pic.height;
        if (pic.folder == Folder::kArchive || (whole && a.opaque.w == 0)) continue;
        std::fprintf(f, "%s %d %d %d %d %d %d %d %d", pic.name.c_str(), a.visible.x, a.visible.y, a.visible.w,
                     a.visible.h, a.opaque.x, a.opaque.y, a.opaque.w, a.opaque.h);
        if (a.columns.w > 0)
            std::fprintf(f, " %d %d %d %d", a.columns.x, a.columns.y, a.columns.w, a.columns.h);
        std::fputc('\n', f);
    }
    bool written = std::fclose(f) == 0;
    std::error_code ec;
    if (written) fs::rename(tmp, table, ec);
    if (!written || ec) {
        std::fprintf(stderr, "stitchloft-artgen: error: cannot write %s\n", table.c_str());
        return 1;
    }
    std::printf("stitchloft-artgen: %zu pictures drawn\n", manifest.size());
    return 0;
}

// Composed views for the review: pictures laid over each other where the scenes put them. Positions are
// canvas-style (y up, origin at the bottom-left of the sheet's area).
class Composer {
  public:
    Composer(const Options& o, cairo_t* cr, double sheetHeight) : o_(o), cr_(cr), sheetHeight_(sheetHeight) {}
    // Draws picture `name` with its bottom-left corner at (x, y), scaled, optionally tinted (multiplied).
    void put(const std::string& name, double x, double y, double scale = 1, const Rgb* tint = nullptr,
             bool mirror = false) {
        Picture pic{};
        for (const Picture& p : pictureManifest())
            if (p.name == name) pic = p;
        fs::path file = folderOf(o_, pic) / name;
        cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
            cairo_save(cr_);
            cairo_translate(cr_, x, sheetHeight_ - y - pic.height * scale);
            cairo_scale(cr_, scale, scale);
            if (mirror) {
                cairo_translate(cr_, pic.width, 0);
                cairo_scale(cr_, -1, 1);
            }
            cairo_push_group(cr_);
            cairo_set_source_surface(cr_, img, 0, 0);
            cairo_paint(cr_);
            if (tint) {
                cairo_set_operator(cr_, CAIRO_OPERATOR_MULTIPLY);
                cairo_set_source_rgb(cr_, tint->r, tint->g, tint->b);
                cairo_mask_surface(cr_, img, 0, 0);
            }
            cairo_pop_group_to_source(cr_);
            cairo_paint(cr_);
            cairo_restore(cr_);
        }
        cairo_surface_destroy(img);
    }
    // The customer figure in a 200 x 800 holder whose bottom-left is at (x, y).
    void figure(int face, const std::vector<std::pair<int, Rgb>>& wear, double x, double y, double s) {
        Size body = size::kBody, head = faceSize(face);
        double w = 200;
        if (face == 6)
            put("DU_Hair_6.png", x + (w / 2 - 0.54 * head.w) * s, y + (450 - 0.19 * head.h) * s, s);
        put(numbered("DU_Body_%d.png", (face + 1) / 2), x + (w / 2 - body.w / 2.0) * s, y, s);
        put(numbered(face % 2 ? "DU_Shoes_B%d.png" : "DU_Shoes_G%d.png", 1 + face % 3),
            x + (w / 2 - size::kShoes.w / 2.0) * s, y, s);
        for (const auto& [n, tint] : wear)
            put(numbered("DU_Wear_%d.png", n), x + (w / 2 - body.w / 2.0) * s, y, s, &tint);
        double fx = face == 6 ? w / 2 - 0.55 * head.w : w / 2 - head.w / 2.0;
        double fy = face == 6 ? 450 - 0.19 * head.h : 450;
        for (const char* part : {"DU_Face_%d.png", "DU_Mouth_A%d.png", "DU_Eyes_A%d.png"})
            put(numbered(part, face), x + fx * s, y + fy * s, s);
    }

  private:
    const Options& o_;
    cairo_t* cr_;
    double sheetHeight_;
};

Rgb paletteRgb(int i) {
    auto c = game::kPalette[i];
    return {c.r / 255.0, c.g / 255.0, c.b / 255.0};
}

void composedSheet(const Options& o) {
    const int w = 768 * 3 + 40, h = 1024 + 900;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.96, 0.95, 0.97);
    cairo_paint(cr);
    Composer c(o, cr, h);
    // The customer arrival with the doors closed (the small customer behind them), and after she walked in.
    c.put("Play_BG_7.png", 0, 900);
    c.put("Play_BG_8.png", 0, 900);
    c.figure(2, {{2, paletteRgb(3)}, {6, paletteRgb(8)}}, 384 - 70, 900 + 450, 0.7);
    c.put("Door_1.png", 384, 900 + 1024 - size::kDoor.h);
    c.put("Door_1.png", 384 - size::kDoor.w, 900 + 1024 - size::kDoor.h, 1, nullptr, true);
    c.put("Desk_Panel_1.png", 0, 900);
    c.put("Play_BG_7.png", 788, 900);
    c.put("Play_BG_8.png", 788, 900);
    c.put("Door_1.png", 788 + 634, 900 + 1024 - size::kDoor.h);
    c.put("Door_1.png", 788 + 134 - size::kDoor.w, 900 + 1024 - size::kDoor.h, 1, nullptr, true);
    c.figure(6, {{15, paletteRgb(5)}, {12, paletteRgb(1)}}, 788 + 284, 900 + 100, 1);
    c.put("Desk_Panel_1.png", 788, 900);
    c.put("DU_BG_1.png", 1576, 900);
    c.figure(5, {{11, paletteRgb(0)}}, 1576 + 284, 900 + 100, 1);
    // Six customers, each in a dress of the wear rule.
    const int wears[6][3] = {{4, 1, 0}, {10, 14, 0}, {2, 17, 0}, {3, 19, 0}, {18, 8, 0}, {16, 13, 5}};
    for (int f = 1; f <= 6; ++f) {
        std::vector<std::pair<int, Rgb>> wear;
        for (int k = 0; k < 3 && wears[f - 1][k]; ++k)
            wear.push_back({wears[f - 1][k], paletteRgb((f * 3 + k * 5) % 12)});
        c.figure(f, wear, 20 + (f - 1) * 200, 460, 0.55);
    }
    // Three dresses cut up: every piece in its own colour, with the lines and the outline.
    for (int i = 0; i < 3; ++i) {
        int d = std::vector<int>{1, 9, 19}[i];
        double x = 1240 + i * 360, y = 470, s = 0.48;
        for (int k = 1; k <= game::kCuttingCounts[d - 1].pieces; ++k) {
            Rgb t = paletteRgb((k * 5) % 12);
            c.put(numbered("DC_Cloth_Cut_%d_%d.png", d, k), x, y, s, &t);
        }
        for (int j = 1; j <= game::kCuttingCounts[d - 1].lines; ++j)
            c.put(numbered("DC_Cloth_Line_%d_%d.png", d, j), x, y, s);
        c.put(numbered("DC_Outline_%d.png", d), x, y - 420, s);
        Rgb t = paletteRgb(3);
        c.put(numbered("DC_Cloth_Cut_%d_1.png", d), x, y - 420, s, &t);
        c.put(numbered("DC_Outline_%d.png", d), x, y - 420, s);
    }
    cairo_destroy(cr);
    fs::path out = o.sheets / "sheet_composed.png";
    cairo_surface_write_to_png(sheet, out.c_str());
    cairo_surface_destroy(sheet);
    std::printf("%s\n", out.c_str());
}

// One review sheet per scene: every picture of the scene on a checkerboard (so transparency shows), its
// frame outlined, with its name and size beneath.
int contactSheets(const Options& o) {
    std::map<std::string, std::vector<Picture>> scenes;
    for (const Picture& pic : pictureManifest()) scenes[pic.scene].push_back(pic);
    fs::create_directories(o.sheets);
    const int cell = 220, thumb = 200, label = 34;
    int missing = 0;
    for (const auto& [scene, pictures] : scenes) {
        int cols = std::min<int>(pictures.size(), 6);
        int rows = (pictures.size() + cols - 1) / cols;
        int w = cols * cell, h = rows * (cell + label) + 50;
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(sheet);
        cairo_set_source_rgb(cr, 0.96, 0.95, 0.97);
        cairo_paint(cr);
        cairo_select_font_face(cr, style::kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_source_rgb(cr, 0.3, 0.2, 0.35);
        cairo_set_font_size(cr, 26);
        cairo_move_to(cr, 12, 34);
        cairo_show_text(cr, scene.c_str());
        for (size_t i = 0; i < pictures.size(); ++i) {
            const Picture& pic = pictures[i];
            double x0 = (i % cols) * cell + 10, y0 = 50 + (i / cols) * (cell + label);
            double s = std::min({1.0, double(thumb) / pic.width, double(thumb) / pic.height});
            double tw = pic.width * s, th = pic.height * s;
            double ox = x0 + (thumb - tw) / 2, oy = y0 + (thumb - th) / 2;
            for (int cy = 0; cy < thumb; cy += 10)
                for (int cx = 0; cx < thumb; cx += 10) {
                    double v = ((cx + cy) / 10) % 2 ? 0.86 : 0.93;
                    cairo_set_source_rgb(cr, v, v, v);
                    cairo_rectangle(cr, x0 + cx, y0 + cy, 10, 10);
                    cairo_fill(cr);
                }
            fs::path file = folderOf(o, pic) / pic.name;
            cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
            if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
                cairo_save(cr);
                cairo_translate(cr, ox, oy);
                cairo_scale(cr, s, s);
                cairo_set_source_surface(cr, img, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
            } else {
                ++missing;
                cairo_set_source_rgb(cr, 0.9, 0.2, 0.2);
                cairo_move_to(cr, x0 + 10, y0 + 100);
                cairo_set_font_size(cr, 16);
                cairo_show_text(cr, "missing");
            }
            cairo_surface_destroy(img);
            cairo_set_source_rgba(cr, 0.2, 0.5, 0.9, 0.8);
            cairo_set_line_width(cr, 1);
            cairo_rectangle(cr, ox + 0.5, oy + 0.5, tw - 1, th - 1);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0.25, 0.2, 0.3);
            cairo_set_font_size(cr, 11);
            cairo_move_to(cr, x0, y0 + thumb + 14);
            cairo_show_text(cr, pic.name.c_str());
            std::string dims = std::to_string(pic.width) + " x " + std::to_string(pic.height);
            cairo_move_to(cr, x0, y0 + thumb + 28);
            cairo_show_text(cr, dims.c_str());
        }
        cairo_destroy(cr);
        fs::path out = o.sheets / ("sheet_" + scene + ".png");
        cairo_surface_write_to_png(sheet, out.c_str());
        cairo_surface_destroy(sheet);
        std::printf("%s\n", out.c_str());
    }
    composedSheet(o);
    if (missing) std::fprintf(stderr, "stitchloft-artgen: %d pictures missing; draw them first\n", missing);
    return missing ? 1 : 0;
}

// Every picture's file name and the scene whose sheet shows it, one a line (the web site packs its
// pictures by scene).
int writeScenes(const std::string& file) {
    FILE* f = std::fopen(file.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "stitchloft-artgen: cannot write %s\n", file.c_str());
        return 1;
    }
    for (const Picture& pic : pictureManifest()) std::fprintf(f, "%s %s\n", pic.name.c_str(), pic.scene.c_str());
    return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--out")
            o.out = argv[i + 1];
        else if (a == "--archive")
            o.archive = argv[i + 1];
        else if (a == "--contact-sheets")
            o.sheets = argv[i + 1];
        else if (a == "--icons")
            o.icons = argv[i + 1];
        else if (a == "--web")
            o.web = argv[i + 1];
        else if (a == "--scenes")
            o.scenes = argv[i + 1];
        else {
            std::fprintf(stderr, "stitchloft-artgen: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (!o.scenes.empty()) return writeScenes(o.scenes);
    if ((o.out.empty() || o.archive.empty()) && o.icons.empty() && o.web.empty()) {
        std::fprintf(stderr,
                     "usage: stitchloft-artgen --out DIR --archive DIR [--contact-sheets DIR]\n"
                     "       stitchloft-artgen [--icons DIR] [--web DIR]\n"
                     "       stitchloft-artgen --scenes FILE\n");
        return 2;
    }
    try {
        if (!o.icons.empty()) {
            writeIcons(o.icons);
            std::printf("stitchloft-artgen: icons written to %s\n", o.icons.c_str());
        }
        if (!o.web.empty()) {
            Registry front;
            addFrontPictures(front);
            writeWebPictures(o.web, front);
            std::printf("stitchloft-artgen: the web page's pictures written to %s\n", o.web.c_str());
        }
        if (o.out.empty()) return 0;
        return o.sheets.empty() ? drawAll(o) : contactSheets(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "stitchloft-artgen: error: %s\n", e.what());
        return 1;
    }
}
