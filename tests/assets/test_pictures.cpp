// The pictures the generator draws into the build tree: all there at their manifest size, overlays in the
// frame of what they lie on, hit pictures invisible, tinted pictures light, reels in the thread palette,
// and the cutting and sewing art true to their tables.
#include <cairo.h>
#include <png.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "assets/art/CutGeometry.h"
#include "assets/art/Manifest.h"
#include "assets/art/PngFile.h"
#include "assets/art/StitchPath.h"
#include "game/app/Palette.h"
#include "game/scenes/sewing/StitchTable.h"

namespace {

using art::Folder;
using art::Picture;

// Both results end in a slash, because callers append the bare picture name.
std::string folderPath(Folder f) {
    return std::string(STITCHLOFT_BINARY_DIR) + (f == Folder::kArchive ? "/archive_src/" : "/resources/");
}

// The manifest is built on the first call and kept in a static, so the returned reference stays
// valid for the whole run. A name that is not listed throws, which fails the test that asked for
// it.
const Picture& entry(const std::string& name) {
    static const std::vector<Picture> manifest = art::pictureManifest();
    for (const auto& p : manifest)
        if (p.name == name) return p;
    throw std::runtime_error("not in the manifest: " + name);
}

// A picture read back from disk; pixel coordinates are y up, as on the canvas.
class Image {
  public:
    // Cairo returns a surface object even when the file cannot be read, only in an error state.
    // That is why ok() must be tested before any pixel is read.
    explicit Image(const std::string& name) : name_(name) {
        std::string path = folderPath(entry(name).folder) + name;
        surface_.reset(cairo_image_surface_create_from_png(path.c_str()));
    }
    bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }
    // Premultiplied ARGB of the pixel at (x, y), y counted from the bottom.
    std::uint32_t argb(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_.get());
        int stride = cairo_image_surface_get_stride(surface_.get());
        // Cairo stores the top row first, so y is turned over: in a picture 10 high, y 0 reads row
        // 9. Rows are stride bytes apart, which can be more than width * 4. Nothing checks the
        // range, so callers must keep x and y inside the picture.
        return *reinterpret_cast<const std::uint32_t*>(data + (height() - 1 - y) * stride + x * 4);
    }
    int alpha(int x, int y) const { return argb(x, y) >> 24; }
    // Straight (unpremultiplied) channel values 0..255.
    void rgb(int x, int y, int& r, int& g, int& b) const {
        std::uint32_t v = argb(x, y);
        int a = v >> 24;
        // Undoes the premultiplying, rounded to the nearest value: with alpha 128 a stored 64
        // becomes (64 * 255 + 64) / 128 = 128. A clear pixel has no colour to recover and gives 0,
        // which also avoids dividing by zero.
        auto un = [&](int c) { return a ? (c * 255 + a / 2) / a : 0; };
        r = un((v >> 16) & 0xff), g = un((v >> 8) & 0xff), b = un(v & 0xff);
    }
    const std::string& name() const { return name_; }

  private:
    // As a type with no state, the deleter lets surface_ start out empty and be filled in the
    // constructor's body. The unique_ptr makes an Image movable but not copyable, which is enough
    // for a vector of them.
    struct Destroy {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    std::string name_;
    std::unique_ptr<cairo_surface_t, Destroy> surface_;
};

TEST(Pictures, EveryPictureIsInItsFolderAtItsManifestSize) {
    for (const Picture& pic : art::pictureManifest()) {
        Image img(pic.name);
        ASSERT_TRUE(img.ok()) << "missing or unreadable: " << folderPath(pic.folder) << pic.name;
        EXPECT_EQ(img.width(), pic.width) << pic.name;
        EXPECT_EQ(img.height(), pic.height) << pic.name;
        Folder other = pic.folder == Folder::kArchive ? Folder::kResources : Folder::kArchive;
        // The file is opened only to see whether it exists. A null pointer is the good outcome
        // here, and unique_ptr does not call fclose on it.
        std::unique_ptr<FILE, int (*)(FILE*)> stray(std::fopen((folderPath(other) + pic.name).c_str(), "rb"),
                                                    &std::fclose);
        EXPECT_FALSE(stray) << pic.name << " also lies in the other folder";
    }
}

