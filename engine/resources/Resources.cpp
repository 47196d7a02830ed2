/*
 * Finds files by name along the search paths, on disk or in a mounted source, and keeps one
 * Texture per cache key with the size and areas of its picture. A request goes through
 * cachedTexture to resolvePicture, which locates the file, checks its PNG header and size, then
 * takes its areas from the table in the same folder. Changing the paths or mounts ends in
 * clearCache, which looks up failed pictures again in place. The mounts are guarded by a mutex;
 * the paths, pictures and area tables are used without one.
 */
#include "engine/resources/Resources.h"

#include <sys/stat.h>

#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

Resources& Resources::instance() {
    static Resources r;
    return r;
}

// The trailing slash lets a path be joined by plain concatenation and keeps a prefix test for
// "art/" from matching "art2/a.png". An empty directory stays empty, so names joined to it remain
// relative to the working directory.
static std::string withSlash(std::string d) {
    if (!d.empty() && d.back() != '/') d += '/';
    return d;
}

void Resources::addSearchPath(const std::string& dir) {
    paths_.push_back(withSlash(dir));
    clearCache();
}

void Resources::setSearchPaths(const std::vector<std::string>& dirs) {
    paths_.clear();
    for (auto& d : dirs) paths_.push_back(withSlash(d));
    clearCache();
}

std::string Resources::fullPathFor(const std::string& name) const {
    if (name.empty()) return {};
    struct stat st {};
    // An absolute name bypasses the search paths and is tested on disk. The regular-file test
    // keeps a directory of that name from counting as found.
    if (name[0] == '/') return (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ? name : std::string();
    for (const auto& p : paths_) {
        std::string full = p + name;
        // A mounted folder hides the disk: when its source lacks the name, the search moves on to
        // the next path without testing the disk here.
        if (std::string inside; const auto source = sourceFor(full, inside)) {
            if (source->has(inside)) return full;
        } else if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            return full;
        }
    }
    return {};
}

void Resources::mount(const std::string& dir, std::shared_ptr<const ResourceSource> source) {
    const std::string folder = withSlash(dir);
    {
        // The lock ends with this block because clearCache and the loop below reach sourceFor,
        // which takes the same non-recursive mutex; holding it longer would deadlock.
        std::lock_guard<std::mutex> lock(mountsMutex_);
        if (source)
            mounts_[folder] = std::move(source);
        else
            mounts_.erase(folder);
    }
    // This runs first because it empties the area tables, so the pictures looked up below read the
    // table from the folder's new place. It retries only invalid pictures; the loop handles valid
    // ones, including those that came from a source being removed.
    clearCache();
    // Pictures found on disk in that folder come from the source now.
    for (auto& [key, tex] : textures_)
        if (tex->valid && tex->fullPath.compare(0, folder.size(), folder) == 0)
            resolvePicture(*tex, *this, fileOfKey(key));
}

std::shared_ptr<const ResourceSource> Resources::sourceFor(const std::string& fullPath,
                                                           std::string& name) const {
    std::lock_guard<std::mutex> lock(mountsMutex_);
    const std::string* folder = nullptr;
    const std::shared_ptr<const ResourceSource>* found = nullptr;
    // The longest matching folder wins: with "art/" and "art/ui/" mounted, "art/ui/a.png" goes to
    // the second as "a.png". Both pointers refer into the map, so they hold only while the lock is
    // held.
    for (const auto& [dir, source] : mounts_)
        if (fullPath.compare(0, dir.size(), dir) == 0 && (!folder || dir.size() > folder->size())) {
            folder = &dir;
            found = &source;
        }
    if (!found) return nullptr;
    name = fullPath.substr(folder->size());
    // The copied shared pointer keeps the source alive for the caller even if the folder is
    // unmounted meanwhile.
    return *found;
}

