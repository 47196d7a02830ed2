#include "platform/desktop/ProgramCache.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/core/Fnv1a.h"

namespace platform {

namespace {

constexpr const char* kMagic = "stitchloft gl program 1";
constexpr std::size_t kMaxBinary = 16u << 20;  // far above any real program; guards a bad length
// The largest file looked at: a binary that size with its three header lines. A larger file is no cache
// the game wrote and is passed over unread.
constexpr std::uintmax_t kMaxFile = kMaxBinary + (64u << 10);

std::string glString(GLenum name) {
    // glGetString can return null, which std::string must not be built from.
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

// Both pointers are set or both are null, so testing the one needed is enough.
struct BinaryCalls {
    PFNGLGETPROGRAMBINARYOESPROC get = nullptr;
    PFNGLPROGRAMBINARYOESPROC put = nullptr;
};

// The driver's binary entry points, when it offers at least one binary format.
BinaryCalls binaryCalls() {
    BinaryCalls c;
    if (!SDL_GL_ExtensionSupported("GL_OES_get_program_binary")) return c;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &formats);
    if (formats <= 0) return c;
    c.get = reinterpret_cast<PFNGLGETPROGRAMBINARYOESPROC>(SDL_GL_GetProcAddress("glGetProgramBinaryOES"));
    c.put = reinterpret_cast<PFNGLPROGRAMBINARYOESPROC>(SDL_GL_GetProcAddress("glProgramBinaryOES"));
    if (!c.get || !c.put) c = {};
    return c;
}

}  // namespace

std::string programCacheKey(const std::string& vertexSource, const std::string& fragmentSource) {
    std::string driver = glString(GL_VENDOR) + "\n" + glString(GL_RENDERER) + "\n" + glString(GL_VERSION);
    // The zero byte marks where one source ends: "ab" with "c" hashes differently from "a" with
    // "bc".
    std::string sources = engine::Fnv1a().mix(vertexSource + '\0' + fragmentSource).hex();
    // the driver's text may hold anything; one line of it, so the file's lines stay apart
    std::string key = driver + " " + sources;
    for (char& c : key)
        if (c == '\n' || c == '\r') c = ' ';
    return key;
}

unsigned loadCachedProgram(const std::string& path, const std::string& key) {
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    if (ec || bytes > kMaxFile) return 0;  // also a folder, a pipe or a device in its place
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    std::string magic, savedKey;
    unsigned long long format = 0, size = 0;
    std::getline(in, magic);
    std::getline(in, savedKey);
    if (magic != kMagic || savedKey != key) return 0;
    std::string sizes;
    std::getline(in, sizes);
    std::istringstream ls(sizes);
    if (!(ls >> format >> size) || size == 0 || size > kMaxBinary) return 0;
    std::vector<char> blob(size);
    if (!in.read(blob.data(), static_cast<std::streamsize>(size))) return 0;
    BinaryCalls gl = binaryCalls();
    if (!gl.put) return 0;
    GLuint program = glCreateProgram();
    gl.put(program, static_cast<GLenum>(format), blob.data(), static_cast<GLint>(size));
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!linked) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool saveCachedProgram(const std::string& path, const std::string& key, unsigned program) {
    BinaryCalls gl = binaryCalls();
    if (!gl.get) return false;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
    if (length <= 0 || static_cast<std::size_t>(length) > kMaxBinary) return false;
    std::vector<char> blob(static_cast<std::size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    gl.get(program, length, &written, &format, blob.data());
    if (glGetError() != GL_NO_ERROR || written <= 0) return false;
    // written whole under another name first, so a reader never sees half a file
    std::string tmp = path + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        // Must match the loader's three line reads, and `written` is the exact count of bytes that
        // follow.
        out << kMagic << '\n' << key << '\n' << format << ' ' << written << '\n';
        out.write(blob.data(), written);
        // Flushed and checked before the rename, so a failed write does not replace a good file.
        if (!out.flush()) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    // The temporary name sits in the same directory, so the rename need not copy between file
    // systems.
    std::filesystem::rename(tmp, path, ec);
    if (!ec) return true;
    std::filesystem::remove(tmp, ec);
    return false;
}

}  // namespace platform
