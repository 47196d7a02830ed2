// The child's photos as the game sees them: a store the host keeps them in (the desktop: PNG files in the
// Pictures folder; the web page: the browser's storage). The game hands it a photo it took and asks it for
// the photos kept, newest first, each with a small picture for the album. The host installs one at
// start-up; with none installed nothing is kept and the album is empty. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace game {

// One kept photo.
struct Photo {
    std::string name;       // its file's name ("Stitch Loft 2026-12-31 14-05-09.png")
    std::string file;       // the full picture (a file the renderer can load)
    std::string thumbnail;  // its small picture for the album (likewise)
};

// What a photo says about itself, written inside it.
struct PhotoCaption {
    int dress = 0;  // the dress number she wears
};

class PhotoStore {
  public:
    virtual ~PhotoStore() = default;
    // Keeps the photo (straight RGBA, the canvas's size) whole or not at all: "" when kept (and `kept`
    // names it), else why not, in words for the parent's log line.
    virtual std::string keep(const engine::PixelImage& photo, const PhotoCaption& caption, Photo* kept) = 0;
    // The photos kept, newest first. A file that is not a photo of the right size is left out (and told
    // once in the log), never removed.
    virtual std::vector<Photo> list() = 0;
    // Removes one (after the parental gate); "" or why not.
    virtual std::string remove(const Photo& photo) = 0;
    // Whether the host can hand a photo on (a tablet's share sheet, a download), and does so.
    virtual bool canShare() const { return false; }
    virtual void share(const Photo& photo) { (void)photo; }
};

// A photo's size: the design canvas, one pixel a canvas unit.
inline constexpr int kPhotoWidth = 768, kPhotoHeight = 1024;

// The most photos kept: the oldest go when a new one would pass it.
inline constexpr int kMostPhotos = 500;

// The store the game uses (null: none, nothing is kept).
PhotoStore* photoStore();
void setPhotoStore(PhotoStore* store);

}  // namespace game