bool Resources::readFile(const std::string& name, std::string& out) const {
    std::string full = fullPathFor(name);
    if (full.empty()) return false;
    // A failed read from the source ends here with false; the disk is not tried instead.
    if (std::string inside, error; const auto source = sourceFor(full, inside))
        return source->read(inside, out, error);
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

void Resources::setWritablePath(const std::string& dir) {
    writable_ = withSlash(dir);
}

const std::map<std::string, Resources::Areas>& Resources::pictureAreas(const std::string& dir) const {
    auto found = areas_.find(dir);
    // A folder without a table is remembered too, as an empty map, so its disk or source is not
    // asked again until clearCache. The reference returned stays good until then.
    if (found != areas_.end()) return found->second;
    std::string mounted, inside, error;
    const auto source = sourceFor(dir + kAreaTable, inside);
    // An unreadable table counts as an empty one, and any bytes already delivered are dropped.
    if (source && !source->read(inside, mounted, error)) mounted.clear();
    std::istringstream fromSource(mounted);
    std::ifstream onDisk;
    if (!source) onDisk.open(dir + kAreaTable);
    std::istream& in = source ? static_cast<std::istream&>(fromSource) : onDisk;
    return areas_[dir] = parseAreaTable(in, dir + kAreaTable);
}

std::map<std::string, Resources::Areas> Resources::parseAreaTable(std::istream& in, const std::string& file) {
    std::map<std::string, Areas> table;
    // Read whole and cut by hand: a stream a line and a word was most of the table's time (it is read as
    // the first picture is named, before the first frame).
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // The count includes blank lines and comments, so a logged number matches the line in the
    // file. A last line without a newline is still read.
    for (int n = 1; at < text.size(); ++n) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        const std::string_view line(text.data() + at, eol - at);
        at = eol + 1;
        if (line.empty() || line[0] == '#') continue;
        words.clear();
        for (std::size_t i = 0; i < line.size();) {
            while (i < line.size() && space(line[i])) ++i;
            std::size_t start = i;
            while (i < line.size() && !space(line[i])) ++i;
            if (i > start) words.push_back(line.substr(start, i - start));
        }
        // The name, then eight or twelve whole numbers of no sign, each one an int.
        int v[12] = {};
        // That is the name plus 8 or 12 numbers. Testing this first also keeps the index into v
        // within its 12 places. A picture name with a space splits into two words, so its line is
        // refused.
        bool ok = words.size() == 9 || words.size() == 13;
        for (std::size_t i = 1; ok && i < words.size(); ++i) {
            const std::string_view w = words[i];
            auto [end, err] = std::from_chars(w.data(), w.data() + w.size(), v[i - 1]);
            // The end test refuses "12px", the error test a number too large for an int, and the
            // last test a negative one.
            ok = err == std::errc() && end == w.data() + w.size() && v[i - 1] >= 0;
        }
        Areas a{{v[0], v[1], v[2], v[3]}, {v[4], v[5], v[6], v[7]}, {v[8], v[9], v[10], v[11]}};
        auto some = [](const Area& r) { return r.width > 0 && r.height > 0; };
        // The opaque rectangle may be empty, but the visible one may not, nor may the columns when
        // given. With 9 words the columns stay all zero, meaning none.
        if (!ok || !some(a.visible) || (words.size() == 13 && !some(a.columns))) {
            logOnce("area-table:" + file + ":" + std::to_string(n),
                    file + " line " + std::to_string(n) +
                        " is not \"name x y width height x y width height [x y width height]\"; skipped");
            continue;
        }
        a.line = n;
        // When a name occurs twice, the later valid line wins.
        table[std::string(words[0])] = a;
    }
    return table;
}

void resolvePicture(Texture& tex, const Resources& res, const std::string& fullPath) {
    tex.fullPath = fullPath;
    if (fullPath.empty()) {
        tex.fullPath = res.fullPathFor(tex.name);
    } else {
        struct stat st {};
        if (::stat(fullPath.c_str(), &st) != 0) tex.fullPath.clear();
    }
    tex.sourceName.clear();
    tex.source = tex.fullPath.empty() ? nullptr : res.sourceFor(tex.fullPath, tex.sourceName);
    // Everything is reset before the early returns, so a picture that was valid and is now gone
    // keeps no size or areas from its former file.
    tex.width = tex.height = 0;
    tex.opaqueX = tex.opaqueY = tex.opaqueWidth = tex.opaqueHeight = 0;
    tex.columnsX = tex.columnsY = tex.columnsWidth = tex.columnsHeight = 0;
    tex.visibleX = tex.visibleY = tex.visibleWidth = tex.visibleHeight = 0;
    tex.valid = false;
    if (tex.fullPath.empty()) {
        if (!tex.name.empty())
            logOnce("picture:" + tex.name, "picture \"" + tex.name + "\" not found; it draws nothing");
        return;
    }
    long long w = 0, h = 0;
    std::string bytes, error;
    // The tests run from reading to header to size limit, and a failure at any of them leaves the
    // picture invalid. A source hands over whole files, so all the bytes are read for the header
    // alone.
    if (tex.source && !tex.source->read(tex.sourceName, bytes, error)) {
        logOnce("picture:" + tex.name, "picture \"" + tex.name + "\" (" + tex.fullPath +
                                           ") cannot be read: " + error + "; it draws nothing");
    } else if (tex.source ? !pngSizeOf(bytes, w, h) : !readPngSize(tex.fullPath, w, h)) {
        logOnce("picture:" + tex.name,
                "picture \"" + tex.name + "\" (" + tex.fullPath + ") is not a PNG; it draws nothing");
    } else if (std::string problem = pictureSizeProblem(w, h); !problem.empty()) {
        logOnce("picture:" + tex.name,
                "picture \"" + tex.name + "\" (" + tex.fullPath + ") is " + problem + "; it draws nothing");
    } else {
        tex.width = static_cast<int>(w);
        tex.height = static_cast<int>(h);
        tex.valid = true;
        tex.visibleWidth = tex.width;
        tex.visibleHeight = tex.height;
        std::size_t slash = tex.fullPath.rfind('/');
        // The table is looked for beside the file itself: "art/ui/a.png" uses the one in "art/ui/"
        // under the name "a.png".
        std::string dir = slash == std::string::npos ? "" : tex.fullPath.substr(0, slash + 1);
        const auto& areas = res.pictureAreas(dir);
        auto it = areas.find(tex.fullPath.substr(dir.size()));
        if (it != areas.end()) {
            const auto& v = it->second.visible;
            const auto& o = it->second.opaque;
            const auto& c = it->second.columns;
            // One rectangle that does not fit discards all three. In a picture 64 wide, x 1 with
            // width 99 reaches 100, so the line is taken to describe some other size.
            if (it->second.inside(tex.width, tex.height)) {
                tex.visibleX = v.x, tex.visibleY = v.y, tex.visibleWidth = v.width,
                tex.visibleHeight = v.height;
                tex.opaqueX = o.x, tex.opaqueY = o.y, tex.opaqueWidth = o.width, tex.opaqueHeight = o.height;
                tex.columnsX = c.x, tex.columnsY = c.y, tex.columnsWidth = c.width,
                tex.columnsHeight = c.height;
            } else {
                // (the picture keeps its whole area, as one the table does not name)
                std::string table = dir + Resources::kAreaTable, line = std::to_string(it->second.line);
                logOnce("area-table:" + table + ":" + line,
                        table + " line " + line + ": the areas of \"" + tex.name + "\" lie outside the picture (" +
                            std::to_string(tex.width) + " x " + std::to_string(tex.height) + "); skipped");
            }
        }
    }
}

