/*
 * Keeps photos as PNG files in one folder, with small copies under the same names in a second one.
 * Keeping a photo runs in a fixed order: encode in memory, write under a free name, make the small
 * copy, then trim the folder to its limit. Listing scans the folder afresh on each call, so files
 * that came or went in between are noticed. Errors travel as text, with an empty string for
 * success. A small copy that can't be written is not an error: the photo itself stands in for it.
 */
#include "host/common/PhotoFolder.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Starts the name of a new photo and also marks which files removeOldest may delete, so photos
// under an earlier prefix would no longer count towards the limit.
constexpr const char* kPrefix = "Stitch Loft ";
constexpr const char* kPartSuffix = ".part";
// A half-written photo older than this was left by a copy that was killed: it goes.
constexpr std::int64_t kStalePartSeconds = 60;

// The size test comes first because the subtraction would wrap round for a string shorter than
// `end`.
bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Modification time in nanoseconds since 1970: 5 s and 20 ns give 5000000020. A missing file gives
// -1, which thumbnailFor's comparison then takes as older than the photo.
std::int64_t mtimeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// What the libpng callbacks share with encodePng. libpng holds a bare pointer to it, so it must
// outlive the png_struct; `out` is borrowed.
struct PngWrite {
    std::vector<std::uint8_t>* out;
    std::string error;
    std::jmp_buf jump;
};

// libpng requires that an error handler does not return. The message is stored first, then the
// jump lands in writeRows, whose setjmp must have run and whose frame must still be active.
void onWriteError(png_structp png, png_const_charp message) {
    auto* w = static_cast<PngWrite*>(png_get_error_ptr(png));
    w->error = message;
    std::longjmp(w->jump, 1);
}
// An empty handler keeps warnings quiet; with a null one libpng prints them to stderr.
void onWriteWarning(png_structp, png_const_charp) {}
void onWriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* w = static_cast<PngWrite*>(png_get_io_ptr(png));
    w->out->insert(w->out->end(), data, data + length);
}
// Nothing to flush in memory, but the function must be given: for a null one libpng falls back to
// its own flush, which takes the io pointer for a FILE.
void onFlush(png_structp) {}

// Writes all of `data` to `fd`; false with errno set.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    // write may take only part of the data, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A result of 0 sets no errno; one is chosen here so that the caller has a reason to show
        // and the loop can't spin.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Syncing a file does not cover its entry in the folder, so a new name could be lost in a power
// cut. This is best effort: the photo is already written, and a failure is ignored.
void syncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes `bytes` to a fresh temporary file in `dir`, then gives it a name starting with `base`: `base` +
// ".png", else `base` + " 2.png", ... never replacing a file. "" and `name` set, or why not.
std::string writeNew(const std::string& dir, const std::string& base, const std::vector<std::uint8_t>& bytes,
                     std::string& name) {
    // The temporary file sits in the target folder because link and rename work only within one
    // file system. Its leading dot keeps files() from listing it, and the six X's must stand right
    // before the suffix, whose length mkostemps is told.
    std::string temp = dir + "." + base + "-XXXXXX" + kPartSuffix;
    const int fd = ::mkostemps(temp.data(), static_cast<int>(std::strlen(kPartSuffix)), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    ::fchmod(fd, 0644);  // a picture anyone on the desktop may look at, as a saved file is
    // Synced before it gets its final name, so that the name doesn't lead to an empty or partial
    // picture after a crash.
    const bool written = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // Saved at once, since close may overwrite errno.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temp.c_str());
        return std::strerror(written ? errno : writeError);
    }
    // Tries "base.png", "base 2.png" and so on up to "base 999.png". When all are taken, the loop
    // ends with EEXIST still in errno, and that is the reason returned.
    for (int n = 1; n < 1000; ++n) {
        name = n == 1 ? base + ".png" : base + " " + std::to_string(n) + ".png";
        const std::string path = dir + name;
        if (::link(temp.c_str(), path.c_str()) == 0) {
            ::unlink(temp.c_str());
            syncFolder(dir);
            return "";
        }
        if (errno == EEXIST) continue;
        // These four errors lead to the way without links below; others, such as a full disk,
        // would only repeat under the next name, so the search ends.
        if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP && errno != EMLINK) break;
        // A file system without hard links: claim the name with an empty file made only if none is there,
        // then put the photo in its place.
        const int claim = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (claim < 0) {
            if (errno == EEXIST) continue;
            break;
        }
        ::close(claim);
        // The rename replaces the empty claim in one step. If it fails, the claim goes too, or an
        // empty picture would stay in the folder.
        if (::rename(temp.c_str(), path.c_str()) == 0) {
            syncFolder(dir);
            return "";
        }
        const int e = errno;
        ::unlink(path.c_str());
        ::unlink(temp.c_str());
        return std::strerror(e);
    }
    const int e = errno;
    ::unlink(temp.c_str());
    return std::strerror(e);
}

