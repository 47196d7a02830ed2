// Resource lookup: a list of search paths, pictures found by bare file name with their sizes read from the
// PNG header (no pixels are decoded here; the renderer loads pixels by the full path, or from the picture's
// source when its folder is mounted). A missing or broken picture is logged once by name and gives an
// invalid texture of size zero.
#pragma once
#include <cstddef>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/resources/ResourceSource.h"

namespace engine {

struct Texture {
    std::string name;      // bare file name as the game asked for it
    std::string fullPath;  // empty when not found
    // Set when the picture lies in a mounted folder: its bytes are read from here by `sourceName`, not from
    // `fullPath` (which then names no file on disk).
    std::shared_ptr<const ResourceSource> source;
    std::string sourceName;
    int width = 0, height = 0;
    bool valid = false;
    // From the table of picture areas beside the picture (Resources::kAreaTable), in pixels from its
    // top-left corner: the rectangle outside which every pixel is clear, with a pixel's margin (the whole
    // picture when the table does not name it), and one where every pixel is opaque, a pixel inside the
    // opaque part so that filtering at its edge sees only opaque pixels (empty when none is named).
    int visibleX = 0, visibleY = 0, visibleWidth = 0, visibleHeight = 0;
    int opaqueX = 0, opaqueY = 0, opaqueWidth = 0, opaqueHeight = 0;
    // And one of opaque pixels where every column is of one colour from top to bottom, with the same
    // pixel's margin (empty when none is named): sliding straight up or down leaves its pixels there alone.
    int columnsX = 0, columnsY = 0, columnsWidth = 0, columnsHeight = 0;
    Size size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

class Resources {
  public:
    static Resources& instance();
    // Appends a directory (a trailing '/' is added when missing).
    void addSearchPath(const std::string& dir);
    void setSearchPaths(const std::vector<std::string>& dirs);
    const std::vector<std::string>& searchPaths() const { return paths_; }
    // First existing file of that name along the search paths; empty when none.
    std::string fullPathFor(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPathFor(name).empty(); }
    // Reads the whole file found by name; false when missing or unreadable.
    bool readFile(const std::string& name, std::string& out) const;
    // Puts `source` in the place of the folder `dir` (as the search paths spell it): its files are looked
    // up and read there, and what lies on disk in that folder is not. A null source gives the folder back to
    // the disk. Pictures that were missing are looked up again.
    void mount(const std::string& dir, std::shared_ptr<const ResourceSource> source);
    // The source a full path (as fullPathFor gives it) lies in, with its name there; null when on disk.
    std::shared_ptr<const ResourceSource> sourceFor(const std::string& fullPath, std::string& name) const;
    // The app's writable directory (with a trailing '/').
    void setWritablePath(const std::string& dir);
    const std::string& writablePath() const { return writable_; }
    // The picture of that name; never null. Missing pictures are re-tried after the search paths change.
    const Texture* texture(const std::string& name);
    // The picture in the file at `fullPath`, outside the search paths (a photo the player took); never
    // null. Read once like any picture: a missing or broken file draws nothing.
    const Texture* fileTexture(const std::string& fullPath);
    // Forgets cached pictures (after new files appear, e.g. an unpacked archive).
    void clearCache();

    // The file beside the pictures that names their areas, one a line: "name x y width height x y width
    // height", the visible rectangle then the opaque one (0 0 0 0 for none), and optionally "x y width
    // height" more: the rectangle of one-coloured columns.
    static constexpr const char* kAreaTable = "picture-areas.txt";
    // Rectangles in pixels from the picture's top-left corner, never negative.
    struct Area {
        int x, y, width, height;
        bool inside(int pictureWidth, int pictureHeight) const {
            return static_cast<long long>(x) + width <= pictureWidth &&
                   static_cast<long long>(y) + height <= pictureHeight;
        }
    };
    struct Areas {
        Area visible, opaque, columns;
        int line = 0;  // where the table names them
        bool inside(int pictureWidth, int pictureHeight) const {
            return visible.inside(pictureWidth, pictureHeight) && opaque.inside(pictureWidth, pictureHeight) &&
                   columns.inside(pictureWidth, pictureHeight);
        }
    };
    // The table's lines by picture name; a line that is not of the table's form is skipped and logged once
    // with `file` (the table's path, for the message) and its number.
    static std::map<std::string, Areas> parseAreaTable(std::istream& in, const std::string& file);

  private:
    // The areas named in a directory's table, read once.
    const std::map<std::string, Areas>& pictureAreas(const std::string& dir) const;
    // Pictures are cached by name, and those asked for by their file (fileTexture) by kFileKey and the full
    // path: a bare name never holds a '\n', so the two never meet.
    static constexpr char kFileKey = '\n';
    const Texture* cachedTexture(const std::string& key, std::string name);
    // The file a cache key names: the full path of a picture asked for by its file, "" for one by name.
    static std::string fileOfKey(const std::string& key);
    // Finds the picture's file: `fullPath` when not empty, else along the search paths.
    friend void resolvePicture(Texture& tex, const Resources& res, const std::string& fullPath);
    std::vector<std::string> paths_;
    // Mounted folders; read from the renderer's worker threads too.
    mutable std::mutex mountsMutex_;
    std::map<std::string, std::shared_ptr<const ResourceSource>> mounts_;
    std::string writable_;
    std::map<std::string, std::unique_ptr<Texture>> textures_;
    mutable std::map<std::string, std::map<std::string, Areas>> areas_;
};

// Whether `name` is a bare file name (no folder, no "..", not absolute), the only kind of name a resource
// file may give for another one.
bool isBareFileName(const std::string& name);

// Reads width and height from a PNG file's header; false when it is not a PNG.
bool readPngSize(const std::string& path, long long& width, long long& height);
// The same from a PNG file's first bytes (24 are read; fewer are not a PNG).
bool pngSizeOf(const std::string& head, long long& width, long long& height);

// The largest picture the game draws. Art is made at canvas scale (768 x 1024 at most), so a picture over
// 4096 pixels a side or 16 MB of pixels is refused before anything is decoded.
inline constexpr long long kMaxPictureSide = 4096;
inline constexpr long long kMaxPictureBytes = 16LL << 20;  // straight RGBA, 4 bytes a pixel
// "" when a picture of that size may be drawn, else what is wrong with it ("16000 x 16000 pixels, ...").
std::string pictureSizeProblem(long long width, long long height);

}  // namespace engine
