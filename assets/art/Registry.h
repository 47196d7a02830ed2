// The drawing of every picture, by file name. Each module adds the pictures of its scenes; the generator
// fails naming the picture when the manifest and the drawings disagree.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "assets/art/ArtError.h"
#include "assets/art/Paint.h"

namespace art {

using Drawer = std::function<void(Painter&)>;
using Registry = std::map<std::string, Drawer>;

void addKitPictures(Registry& r);
void addFrontPictures(Registry& r);
void addCustomerPictures(Registry& r);
void addOrderPictures(Registry& r);
void addCuttingPictures(Registry& r);
void addCollectingPictures(Registry& r);
void addSewingPictures(Registry& r);
void addDressUpPictures(Registry& r);
void addAlbumPictures(Registry& r);
void addBackgrounds(Registry& r);
void addCornerPictures(Registry& r);

// Shared drawing pieces used by several modules.
void outlinedStroke(Painter& p, const std::vector<Pt>& points, double width, Rgb fill,
                    double outline = style::kOutline);
void roundButton(Painter& p, Rgb light, Rgb dark);
void woodPanel(Painter& p, double x, double y, double w, double h, double r);
void scissors(Painter& p, double cx, double cy, double open, double scale);
void sewingMachine(Painter& p, double x0, double y0, double scale);
// A decoration shape (sticker or falling object) of kind `kind`, centred, `size` across.
void decoration(Painter& p, int kind, Rgb colour, double cx, double cy, double size);
// The garment of dress n (its pattern outline fitted to where it sits on the body), scaled and moved.
void garment(Painter& p, int n, double scaleX, double scaleY, double dx, double dy, Rgb fill, double outline);

// The application icon, filling the painter's frame.
void appIcon(Painter& p);
// The icon theme's files under `dir`: NxN/apps/stitchloft.png for N from 16 to 512,
// scalable/apps/stitchloft.svg.
void writeIcons(const std::filesystem::path& dir);
// The web page's pictures in `dir`: favicon.png (32), icon-192.png and icon-512.png (the icon as above),
// icon-maskable-512.png and apple-touch-icon.png (180; both opaque, the tile's colours to the edges, the
// picture inside the middle 80 % circle) and title.png (the title's three pieces from `front`, as the title
// screen lays them out).
void writeWebPictures(const std::filesystem::path& dir, const Registry& front);

}  // namespace art