// A box-filtered copy `divisor` times smaller a side.
engine::PixelImage shrink(const engine::PixelImage& in, int divisor) {
    // Division rounds down, so pixels past the last whole block are left out: a width of 10 with
    // divisor 4 gives 2, and columns 8 and 9 are not read. A side shorter than the divisor still
    // gives one pixel.
    engine::PixelImage out;
    out.width = std::max(1, in.width / divisor);
    out.height = std::max(1, in.height / divisor);
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            unsigned sum[4] = {0, 0, 0, 0}, n = 0;
            for (int dy = 0; dy < divisor; ++dy)
                for (int dx = 0; dx < divisor; ++dx) {
                    const int sx = x * divisor + dx, sy = y * divisor + dy;
                    // Reached only when a side is shorter than the divisor; the average is then
                    // taken over the pixels that exist, counted in n.
                    if (sx >= in.width || sy >= in.height) continue;
                    const std::uint8_t* p = &in.rgba[(static_cast<std::size_t>(sy) * in.width + sx) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    ++n;
                }
            std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
            // Adding n / 2 rounds to the nearest value: a sum of 1000 over 16 pixels gives 1008 /
            // 16 = 63, where plain division would give 62.
            for (int c = 0; c < 4; ++c) o[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / std::max(1u, n));
        }
    return out;
}

// Writes a picture to `path`, replacing what is there (a cache file: made again when lost).
bool writeReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Written beside the target and renamed over it, so a reader sees either the old picture or
    // the whole new one. There is no sync, unlike in writeNew, since a lost copy can be made
    // again.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// Writes the album's small copy of `photo` to `path` in the cache folder `cache`, making the folder when
// missing; false when it cannot.
bool writeThumbnail(const engine::PixelImage& photo, const std::string& cache, const std::string& path) {
    std::error_code ec;
    // The error is not looked at: if the folder is missing, writeReplacing fails and reports it.
    fs::create_directories(cache, ec);
    std::vector<std::uint8_t> small;
    return encodePng(shrink(photo, PhotoFolder::kThumbnailDivisor), {}, small).empty() && writeReplacing(path, small);
}

// Kept apart from pngText so that a libpng error jumps back into a frame without C++ objects,
// whose destructors a jump would skip. After an error the count is 0 and the caller copies
// nothing. `text` points into memory owned by `info`.
void readText(png_structp png, png_infop info, FILE* f, png_textp* text, int* count) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        *count = 0;
        return;
    }
    png_init_io(png, f);
    // Reads up to the start of the image data, so text chunks placed after the pixels are not
    // found.
    png_read_info(png, info);
    png_get_text(png, info, text, count);
}

// The libpng calls that may jump back on an error, in a function of plain values only.
void writeRows(png_structp png, png_infop info, PngWrite* w, int width, int height, png_bytep* rows,
               png_text* chunks, int chunkCount) {
    // Passed a second time when onWriteError jumps back; w->error is already set by then, and the
    // normal return lets encodePng free everything.
    if (setjmp(w->jump) != 0) return;
    png_set_write_fn(png, w, onWriteData, onFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fast compression: flat art packs well even so, and the photo is written while the child waits.
    png_set_compression_level(png, 3);
    if (chunkCount > 0) png_set_text(png, info, chunks, chunkCount);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
}

std::string dressText(int dress) {
    return "A customer of the tailor's shop in dress " + std::to_string(dress) + ", made and decorated in Stitch Loft";
}

}  // namespace