const Texture* Resources::cachedTexture(const std::string& key, std::string name) {
    auto it = textures_.find(key);
    // Failed lookups are cached as well, so asking again for a missing picture does not search
    // again.
    if (it != textures_.end()) return it->second.get();
    auto tex = std::make_unique<Texture>();
    tex->name = std::move(name);
    resolvePicture(*tex, *this, fileOfKey(key));
    const Texture* raw = tex.get();
    textures_[key] = std::move(tex);
    return raw;
}

const Texture* Resources::texture(const std::string& name) { return cachedTexture(name, name); }

const Texture* Resources::fileTexture(const std::string& fullPath) {
    const std::size_t slash = fullPath.rfind('/');
    // The newline key keeps "/photos/a.png" apart from a picture asked for as "a.png", though both
    // textures carry the name "a.png".
    return cachedTexture(kFileKey + fullPath, slash == std::string::npos ? fullPath : fullPath.substr(slash + 1));
}

std::string Resources::fileOfKey(const std::string& key) {
    return !key.empty() && key[0] == kFileKey ? key.substr(1) : std::string();
}

void Resources::clearCache() {
    // Texture objects live as long as the process (nodes point at them); pictures that were missing
    // are looked up again in place, so files that appeared since (an unpacked archive) are found.
    areas_.clear();
    // Valid pictures keep their file even if an earlier search path now holds one of the same
    // name. Resolving in place adds nothing to the map, so the iteration stays good.
    for (auto& [name, tex] : textures_)
        if (!tex->valid) resolvePicture(*tex, *this, fileOfKey(name));
}

bool isBareFileName(const std::string& name) {
    // The explicit length 3 puts the zero byte into the set; without it the string would end
    // before that byte.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool readPngSize(const std::string& path, long long& width, long long& height) {
    std::ifstream in(path, std::ios::binary);
    std::string head(24, '\0');
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return false;
    return pngSizeOf(head, width, height);
}

bool pngSizeOf(const std::string& head, long long& width, long long& height) {
    if (head.size() < 24) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(head.data());
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    auto word = [&](int at) {
        // PNG stores these numbers with the high byte first: 00 00 04 00 gives 1024. Widening the
        // top byte before the shift keeps values from 0x80000000 up positive.
        return (static_cast<long long>(h[at]) << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3];
    };
    width = word(16);
    height = word(20);
    return width > 0 && height > 0;
}

std::string pictureSizeProblem(long long width, long long height) {
    // The side limits come first so that the product cannot overflow. 2048 x 2048 needs exactly 16
    // MB and passes; 4096 x 4096 passes the side limits but needs 64 MB and is refused.
    if (width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height * 4 <= kMaxPictureBytes)
        return "";
    return std::to_string(width) + " x " + std::to_string(height) +
           " pixels, more than the game draws (at most " + std::to_string(kMaxPictureSide) + " a side and " +
           std::to_string(kMaxPictureBytes >> 20) + " MB)";
}

}  // namespace engine