TEST(Pictures, OverlaysShareTheFrameOfWhatTheyLieOn) {
    // The pairs are gathered first and compared in one loop at the end. Only width and height are
    // compared; where the drawing sits inside the frame is not looked at.
    std::vector<std::pair<std::string, std::string>> pairs;  // overlay, what it lies on
    for (int f = 1; f <= art::kFaces; ++f)
        for (const char* part : {"DU_Eyes_A%d.png", "DU_Eyes_B%d.png", "DU_Mouth_A%d.png"})
            pairs.push_back({art::numbered(part, f), art::numbered("DU_Face_%d.png", f)});
    pairs.push_back({"DU_Hair_6.png", "DU_Face_6.png"});
    for (int n = 1; n <= art::kDresses; ++n)
        for (int b = 1; b <= art::kBodies; ++b)
            pairs.push_back({art::numbered("DU_Wear_%d.png", n), art::numbered("DU_Body_%d.png", b)});
    for (int d = 1; d <= art::kDresses; ++d) {
        // Dresses are numbered from 1 in the picture names but from 0 in the game's tables, hence
        // d - 1. Taking the number of pieces and lines from the game's counts means that a picture
        // the game counts on but the generator did not draw fails here.
        const auto& c = game::kCuttingCounts[d - 1];
        for (int i = 1; i <= c.pieces; ++i)
            pairs.push_back({art::numbered("DC_Cloth_Cut_%d_%d.png", d, i), "CC_Main_Cloth_1.png"});
        for (int j = 1; j <= c.lines; ++j)
            pairs.push_back({art::numbered("DC_Cloth_Line_%d_%d.png", d, j), "CC_Main_Cloth_1.png"});
        pairs.push_back({art::numbered("DC_Outline_%d.png", d), "CC_Main_Cloth_1.png"});
    }
    for (const char* name : {"CC_Main_Cloth_2.png", "CC_Main_Cloth_3.png", "CC_Cloth_Crush_1.png"})
        pairs.push_back({name, "CC_Main_Cloth_1.png"});
    for (int i = 1; i <= 5; ++i)
        pairs.push_back({art::numbered("MSN_Machine_%d.png", i), "MSN_Machine_0.png"});
    for (const char* name : {"MS_Item_1.png", "MS_Item_2.png"}) pairs.push_back({name, "MS_Big_Item_1.png"});
    for (const char* name : {"MSN_Line_1.png", "MSN_Line_L1.png", "MSN_Line_R1.png"})
        pairs.push_back({name, "MSN_Cloth.png"});
    pairs.push_back({"CS_Big_Cloth_2.png", "CS_Big_Cloth_1.png"});
    pairs.push_back({"Dustbin_2.png", "Dustbin_1.png"});
    pairs.push_back({"DS_Tap_Box2.png", "DS_Tap_Box.png"});
    for (int k = 1; k <= 2; ++k)
        pairs.push_back({art::numbered("CC_Tool_Up_5_%d.png", k), "CC_Tool_Up_5.png"});
    for (const auto& [overlay, base] : pairs) {
        Image a(overlay), b(base);
        ASSERT_TRUE(a.ok() && b.ok()) << overlay << " on " << base;
        EXPECT_EQ(a.width(), b.width()) << overlay << " on " << base;
        EXPECT_EQ(a.height(), b.height()) << overlay << " on " << base;
    }
}

