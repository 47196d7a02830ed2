// The photos in a web page: the photo folder in the page's writable folder, which lives in the browser's
// IndexedDB beside the store (written back after each photo kept or removed), and handing a photo on: the
// tablet's share sheet where the browser can share files (Web Share), else a download. The page's side is
// programs/web/photos.js.
#pragma once
#include <string>

#include "host/common/PhotoFolder.h"

namespace host {

class WebPhotos : public PhotoFolder {
  public:
    // Photos in `dataDir` + "photos/", their thumbnails in `dataDir` + "photo-thumbnails/".
    explicit WebPhotos(const std::string& dataDir);
    std::string keep(const engine::PixelImage& photo, const game::PhotoCaption& caption,
                     game::Photo* kept) override;
    std::string remove(const game::Photo& photo) override;
    bool canShare() const override { return true; }
    void share(const game::Photo& photo) override;
};

}  // namespace host