std::string encodePng(const engine::PixelImage& image, const std::vector<std::pair<std::string, std::string>>& text,
                      std::vector<std::uint8_t>& out) {
    // The row pointers below rely on this exact size, four bytes a pixel without padding. `out` is
    // untouched when the check fails; after a later libpng error it may hold part of a file.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return "the picture has no pixels";
    out.clear();
    PngWrite w{&out, {}, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, onWriteError, onWriteWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    // Opaque pictures go as RGB: a quarter smaller, and faster.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    // Alpha is dropped, not blended, and the source moves on by 4 bytes while the target moves by
    // 3: pixel 2 goes from byte 8 to byte 6.
    for (std::size_t i = 0, j = 0; i < image.rgba.size(); i += 4, j += 3) std::memcpy(&rgb[j], &image.rgba[i], 3);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    // Rows point into `rgb`: at a width of 384, row 2 starts at byte 2 * 384 * 3 = 2304.
    for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = &rgb[static_cast<std::size_t>(y) * image.width * 3];
    std::vector<png_text> chunks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        // png_text wants non-const pointers, but libpng copies the strings in png_set_text and
        // does not change them.
        chunks[i].key = const_cast<char*>(text[i].first.c_str());
        chunks[i].text = const_cast<char*>(text[i].second.c_str());
        chunks[i].text_length = text[i].second.size();
    }
    writeRows(png, info, &w, image.width, image.height, rows.data(), chunks.data(), static_cast<int>(chunks.size()));
    png_destroy_write_struct(&png, &info);
    return w.error;
}

// Uses libpng's simplified reader, which reports errors by return value and needs no setjmp. Other
// PNG kinds, such as palette or grey, are converted to 8-bit RGBA.
std::string decodePng(const std::string& path, engine::PixelImage& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return img.message;
    img.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    // PNG_IMAGE_SIZE depends on the format, so the format must be set before it.
    out.rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        // Copied before the image is freed; `out` is then emptied so that no half-decoded picture
        // is left in it.
        std::string why = img.message;
        png_image_free(&img);
        out = {};
        return why;
    }
    return "";
}

// A file that can't be opened or parsed gives an empty list, the same as one without text.
std::vector<std::pair<std::string, std::string>> pngText(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> result;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    png_textp text = nullptr;
    int count = 0;
    if (info) readText(png, info, f, &text, &count);
    // Copied here because the next call frees the memory the entries point into.
    for (int i = 0; i < count; ++i) result.emplace_back(text[i].key, std::string(text[i].text, text[i].text_length));
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return result;
}

PhotoFolder::PhotoFolder(std::string folder, std::string cache, int width, int height)
    : folder_(std::move(folder)), cache_(std::move(cache)), width_(width), height_(height),
      clock_([] { return std::time(nullptr); }) {
    // Names are appended directly to these paths, hence the slash. An empty path stays empty,
    // meaning there is no such folder; a slash would turn it into the root folder.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    if (!cache_.empty() && cache_.back() != '/') cache_ += '/';
}

std::vector<PhotoFolder::Entry> PhotoFolder::files() const {
    std::vector<Entry> out;
    std::error_code ec;
    // The system clock, not clock_, since it is compared with file times, which a test's clock
    // doesn't govern.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr)) * 1000000000LL;
    // With the error code a missing or unreadable folder gives an empty list instead of an
    // exception.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string path = folder_ + name;
        // Hidden files are not listed. A younger temporary file is left alone, as another running
        // copy may still be writing it.
        if (name.empty() || name[0] == '.') {
            // what a killed copy left half-written: never a photo
            if (endsWith(name, kPartSuffix) && now - mtimeOf(path) > kStalePartSeconds * 1000000000LL)
                ::unlink(path.c_str());
            continue;
        }
        // The lower-case copy serves only the test, so "A.PNG" is accepted and keeps its spelling.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!endsWith(lower, ".png") || !it->is_regular_file(ec)) continue;
        out.push_back({name, mtimeOf(path)});
    }
    // Newest first, which removeOldest relies on; equal times are ordered by name so that the
    // order stays the same between calls.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return a.mtime != b.mtime ? a.mtime > b.mtime : a.name > b.name;
    });
    return out;
}