// Sizes that decide whether a child's finger succeeds, and layouts that follow from the scenes' numbers.
TEST(Pictures, SizesFitTheirPlacesAndFingers) {
    // Limits in pixels, both ends included. Height has no upper limit.
    struct Rule {
        const char* name;
        int minWidth, maxWidth, minHeight;
    };
    const Rule rules[] = {
        {"BTN_Back.png", 90, 120, 90},         {"BTN_Next.png", 90, 120, 90},
        {"BTN_Home.png", 90, 120, 90},         {"BTN_Right.png", 90, 120, 90},
        {"BG_BTN.png", 90, 120, 90},           {"DS_Tool_1.png", 100, 200, 100},
        {"CS_Major_Box.png", 100, 200, 100},   {"MS_Desk_Tool_1.png", 100, 250, 100},
        {"MS_Desk_Tool_2.png", 100, 250, 100}, {"Pwd_Btn_1.png", 80, 100, 80},
        {"MS_Rill_1.png", 55, 70, 60},         {"CC_In_1.png", 90, 150, 100},
        {"dottttttt.png", 20, 30, 20},  // line dots stand about 52 apart: each keeps its own band
        {"dott_sprite.png", 50, 80, 50},       {"Dot_Hint.png", 30, 60, 30},
    };
    for (const Rule& r : rules) {
        Image img(r.name);
        ASSERT_TRUE(img.ok()) << r.name;
        EXPECT_GE(img.width(), r.minWidth) << r.name;
        EXPECT_LE(img.width(), r.maxWidth) << r.name;
        EXPECT_GE(img.height(), r.minHeight) << r.name;
    }
    for (int i = 1; i <= 5; ++i) {
        // The shorter side must reach 100, so a long thin tool does not pass on its length alone.
        Image tool(art::numbered("CC_Tool_Desk_%d.png", i));
        EXPECT_GE(std::min(tool.width(), tool.height()), 100) << tool.name();
    }
    // The tape is twice as long as the 200 from the measuring point to its centre, so the stencil's run
    // reveals it from the point outwards; the upright tape is longer than its 280 run.
    EXPECT_EQ(Image("DS_Tap.png").width(), 2 * 200);
    EXPECT_GE(Image("DS_Tap2.png").height(), 280);
    // The tape bar centred at x 350 and filled to x / 7 percent ends under the handle at x.
    EXPECT_EQ(Image("CS_Major_Tap.png").width(), 700);
    // Two door panels hanging from the top edge at x 384 cover the doorway and the small customer in it.
    Image door("Door_1.png");
    EXPECT_EQ(door.width(), 250);
    // With 1024 as the top edge, this asks for a door at least 574 high.
    EXPECT_LE(1024 - door.height(), 450) << "the customer stands in the doorway from y 450";
    // Samples every seventh pixel each way, which finds any hole at least 7 by 7 in size without
    // reading the whole picture. ASSERT stops at the first one found.
    for (int y = 0; y < door.height(); y += 7)
        for (int x = 0; x < door.width(); x += 7)
            ASSERT_EQ(door.alpha(x, y), 255) << "door hole at " << x << ", " << y;
    // The sewing head: centred on x 390 and hanging from 1140, its needle tip at (149, 35) is the needle
    // point.
    Image head("MSN_Machine_0.png");
    // The left edge is at 390 less half the width, and the needle tip is 149 further right.
    // Dividing by 2.0 keeps the half pixel of an odd width, so the exact comparison would show it.
    EXPECT_DOUBLE_EQ(390 - head.width() / 2.0 + 149, game::kNeedlePoint.x);
    // The bottom edge is at 1140 less the height, and the tip is 35 above it. A change to the
    // head's size therefore has to come with a change to kNeedlePoint or to the tip's place in the
    // drawing.
    EXPECT_DOUBLE_EQ(1140 - head.height() + 35, game::kNeedlePoint.y);
}

