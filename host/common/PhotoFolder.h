// The child's photos as PNG files in one folder, where a parent finds them with a file manager (the
// desktop's Pictures folder; the web page's storage folder). Each file is named by the date and time it
// was taken ("Stitch Loft 2026-12-31 14-05-09.png", "... 14-05-09 2.png" for a second in the same second)
// and carries text chunks naming the game and the dress. A photo is written whole or not at all (a
// temporary file of its own, made with O_EXCL, then linked to its name, which fails rather than replace a
// file there), so two copies of the game on one folder never overwrite each other's photos. Small
// pictures for the album live in a cache folder, made when a photo is kept (or, for a file that came
// another way, the first time it is listed) and kept. At most game::kMostPhotos are kept.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "game/bridge/PhotoStore.h"

namespace host {

class PhotoFolder : public game::PhotoStore {
  public:
    // `folder`, `cache`: full paths (made when first needed); `width` x `height`: a photo's size.
    PhotoFolder(std::string folder, std::string cache, int width, int height);
    std::string keep(const engine::PixelImage& photo, const game::PhotoCaption& caption,
                     game::Photo* kept) override;
    std::vector<game::Photo> list() override;
    std::string remove(const game::Photo& photo) override;
    const std::string& folder() const { return folder_; }
    // The clock the names come from (tests set it).
    void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

    // The album's small picture: a quarter of the photo's side.
    static constexpr int kThumbnailDivisor = 4;

  private:
    // The photo files there, newest first, with their modification times.
    struct Entry {
        std::string name;
        std::int64_t mtime;
    };
    std::vector<Entry> files() const;
    // The thumbnail of a listed photo, made when missing or older than it; "" when the photo is not one.
    std::string thumbnailFor(const Entry& e);
    void removeOldest();

    std::string folder_, cache_;
    int width_, height_;
    std::function<std::time_t()> clock_;
};

// PNG files with text chunks, straight RGBA top row first; "" or what went wrong.
std::string encodePng(const engine::PixelImage& image, const std::vector<std::pair<std::string, std::string>>& text,
                      std::vector<std::uint8_t>& out);
std::string decodePng(const std::string& path, engine::PixelImage& out);
// The text chunks of a PNG file (key, text), for tests and tools.
std::vector<std::pair<std::string, std::string>> pngText(const std::string& path);

}  // namespace host