std::string PhotoFolder::keep(const engine::PixelImage& photo, const game::PhotoCaption& caption,
                              game::Photo* kept) {
    if (photo.width != width_ || photo.height != height_ ||
        photo.rgba.size() != static_cast<std::size_t>(photo.width) * photo.height * 4)
        return "the photo is " + std::to_string(photo.width) + "x" + std::to_string(photo.height) + ", not " +
               std::to_string(width_) + "x" + std::to_string(height_);
    if (folder_.empty()) return "there is no folder for photos (no home folder)";
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // The folder's existence decides, not `ec`, which only supplies the reason in the message.
    if (!fs::is_directory(folder_))
        return "the photo folder " + folder_ + " cannot be made (" + (ec ? ec.message() : "not a folder") + ")";

    const std::time_t now = clock_();
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // Dashes stand in for the colons of the time, which FAT drives don't allow in names: 14:05:09
    // becomes 14-05-09.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &local);
    char iso[32];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S", &local);
    std::vector<std::uint8_t> bytes;
    std::string why = encodePng(photo,
                                {{"Title", "Stitch Loft photo"},
                                 {"Software", "Stitch Loft"},
                                 {"Description", dressText(caption.dress)},
                                 {"Dress", std::to_string(caption.dress)},
                                 {"Creation Time", iso}},
                                bytes);
    if (!why.empty()) return "the photo cannot be made into a PNG (" + why + ")";
    std::string name;
    why = writeNew(folder_, std::string(kPrefix) + stamp, bytes, name);
    if (!why.empty()) return "the photo cannot be written in " + folder_ + " (" + why + ")";

    // The photo is on disk from here on, so nothing below turns the call into a failure.
    game::Photo p{name, folder_ + name, ""};
    if (!cache_.empty() && writeThumbnail(photo, cache_, cache_ + name)) p.thumbnail = cache_ + name;
    if (p.thumbnail.empty()) p.thumbnail = p.file;  // the album shows it shrunk
    if (kept) *kept = p;
    // Comes after the write, so a photo that couldn't be written costs no older one.
    removeOldest();
    return "";
}

// Files without the prefix are neither counted nor deleted, so pictures someone else put in the
// folder stay.
void PhotoFolder::removeOldest() {
    std::vector<Entry> ours;
    for (Entry& e : files())
        if (e.name.rfind(kPrefix, 0) == 0) ours.push_back(std::move(e));
    // Walks back from the oldest: with a limit of 3 and 5 photos it removes index 4, then 3, and
    // stops.
    for (std::size_t i = ours.size(); i > static_cast<std::size_t>(game::kMostPhotos); --i) {
        const Entry& oldest = ours[i - 1];
        ::unlink((folder_ + oldest.name).c_str());
        if (!cache_.empty()) ::unlink((cache_ + oldest.name).c_str());
        engine::log(engine::LogLevel::Info, "photos: the album keeps " + std::to_string(game::kMostPhotos) +
                                                " photos at most; the oldest, " + folder_ + oldest.name +
                                                ", was removed");
    }
}

std::string PhotoFolder::thumbnailFor(const Entry& e) {
    const std::string path = folder_ + e.name;
    long long w = 0, h = 0;
    // The size is asked for before decoding, so a picture of another size costs no full read.
    if (!engine::readPngSize(path, w, h) || w != width_ || h != height_) {
        // The key holds the modification time, so a file is reported again only after it has
        // changed.
        engine::logOnce("photo:" + path + ":" + std::to_string(e.mtime),
                        "photos: " + path + " is not a photo of " + std::to_string(width_) + "x" +
                            std::to_string(height_) + "; the album leaves it out");
        return "";
    }
    if (cache_.empty()) return path;
    const std::string thumb = cache_ + e.name;
    // An equal time counts as fresh, and a missing copy has -1 and is made.
    if (mtimeOf(thumb) >= e.mtime) return thumb;
    engine::PixelImage full;
    if (std::string why = decodePng(path, full); !why.empty()) {
        engine::logOnce("photo:" + path + ":" + std::to_string(e.mtime),
                        "photos: " + path + " cannot be read (" + why + "); the album leaves it out");
        return "";
    }
    return writeThumbnail(full, cache_, thumb) ? thumb : path;
}

std::vector<game::Photo> PhotoFolder::list() {
    std::vector<game::Photo> out;
    for (const Entry& e : files()) {
        std::string thumb = thumbnailFor(e);
        if (!thumb.empty()) out.push_back({e.name, folder_ + e.name, std::move(thumb)});
    }
    return out;
}

// Only the name is used, not the paths in `photo`. Refusing slashes and a leading dot keeps the
// deletion to visible files directly in the folder.
std::string PhotoFolder::remove(const game::Photo& photo) {
    if (photo.name.empty() || photo.name.find('/') != std::string::npos || photo.name[0] == '.')
        return "\"" + photo.name + "\" is not a photo's name";
    // A photo that is already gone counts as removed, and its small copy is still cleared.
    if (::unlink((folder_ + photo.name).c_str()) != 0 && errno != ENOENT)
        return "the photo " + folder_ + photo.name + " cannot be removed (" + std::strerror(errno) + ")";
    if (!cache_.empty()) ::unlink((cache_ + photo.name).c_str());
    return "";
}

}  // namespace host