TEST(Pictures, HitPicturesAreInvisible) {
    for (const char* name : {"dott_sprite.png", "dottttttt.png"}) {
        Image img(name);
        ASSERT_TRUE(img.ok()) << name;
        // Every pixel is read here, without skipping, since a single one with some alpha would
        // break the rule.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                ASSERT_EQ(img.alpha(x, y), 0) << name << " at " << x << ", " << y;
    }
}

// A tint multiplies, so what the game tints must be drawn light for the palette colour to show.
TEST(Pictures, TintedPicturesAreLight) {
    std::vector<std::string> names = {"CS_Color_Desk.png",  "CS_Big_Cloth_1.png",  "MS_Big_Item_2.png",
                                      "MS_Desk_Tool_2.png", "MS_Up_Tool_2.png",    "MSN_Cloth.png",
                                      "MSN_Cloth_Line.png", "CC_Main_Cloth_1.png", "CC_Main_Cloth_3.png"};
    // Of each dress's cut pieces only the first is held to this rule.
    for (int n = 1; n <= art::kDresses; ++n) {
        names.push_back(art::numbered("DU_Wear_%d.png", n));
        names.push_back(art::numbered("DC_Cloth_Cut_%d_1.png", n));
    }
    for (const auto& name : names) {
        Image img(name);
        ASSERT_TRUE(img.ok()) << name;
        double sum = 0;
        int count = 0;
        // Every second pixel each way is enough for a mean. Those with alpha of 200 or less are
        // left out, so soft edges and shadows do not count towards the lightness.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                if (img.alpha(x, y) > 200) {
                    int r, g, b;
                    img.rgb(x, y, r, g, b);
                    sum += (r + g + b) / 3.0, ++count;
                }
        // Without a nearly opaque pixel there is no mean, and the division below would be by zero.
        ASSERT_GT(count, 0) << name;
        // The mean is over the three channels and all counted pixels: a picture filled with (255,
        // 200, 190) comes to 645 / 3 = 215 and just passes.
        EXPECT_GE(sum / count, 215) << name << " is too dark to take a tint";
    }
}

TEST(Pictures, ReelsCarryTheThreadPaletteInOrder) {
    for (int k = 1; k <= game::kThreadColors; ++k) {
        Image reel(art::numbered("MS_Rill_%d.png", k));
        ASSERT_TRUE(reel.ok()) << reel.name();
        int r, g, b;
        // One pixel at the centre stands for the reel, so the centre has to show plain thread. The
        // tolerance of 2 below leaves room for rounding in drawing and in undoing the
        // premultiplying.
        reel.rgb(reel.width() / 2, reel.height() / 2, r, g, b);
        const auto& c = game::kPalette[k - 1];
        EXPECT_NEAR(r, c.r, 2) << reel.name();
        EXPECT_NEAR(g, c.g, 2) << reel.name();
        EXPECT_NEAR(b, c.b, 2) << reel.name();
    }
}

TEST(CuttingTables, EveryDressAddsUp) {
    for (int d = 1; d <= game::kCuttingDresses; ++d) {
        // Declared outside the assertion, because the counts below need the result. The geometry
        // function throws on a table that does not fit together, and ASSERT then ends the test
        // before an empty geometry is compared.
        art::cut::Geometry g;
        ASSERT_NO_THROW(g = art::cut::geometry(art::cut::tablesOf(d))) << "dress " << d;
        const auto& c = game::kCuttingCounts[d - 1];
        EXPECT_EQ(int(g.cutPath.size()), c.cutDots) << "dress " << d;
        EXPECT_EQ(int(g.pieces.size()), c.pieces) << "dress " << d;
        // The game keeps one count for both kinds of line, so the outline's and the edge's are
        // added.
        EXPECT_EQ(int(g.outlineLines.size() + g.edgeLines.size()), c.lines) << "dress " << d;
        EXPECT_EQ(int(game::kPinPoints[d - 1].size()), c.pins) << "dress " << d;
    }
    // Dress 1: edge points at cut indices 0, 7, 11, 17 and 21 of a 25-point path.
    auto g = art::cut::geometry(art::cut::tablesOf(1));
    for (int k = 0; k < 5; ++k) {
        auto e = game::edgePoint(1, k);
        // The position in the cut path for each of the five edge points. The coordinates must
        // match exactly, as the game and the generator have to mean the same points.
        int at = std::vector<int>{0, 7, 11, 17, 21}[k];
        EXPECT_EQ(g.cutPath[at].x, e.x) << "edge point " << k;
        EXPECT_EQ(g.cutPath[at].y, e.y) << "edge point " << k;
    }
}

