/*
 * Keeps and removes photos through PhotoFolder, and saves the page's data only after a call that
 * succeeded. A failure's reason goes back to the caller unchanged. Sharing stores nothing: it
 * reads the photo's file whole and hands the bytes to the page.
 */
#include "host/web/WebPhotos.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/Log.h"
#include "game/bridge/PhotoStore.h"

namespace host {

namespace {
// Writes the page's writable folder back to IndexedDB (pre.js), as after a save of the store.
void writeBack() {
    EM_ASM({
        if (Module.saveData) Module.saveData();
    });
}
}  // namespace

// `dataDir` must end in a slash, since the names are appended as they are: "d/" gives "d/photos/",
// but "d" would give "dphotos/".
WebPhotos::WebPhotos(const std::string& dataDir)
    : PhotoFolder(dataDir + "photos/", dataDir + "photo-thumbnails/", game::kPhotoWidth, game::kPhotoHeight) {}

std::string WebPhotos::keep(const engine::PixelImage& photo, const game::PhotoCaption& caption,
                            game::Photo* kept) {
    std::string why = PhotoFolder::keep(photo, caption, kept);
    // An empty reason means the photo was kept.
    if (why.empty()) writeBack();
    else
        EM_ASM({ console.warn("stitchloft: the photo was not kept: " + UTF8ToString($0)); }, why.c_str());
    return why;
}

std::string WebPhotos::remove(const game::Photo& photo) {
    std::string why = PhotoFolder::remove(photo);
    if (why.empty()) writeBack();
    return why;
}

void WebPhotos::share(const game::Photo& photo) {
    std::ifstream in(photo.file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file and an empty one both give no bytes and stop here.
    if (bytes.empty()) {
        engine::log(engine::LogLevel::Warning, "photos: " + photo.file + " cannot be read to share");
        return;
    }
    // slice() copies the bytes out of the heap, so the page can still use them after `bytes` is
    // freed on return.
    EM_ASM(
        {
            if (Module.sharePhoto) Module.sharePhoto(UTF8ToString($0), HEAPU8.slice($1, $1 + $2));
        },
        photo.name.c_str(), bytes.data(), bytes.size());
}

}  // namespace host
