#include "engine/resources/Resources.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

Resources& Resources::instance() {
    static Resources r;
    return r;
}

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
    struct stat st{};
    if (name[0] == '/') return (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ? name : std::string();
    for (const auto& p : paths_) {
        std::string full = p + name;
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return full;
    }
    return {};
}

bool Resources::readFile(const std::string& name, std::string& out) const {
    std::string full = fullPathFor(name);
    if (full.empty()) return false;
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

void Resources::setWritablePath(const std::string& dir) { writable_ = withSlash(dir); }

static void resolve(Texture& tex, const Resources& res) {
    tex.fullPath = res.fullPathFor(tex.name);
    tex.width = tex.height = 0;
    tex.valid = false;
    if (tex.fullPath.empty()) {
        if (!tex.name.empty())
            logOnce("picture:" + tex.name, "picture \"" + tex.name + "\" not found; it draws nothing");
    } else if (!readPngSize(tex.fullPath, tex.width, tex.height)) {
        logOnce("picture:" + tex.name,
                "picture \"" + tex.name + "\" (" + tex.fullPath + ") is not a PNG; it draws nothing");
        tex.width = tex.height = 0;
    } else {
        tex.valid = true;
    }
}

const Texture* Resources::texture(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second.get();
    auto tex = std::make_unique<Texture>();
    tex->name = name;
    resolve(*tex, *this);
    const Texture* raw = tex.get();
    textures_[name] = std::move(tex);
    return raw;
}

void Resources::clearCache() {
    // Texture objects live as long as the process (nodes point at them); pictures that were missing
    // are looked up again in place, so files that appeared since (an unpacked archive) are found.
    for (auto& [name, tex] : textures_)
        if (!tex->valid) resolve(*tex, *this);
}

bool readPngSize(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24];
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    width = (h[16] << 24) | (h[17] << 16) | (h[18] << 8) | h[19];
    height = (h[20] << 24) | (h[21] << 16) | (h[22] << 8) | h[23];
    return width > 0 && height > 0 && width < 65536 && height < 65536;
}

}  // namespace engine