TEST(CuttingTables, ABadTableStopsTheGeneratorNamingThePicture) {
    // One way to damage a good table. The names field is the picture the error text must begin
    // with, and apply is a plain function pointer, so the lambdas below cannot capture anything.
    struct Spoil {
        const char* what;
        void (*apply)(art::cut::Tables&);
        const char* names;
    };
    const Spoil spoils[] = {
        {"point outside the cloth",
         [](art::cut::Tables& t) {
             t.outline[3] = {720, 400};
         },
         "DC_Cloth_Cut_1_1.png"},
        {"edge point outside",
         [](art::cut::Tables& t) {
             t.edgeCuts[1].second = {705, 324};
         },
         "DC_Cloth_Line_1_8.png"},
        {"segment of one point", [](art::cut::Tables& t) { t.edgeCuts[1].first = t.edgeCuts[0].first; },
         "DC_Cloth_Line_1_8.png"},
        {"segment of too many points",
         [](art::cut::Tables& t) { t.edgeCuts[0].first = 9, t.edgeCuts[1].first = 10; },
         "DC_Cloth_Line_1_1.png"},
        {"count off", [](art::cut::Tables& t) { t.outline.pop_back(); }, "DC_Cloth_Cut_1_1.png"},
    };
    for (const Spoil& s : spoils) {
        // Each round starts from a fresh copy of dress 1's tables, so the damage of one case never
        // reaches the next.
        art::cut::Tables t = art::cut::tablesOf(1);
        s.apply(t);
        try {
            art::cut::geometry(t);
            // Reached only when the spoilt table went through. Only an ArtError is caught, so an
            // exception of another type also fails the test.
            ADD_FAILURE() << s.what << ": accepted";
        } catch (const art::ArtError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(s.names, 0), 0u) << s.what << ": " << e.what();
        }
    }
}

// Counts how many edges a ray going right from the point crosses; an odd number means inside. For
// the square from (0, 0) to (10, 10) and the point (5, 5), the right edge counts and the left one
// does not, so the answer is true. The y test comes first and passes over level edges, which keeps
// the division from being by zero. An empty polygon gives false.
bool insidePolygon(const std::vector<art::cut::P>& poly, double x, double y) {
    bool in = false;
    // Starting j at the last point brings in the edge that closes the polygon.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

// The shortest distance from a point to a chain of segments; closed adds the one from the last
// point back to the first. With no segment at all, such as an open chain of one point, the answer
// stays at 1e18.
double distanceToPolyline(const std::vector<art::cut::P>& pts, double x, double y, bool closed) {
    double best = 1e18;
    size_t n = pts.size();
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        auto a = pts[i], b = pts[(i + 1) % n];
        double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // t is where the point falls along the segment, held between its ends. For the segment
        // from (0, 0) to (10, 0) and the point (13, 4), t is 1.3 and becomes 1, so the distance is
        // that from (3, 4), which is 5. Two equal points have length 0 and use t = 0.
        double t = len2 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
    }
    return best;
}

// The pattern piece is the outline polygon, and the pieces together are the cloth, without overlaps.
TEST(CuttingArt, PiecesFollowTheOutlineAndMakeUpTheCloth) {
    Image cloth("CC_Main_Cloth_3.png");
    ASSERT_TRUE(cloth.ok());
    for (int d = 1; d <= game::kCuttingDresses; ++d) {
        auto g = art::cut::geometry(art::cut::tablesOf(d));
        std::vector<Image> pieces;
        for (int i = 1; i <= int(g.pieces.size()); ++i)
            pieces.emplace_back(art::numbered("DC_Cloth_Cut_%d_%d.png", d, i));
        for (const auto& p : pieces) ASSERT_TRUE(p.ok()) << p.name();
        // Bad samples are counted and reported once per dress, which avoids a message for each
        // pixel. One sample can count twice, once for each check.
        int wrong = 0;
        for (int y = 5; y < cloth.height(); y += 11)
            for (int x = 5; x < cloth.width(); x += 11) {
                int sum = 0;
                for (const auto& p : pieces) sum += p.alpha(x, y);
                // Where the cloth is solid the pieces' alphas should add up to about 255: a gap
                // gives 0 and two solid pieces give 510. The range 230 to 280 allows for soft
                // seams, where two pieces share a pixel as, say, 128 and 127.
                if (cloth.alpha(x, y) == 255 && (sum < 230 || sum > 280)) ++wrong;
                // Samples within 3 of the outline are passed over, because the soft edge there
                // could fall on either side. Elsewhere the first piece must be mostly opaque
                // exactly where its polygon says it is.
                if (distanceToPolyline(g.outline, x, y, true) > 3 &&
                    (pieces[0].alpha(x, y) > 128) != insidePolygon(g.pieces[0], x, y))
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "dress " << d;
    }
}

TEST(SewingArt, StitchDotsLieOnTheNeedlePathAndTheStencilsCarryIt) {
    auto path = art::sew::needlePath();
    std::vector<art::cut::P> line;
    // Shifts the needle path left by the dashed line's offset, which puts it in the same
    // coordinates as the stitch dots; y needs no change.
    for (auto q : path) line.push_back({q.x - art::sew::kDashedLineLeft, q.y});
    for (size_t k = 0; k < game::kStitchDots.size(); ++k) {
        auto dot = game::kStitchDots[k];
        // This alone would accept a dot on the wrong segment, so the next check ties each dot to
        // its own path point. That one reads line[k + 1], so the path must have at least one point
        // more than there are dots.
        EXPECT_LE(distanceToPolyline(line, dot.x, dot.y, false), 4.0) << "stitch dot " << k + 1;
        // Each dot is where segment k + 1 ends, give or take the dot's own radius.
        EXPECT_LE(std::hypot(line[k + 1].x - dot.x, line[k + 1].y - dot.y), art::size::kTraceDot.w / 2.0)
            << "stitch dot " << k + 1;
    }
    Image up("MSN_Line_1.png"), left("MSN_Line_L1.png"), right("MSN_Line_R1.png");
    ASSERT_TRUE(up.ok() && left.ok() && right.ok());
    for (size_t k = 1; k < path.size(); ++k) {
        auto a = path[k - 1], b = path[k];
        // Each segment is judged by its middle point alone, away from the corners where
        // neighbouring segments meet.
        int mx = int((a.x + b.x) / 2), my = int((a.y + b.y) / 2);
        if (a.y != b.y) {
            // The middle of a segment can lie above the picture, so y is held to the top row; the
            // pixel read itself has no range check.
            EXPECT_GT(up.alpha(mx, std::min(my, up.height() - 1)), 0) << "segment " << k;
        } else {
            // A level segment going right belongs to the left stencil, and one going left to the
            // right stencil.
            const Image& side = b.x > a.x ? left : right;
            // Two pixels above the seam only the side stencil may show; two pixels below it the
            // upward one must. This split lets a level seam appear along its length first and stay
            // once the cloth has moved up.
            EXPECT_GT(side.alpha(mx, my + 2), 0) << "segment " << k << " in " << side.name();
            EXPECT_EQ(up.alpha(mx, my + 2), 0) << "segment " << k << " would show before it is sewn";
            EXPECT_GT(up.alpha(mx, my - 2), 0) << "segment " << k << " is not kept once lifted";
        }
    }
}

}  // namespace

// The generator's PNG writer gives back the pixels cairo's own writer does (translucent ones included), and
// stores an opaque picture without its alpha channel.
TEST(PictureFiles, WrittenPicturesReadBackAsCairoWouldWriteThem) {
    auto dir = std::filesystem::temp_directory_path() / ("stitchloft-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Uses libpng's simplified reader, not cairo, so that stored values are compared before any
    // premultiplying. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    auto readBack = [](const std::filesystem::path& file) {  // straight RGBA, as stored
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        std::vector<std::uint8_t> px;
        EXPECT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << file;
        // The format must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
        // RGBA gives four bytes a pixel even for a file stored without alpha.
        image.format = PNG_FORMAT_RGBA;
        px.resize(PNG_IMAGE_SIZE(image));
        EXPECT_TRUE(png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) << file;
        return px;
    };
    // Byte 25 of a PNG is the colour type: 8 bytes of signature, 8 of chunk length and name, 8 of
    // width and height, and 1 of bit depth come before it. A file that cannot be opened gives 0,
    // which matches neither type expected below.
    auto colourType = [](const std::filesystem::path& file) {
        unsigned char head[26] = {};
        std::FILE* f = std::fopen(file.c_str(), "rb");
        if (f) {
            EXPECT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
            std::fclose(f);
        }
        return int(head[25]);
    };
    // premultiplied ARGB: opaque, half and faint translucent, clear
    const std::vector<std::uint32_t> translucent = {0xff10a0f0, 0x80402010, 0x03010203, 0x00000000,
                                                    0xc0c0c0c0, 0x7f7f007f};
    const std::vector<std::uint32_t> opaque = {0xff000000, 0xffffffff, 0xff123456, 0xff654321};
    for (bool isOpaque : {false, true}) {
        const std::vector<std::uint32_t>& pixels = isOpaque ? opaque : translucent;
        // Six translucent pixels make a picture 2 by 3, and four opaque ones make it 2 by 2.
        const int w = 2, h = static_cast<int>(pixels.size()) / 2;
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        // Cairo asks for a flush before its pixels are touched directly and for mark_dirty
        // afterwards, so that it does not work from stale contents.
        cairo_surface_flush(s);
        // Copied row by row, since the surface's stride may be larger than the 8 bytes of a row.
        for (int y = 0; y < h; ++y)
            std::memcpy(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s),
                        &pixels[static_cast<std::size_t>(y) * w], w * 4);
        cairo_surface_mark_dirty(s);
        // An empty text means success. Both files are rewritten in each round, and ASSERT keeps a
        // failed write from being compared with the previous round's file.
        ASSERT_EQ(art::writePicturePng(s, (dir / "ours.png").string()), "");
        ASSERT_EQ(cairo_surface_write_to_png(s, (dir / "cairo.png").c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(s);
        EXPECT_EQ(readBack(dir / "ours.png"), readBack(dir / "cairo.png"));
        EXPECT_EQ(colourType(dir / "ours.png"), colourType(dir / "cairo.png"));
        EXPECT_EQ(colourType(dir / "ours.png"), isOpaque ? 2 : 6);  // RGB, RGBA
    }
    // An alpha-only surface has no colours to store, so the writer must refuse it with an error
    // text.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    EXPECT_NE(art::writePicturePng(mask, (dir / "a8.png").string()), "");
    cairo_surface_destroy(mask);
    cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    // The folders in this path were not created, so the write must be reported as failed.
    EXPECT_NE(art::writePicturePng(one, (dir / "no" / "such" / "folder.png").string()), "");
    cairo_surface_destroy(one);
    std::filesystem::remove_all(dir);
}
