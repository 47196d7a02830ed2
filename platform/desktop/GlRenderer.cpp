/*
 * Draws textured quads, text and solid shapes with GLES2, into the window, into a framebuffer
 * copied to it, or into an image for the caller. Quads gather in one batch that goes to GL when
 * the texture, blend, scissor or stencil changes, so code that alters such state must call flush()
 * first. Pictures are decoded when first needed, or ahead on other threads, and then packed onto
 * shared page textures or given their own. A frame runs from beginFrame() or beginPartialFrame()
 * with its areas, through the drawing calls, to endFrame() and present(). The GL calls need the
 * renderer's context to be current.
 */
#include "platform/desktop/GlRenderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Damage.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/desktop/Png.h"
#include "platform/desktop/ProgramCache.h"

namespace platform {

namespace {

// Also the margin opaqueBox() leaves around the visible part of a trimmed picture, so changing it
// moves both the packing and the trimming.
constexpr int kPad = 2;                   // pixels around each picture on a page, copies of its edge
// 16384 quads of 4 vertices use indices 0 to 65535, exactly what 16 bits hold. A larger value
// would wrap in the index buffer init() builds.
constexpr std::size_t kMaxQuads = 16384;  // per draw call (16-bit indices)
// The stencil masks are written as 0xFF and the framebuffer's stencil has 8 bits, so this cannot
// grow by itself. The message in beginStencil() spells the number out as well.
constexpr int kMaxStencils = 8;           // one stencil bit per nesting level
// How many frames a rasterised text may go without being drawn or reported as shown before
// endFrame() frees it: at 60 frames a second, five seconds.
constexpr std::uint64_t kTextKeepFrames = 300;

// Both programs share this vertex shader, and buildProgram() gives its attributes the same slots
// in each, so a switch between them needs no new vertex layout. It maps canvas units to clip space
// with u_scale and u_offset.
const char* kVertexShader = R"(
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec2 u_scale;
uniform vec2 u_offset;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_pos * u_scale + u_offset, 0.0, 1.0);
    v_uv = a_uv;
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
}
)";

// Textures hold premultiplied alpha; the vertex colour is a straight tint and opacity, premultiplied by
// the vertex shader. Everything is drawn with the plain program: a texture times a colour is the cheapest
// fragment a software rasteriser runs (no discard), about a third cheaper a pixel than one that may
// discard. Only stencil masks with an alpha threshold use the mask program.
#define STITCHLOFT_FRAGMENT_HEAD \
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n" \
    "precision highp float;\n" \
    "#else\n" \
    "precision mediump float;\n" \
    "#endif\n" \
    "uniform sampler2D u_tex;\n" \
    "varying vec2 v_uv;\n" \
    "varying vec4 v_color;\n"

const char* kFragmentShader = STITCHLOFT_FRAGMENT_HEAD R"(
void main() {
    gl_FragColor = texture2D(u_tex, v_uv) * v_color;
}
)";

// A discarded fragment writes no stencil either, which is how a mask takes the shape of its
// picture rather than of its quad. The comparison keeps alpha strictly above the threshold, so
// with a threshold of 0 fully clear pixels are left out.
const char* kMaskFragmentShader = STITCHLOFT_FRAGMENT_HEAD R"(
uniform float u_threshold;
void main() {
    vec4 c = texture2D(u_tex, v_uv) * v_color;
    if (c.a <= u_threshold) discard;
    gl_FragColor = c;
}
)";

#undef STITCHLOFT_FRAGMENT_HEAD

// The mask program's cache file beside the plain one's: "gl-program.bin" -> "gl-program-mask.bin".
std::string maskCacheFile(const std::string& path) {
    // An empty path means no cache and must stay empty, since buildProgram() tests for that.
    if (path.empty()) return path;
    std::size_t dot = path.rfind('.'), slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "a.b/prog" becomes "a.b/prog-mask", not
    // "a-mask.b/prog".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-mask";
    return path.substr(0, dot) + "-mask" + path.substr(dot);
}

// Returns the shader, which the caller must delete, or 0 with the driver's log in `error`. The
// failed shader is deleted here.
unsigned compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Multiplies colour by alpha in place, in four-byte pixels. Adding 127 before the division rounds
// to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Opaque pixels are
// skipped because they would come out unchanged. Running it twice on the same pixels would darken
// them.
void premultiply(std::uint8_t* p, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        unsigned a = p[3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>((p[k] * a + 127) / 255);
    }
}

// Where a picture's bytes are: its file, or the source of the mounted folder it lies in.
struct PictureFile {
    std::string path;
    std::shared_ptr<const engine::ResourceSource> source;
    std::string name;  // in the source
    explicit PictureFile(const engine::Texture& t) : path(t.fullPath), source(t.source), name(t.sourceName) {}
};

// Pixels of a picture file, premultiplied; false when it will not decode.
bool loadImage(const PictureFile& file, Image& out, std::string& error) {
    // A picture from a mounted source is read into memory by its name there; `path` then serves
    // the decoder only as the second argument. Otherwise the decoder opens the path itself.
    if (file.source) {
        std::string bytes;
        if (!file.source->read(file.name, bytes, error)) return false;
        error = readPngBytes(bytes, file.path, out.width, out.height, out.rgba);
    } else {
        error = readPng(file.path, out.width, out.height, out.rgba);
    }
    // The PNG readers report failure by a non-empty text, so this is the test for both branches,
    // and premultiply() runs only on pixels that were decoded.
    if (!error.empty()) return false;
    premultiply(out.rgba.data(), static_cast<std::size_t>(out.width) * out.height);
    return true;
}

// The image with `pad` pixels around it that repeat its edge, so filtering never reaches a neighbour.
Image padded(const Image& img, int pad) {
    Image o;
    o.width = img.width + 2 * pad;
    o.height = img.height + 2 * pad;
    o.rgba.resize(static_cast<std::size_t>(o.width) * o.height * 4);
    std::size_t srcRow = static_cast<std::size_t>(img.width) * 4,
                dstRow = static_cast<std::size_t>(o.width) * 4;
    for (int y = 0; y < o.height; ++y) {
        // Rows above and below the image clamp to its first and last row. With pad 2 and height
        // 10, output rows 0 to 2 copy row 0 and rows 11 to 13 copy row 9. The image must have at
        // least one pixel, or the clamp has no valid range.
        int sy = std::clamp(y - pad, 0, img.height - 1);
        const std::uint8_t* src = &img.rgba[sy * srcRow];
        std::uint8_t* dst = &o.rgba[y * dstRow];
        for (int x = 0; x < pad; ++x) {
            std::memcpy(dst + x * 4, src, 4);
            std::memcpy(dst + (pad + img.width + x) * 4, src + srcRow - 4, 4);
        }
        std::memcpy(dst + pad * 4, src, srcRow);
    }
    return o;
}

// The smallest rectangle holding every pixel that is not fully transparent, grown by `margin` transparent
// pixels (within the image) so filtering at its edge sees the same zeros as the whole picture would.
struct Box {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};
// Scans the alpha bytes row by row and widens the box with the first and last visible pixel of a
// row. The margin is cut at the image's edges, so the result can be passed to crop() as it is.
Box opaqueBox(const Image& img, int margin) {
    int x0 = img.width, y0 = img.height, x1 = 0, y1 = 0;
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* row = &img.rgba[static_cast<std::size_t>(y) * img.width * 4];
        int first = -1, last = -1;
        for (int x = 0; x < img.width; ++x)
            if (row[x * 4 + 3]) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    // Without a visible pixel x1 stays 0. One pixel is returned instead of an empty box, so there
    // is still something to store and the texture coordinates derived from it do not divide by
    // zero.
    if (x1 <= x0) return {0, 0, std::min(1, img.width), std::min(1, img.height)};  // all transparent
    return {std::max(0, x0 - margin), std::max(0, y0 - margin), std::min(img.width, x1 + margin),
            std::min(img.height, y1 + margin)};
}

// The box must lie within the image, since rows are copied without a check; opaqueBox() sees to
// that.
Image crop(const Image& img, const Box& b) {
    Image o;
    o.width = b.x1 - b.x0;
    o.height = b.y1 - b.y0;
    o.rgba.resize(static_cast<std::size_t>(o.width) * o.height * 4);
    for (int y = 0; y < o.height; ++y)
        std::memcpy(&o.rgba[static_cast<std::size_t>(y) * o.width * 4],
                    &img.rgba[(static_cast<std::size_t>(b.y0 + y) * img.width + b.x0) * 4],
                    static_cast<std::size_t>(o.width) * 4);
    return o;
}

// Decodes a picture file into the pixels that are stored: premultiplied and, when its transparent border is
// wide, only the part inside it (cut-out pieces and stitch lines are mostly empty canvas). Runs on worker
// threads for prefetched pictures.
bool loadStored(const PictureFile& file, StoredPixels& out, std::string& error) {
    Image whole;
    if (!loadImage(file, whole, error)) return false;
    Box box = opaqueBox(whole, kPad);
    // Cropping is done when the box covers less than 95 percent of the picture. For 100 x 100
    // pixels, a box of 90 x 90 (8100) is cropped and one of 98 x 98 (9604) is kept whole, because
    // a cropped picture takes the longer path through drawTrimmed().
    out.trimmed = static_cast<double>(box.x1 - box.x0) * (box.y1 - box.y0) <
                  0.95 * static_cast<double>(whole.width) * whole.height;
    if (!out.trimmed) {
        out.image = std::move(whole);
        return true;
    }
    out.image = crop(whole, box);
    // The box as fractions of the whole picture, which is what callers' texture coordinates refer
    // to. A box from 25 to 75 in a picture 100 wide gives 0.25 and 0.75, and drawTrimmed() clamps
    // quads to that range.
    out.tu0 = static_cast<float>(box.x0) / static_cast<float>(whole.width);
    out.tu1 = static_cast<float>(box.x1) / static_cast<float>(whole.width);
    out.tv0 = static_cast<float>(box.y0) / static_cast<float>(whole.height);
    out.tv1 = static_cast<float>(box.y1) / static_cast<float>(whole.height);
    return true;
}

// Whether a fully transparent fragment leaves the framebuffer as it is under this blend (premultiplied
// source): then the trimmed border of a picture need not be drawn at all.
bool clearIsNoOp(engine::BlendFunc b) {
    // A clear premultiplied source is zero in colour and alpha, so its own term vanishes. These
    // three factors then multiply the destination by one; other factors could change it, and so
    // are answered with false.
    return b.dst == GL_ONE || b.dst == GL_ONE_MINUS_SRC_ALPHA || b.dst == GL_ONE_MINUS_SRC_COLOR;
}

// Our shader writes premultiplied colour, so a straight-alpha source factor becomes ONE.
engine::BlendFunc forPremultiplied(engine::BlendFunc b) {
    // Alpha is already in the colour, so leaving GL_SRC_ALPHA would apply it twice and darken soft
    // edges. The destination factor is right as it stands.
    if (b.src == GL_SRC_ALPHA) b.src = GL_ONE;
    return b;
}

}  // namespace

// Finds room for a w x h rectangle and gives its top-left corner in x and y. The first shelf that
// is tall enough and has a gap wide enough wins; otherwise a new shelf of exactly this height
// opens below the others. On false, x and y are left untouched.
bool ShelfPacker::insert(int w, int h, int& x, int& y) {
    if (w > width_ || h > height_) return false;
    for (auto& s : shelves_) {
        if (h > s.height) continue;
        int at = 0;
        auto next = s.spans.begin();
        for (; next != s.spans.end(); ++next) {
            // Spans are pairs of start and width, kept sorted by start. `at` is the end of the
            // span before: with spans {0,100} and {150,50}, a width of 40 fits at 100, while a
            // width of 60 goes on to 200, behind the last span.
            if (next->first - at >= w) break;
            at = next->first + next->second;
        }
        if (at + w > width_) continue;
        // Inserting before `next` keeps the spans sorted, which the gap search depends on.
        s.spans.insert(next, {at, w});
        x = at;
        y = s.y;
        return true;
    }
    if (top_ + h > height_) return false;
    shelves_.push_back({top_, h, {{0, w}}});
    x = 0;
    y = top_;
    top_ += h;
    return true;
}

// Takes the place and width that insert() was given and returned. The y of a shelf identifies it,
// since shelves do not overlap.
void ShelfPacker::remove(int x, int y, int w) {
    for (auto& s : shelves_) {
        if (s.y != y) continue;
        for (auto it = s.spans.begin(); it != s.spans.end(); ++it)
            if (it->first == x && it->second == w) {
                s.spans.erase(it);
                break;
            }
        break;
    }
    // Rows are given back only from the end. An empty shelf between used ones stays, with its
    // height, for later rectangles that fit it, because moving the shelves below would move
    // pictures already in the texture.
    while (!shelves_.empty() && shelves_.back().spans.empty()) {
        top_ = shelves_.back().y;
        shelves_.pop_back();
    }
}

// A page's texture is as wide as the page and only as tall as its shelves need (a power of two), growing
// as pictures are added.
struct GlRenderer::Page {
    unsigned tex = 0;
    int rows = 0;
    ShelfPacker packer;
    // Pictures placed here. upload() adds one and forget() takes one away; at zero releaseUnused()
    // frees the texture and the page.
    int live = 0;
    explicit Page(int size) : packer(size, size) {}
};

// One cached picture, either on a shared page or in a texture of its own. The page pointer stays
// valid while the list of pages changes, since pages are held by pointer, but forget() must run
// before the record is dropped so that the page's room and count are given back.
struct GlRenderer::Picture {
    std::string path;
    Page* page = nullptr;  // null: a texture of its own (or failed)
    unsigned ownTex = 0;
    std::size_t ownBytes = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // where its stored pixels lie in its texture
    int x = 0, y = 0, w = 0, h = 0;        // on a page: the room it takes (its pixels and their edge) there
    // The part of the picture that is stored (0..1 over the picture, v = 0 at its top row): the transparent
    // border around it is not kept; all of it unless `trimmed`.
    float tu0 = 0, tv0 = 0, tu1 = 1, tv1 = 1;
    bool trimmed = false;
    std::uint64_t lastUsed = 0;
    // Kept in the cache so that a picture that cannot be decoded or is too large is not tried
    // again at each draw.
    bool failed = false;
    unsigned texId() const;
};

// A rasterised text. `tex` is 0 when rasterising gave nothing, so users of an entry must check it
// before drawing.
struct GlRenderer::TextEntry {
    unsigned tex = 0;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
};

unsigned GlRenderer::Picture::texId() const {
    return page ? page->tex : ownTex;
}

GlRenderer::GlRenderer(engine::Size device, engine::Size canvas, Target target)
    : device_(device), canvas_(canvas), target_(target) {
    area_ = {0, 0, static_cast<int>(device.width), static_cast<int>(device.height)};
}

// Needs the context the objects were made in to be current, as it deletes them through GL.
GlRenderer::~GlRenderer() {
    prefetched_.clear();  // waits for decodes still running
    pictures_.clear();
    for (auto& p : pages_) glDeleteTextures(1, &p->tex);
    for (auto& [k, t] : texts_) glDeleteTextures(1, &t->tex);
    if (white_) glDeleteTextures(1, &white_);
    if (fboColor_) glDeleteTextures(1, &fboColor_);
    if (fboDepthStencil_) glDeleteRenderbuffers(1, &fboDepthStencil_);
    if (fboStencil_) glDeleteRenderbuffers(1, &fboStencil_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (draw_.id) glDeleteProgram(draw_.id);
    if (mask_.id) glDeleteProgram(mask_.id);
}

// Makes an RGBA texture with linear filtering, without mipmaps, and leaves it bound. Null pixels
// reserve the storage with undefined contents. Edge clamping is also what GLES2 demands for
// textures whose sides are not powers of two. The size is added to textureBytes_, so the texture
// should be released through freeTexture() with the same number of bytes.
unsigned GlRenderer::makeTexture(int w, int h, const void* pixels) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    textureBytes_ += static_cast<std::size_t>(w) * h * 4;
    return t;
}

void GlRenderer::freeTexture(unsigned& id, std::size_t bytes) {
    if (!id) return;
    glDeleteTextures(1, &id);
    id = 0;
    // The subtraction stops at zero, because the unsigned total would otherwise wrap to a huge
    // number if a caller gave too many bytes.
    textureBytes_ -= std::min(textureBytes_, bytes);
}

// Fills `p` from the cache file if that gives a program, else compiles, links and stores the
// result for the next run. The cache key is made from both shader sources, so an edited shader
// asks under a different key. On false, p.id is 0 and `error` says why; *fromCache is set only
// when there is a cache file.
bool GlRenderer::buildProgram(ShaderProgram& p, const char* fragment, const std::string& cacheFile,
                              bool* fromCache, std::string& error) {
    std::string cacheKey;
    if (!cacheFile.empty()) {
        cacheKey = programCacheKey(kVertexShader, fragment);
        p.id = loadCachedProgram(cacheFile, cacheKey);
        if (fromCache) *fromCache = p.id != 0;
    }
    if (!p.id) {
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
        if (!vs) return false;
        GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
        if (!fs) {
            glDeleteShader(vs);
            return false;
        }
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, fs);
        // Attribute slots take effect at linking, so they must be bound before it. flush() relies
        // on the numbers 0, 1 and 2.
        glBindAttribLocation(p.id, 0, "a_pos");
        glBindAttribLocation(p.id, 1, "a_uv");
        glBindAttribLocation(p.id, 2, "a_color");
        glLinkProgram(p.id);
        // The shaders are attached, so GL merely marks them here and frees them together with the
        // program. This holds whether or not the link worked.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(p.id);
            p.id = 0;
            error = "shader program does not link";
            return false;
        }
        if (!cacheFile.empty()) saveCachedProgram(cacheFile, cacheKey, p.id);
    }
    // Looked up for cached programs too. The plain program has no u_threshold; its location is
    // then -1, and useProgram() sets the value only for the mask program.
    p.scale = glGetUniformLocation(p.id, "u_scale");
    p.offset = glGetUniformLocation(p.id, "u_offset");
    p.threshold = glGetUniformLocation(p.id, "u_threshold");
    p.tex = glGetUniformLocation(p.id, "u_tex");
    return true;
}

void GlRenderer::useProgram(bool mask) {
    // The mask program is built the first time a mask with a threshold is drawn, so scenes without
    // one do not pay for it. A failure is remembered, and the plain program then stands in from
    // there on.
    if (mask && !mask_.id && !maskFailed_) {
        std::string error;
        if (!buildProgram(mask_, kMaskFragmentShader, maskCacheFile(programCache_), nullptr, error)) {
            maskFailed_ = true;
            engine::logOnce("mask-program", "display: the clipping shader does not build (" + error +
                                                "); masks are drawn without their alpha threshold");
        }
    }
    const ShaderProgram* p = mask && mask_.id ? &mask_ : &draw_;
    // Uniforms belong to a program, so the one being switched to may hold an old transform and is
    // given the current one. setTransform() writes only to the program in use and relies on this.
    if (p != current_) {
        current_ = p;
        glUseProgram(p->id);
        glUniform1i(p->tex, 0);
        glUniform2f(p->scale, transform_[0], transform_[1]);
        glUniform2f(p->offset, transform_[2], transform_[3]);
    }
    // Sent even without a switch, since two masks in a row can have different thresholds.
    if (p == &mask_) glUniform1f(p->threshold, threshold_);
}

void GlRenderer::setTransform(float sx, float sy, float ox, float oy) {
    transform_[0] = sx, transform_[1] = sy, transform_[2] = ox, transform_[3] = oy;
    // With no program chosen yet the values are just remembered; useProgram() sends them when it
    // binds one.
    if (!current_) return;
    glUniform2f(current_->scale, sx, sy);
    glUniform2f(current_->offset, ox, oy);
}

// Call once, with a context current, before anything is drawn. It builds the plain program, the
// shared index buffer and the white texture, then settles where frames are drawn. False means
// drawing is not possible, with the reason in `error`.
bool GlRenderer::init(std::string& error) {
    GLint maxTex = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
    if (maxTex <= 0) {
        error = "no GL context";
        return false;
    }
    // Pages of 1024 (4 MB each): a scene's small pictures fit in one or two, and a page half used wastes
    // little; pictures over half a page have textures of their own.
    pageSize_ = std::min(1024, static_cast<int>(maxTex));
    maxTexture_ = static_cast<int>(maxTex);
    if (!buildProgram(draw_, kFragmentShader, programCache_, &programFromCache_, error)) return false;

    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    std::vector<std::uint16_t> idx(kMaxQuads * 6);
    for (std::size_t q = 0; q < kMaxQuads; ++q) {
        // Corners 0, 1, 2, 3 lie in a Z, so a quad is the triangles 0-1-2 and 2-1-3. For the
        // second quad that gives 4, 5, 6, 6, 5, 7. The buffer is the same for all batches and is
        // filled just this once.
        auto b = static_cast<std::uint16_t>(q * 4);
        std::uint16_t six[6] = {b,
                                static_cast<std::uint16_t>(b + 1),
                                static_cast<std::uint16_t>(b + 2),
                                static_cast<std::uint16_t>(b + 2),
                                static_cast<std::uint16_t>(b + 1),
                                static_cast<std::uint16_t>(b + 3)};
        std::copy(six, six + 6, &idx[q * 6]);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(),
                 GL_STATIC_DRAW);

    const std::uint8_t white[4] = {255, 255, 255, 255};
    // Solid shapes and the clear borders of trimmed pictures draw with this single pixel, so they
    // use the same shader as pictures.
    white_ = makeTexture(1, 1, white);

    if (target_ == Target::Window) {
        // Clipping nodes need the window's stencil; without it, draw offscreen as usual.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &bits);
        // Only what changed is drawn: straight into the window when the driver says how old its back
        // buffer is, else into the device framebuffer, which keeps its pixels, and copied to the window.
        EGLDisplay dpy = eglGetCurrentDisplay();
        EGLSurface surf = eglGetCurrentSurface(EGL_DRAW);
        const char* ext = dpy != EGL_NO_DISPLAY ? eglQueryString(dpy, EGL_EXTENSIONS) : nullptr;
        // The extension may be queried only for a real display and surface, so both are checked
        // before its name is looked for.
        bool age = surf != EGL_NO_SURFACE && ext && std::strstr(ext, "EGL_EXT_buffer_age");
        // Direct drawing needs two things: a stencil bit for each nesting level, and a way to know
        // what the back buffer still holds. Lacking the second, the first frame still goes to the
        // window; lacking the stencil, the framebuffer is made at once.
        if (bits >= kMaxStencils && (age || windowKeeps_)) {
            eglDisplay_ = dpy;
            eglSurface_ = surf;
            return true;
        }
        engine::log(engine::LogLevel::Info,
                    bits < kMaxStencils
                        ? "display: the window has no stencil buffer; drawing through the device framebuffer"
                        : "display: the window's driver does not tell its buffer age; drawing through the "
                          "device framebuffer");
        if (bits >= kMaxStencils) {
            // The first frame is drawn whole straight into the window, so start-up does not wait for the
            // framebuffer; it is made once that frame is shown.
            framebufferAfterFirst_ = true;
            return true;
        }
        target_ = Target::DeviceFramebuffer;
    }
    return makeDeviceFramebuffer(error);
}

bool GlRenderer::makeDeviceFramebuffer(std::string& error) {
    // The device framebuffer: a colour texture and, for clipping, a stencil (nothing is depth-tested): a
    // stencil of its own where the driver takes one, else depth and stencil together.
    int w = static_cast<int>(device_.width), h = static_cast<int>(device_.height);
    fboColor_ = makeTexture(w, h, nullptr);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fboColor_, 0);
    // Clears errors left from earlier calls, so the check after glRenderbufferStorage() speaks of
    // that call alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenRenderbuffers(1, &fboStencil_);
    glBindRenderbuffer(GL_RENDERBUFFER, fboStencil_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
    if (glGetError() == GL_NO_ERROR) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fboStencil_);
        // A driver may accept the storage and still refuse the combination. The stencil is then
        // detached and dropped, and the zero id leads into the combined format below.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glDeleteRenderbuffers(1, &fboStencil_);
            fboStencil_ = 0;
        }
    } else {
        glDeleteRenderbuffers(1, &fboStencil_);
        fboStencil_ = 0;
    }
    if (!fboStencil_) {
        glGenRenderbuffers(1, &fboDepthStencil_);
        glBindRenderbuffer(GL_RENDERBUFFER, fboDepthStencil_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepthStencil_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, fboDepthStencil_);
    }
    textureBytes_ += static_cast<std::size_t>(w) * h * 4;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the device framebuffer (" + std::to_string(w) + "x" + std::to_string(h) + ") cannot be made";
        return false;
    }
    // New storage has undefined contents, so colour and stencil are cleared before a partial frame
    // can build on them.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

void GlRenderer::beginFrame() {
    // Must come before the clear: glClear() obeys the scissor and the write masks, which this
    // resets, but not the viewport, so the whole target is covered.
    setUpFrame(true);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);  // in a window, the bars too
}

void GlRenderer::beginPartialFrame() {
    // Everything a partial frame draws lies in its areas: the GL state is set at the first one, so a frame
    // with nothing changed makes no GL call at all.
    setUpFrame(false);
}

// Resets the bookkeeping of a frame and drops quads and clips left from before. A threshold of -1
// means no alpha test. With `now` false the GL state waits for beginArea(), which looks at
// glReady_.
void GlRenderer::setUpFrame(bool now) {
    ++frame_;
    drawCalls_ = 0;
    fill_ = 0;
    batch_.clear();
    scissors_.clear();
    stencils_.clear();
    stencilOverflow_ = 0;
    dropDraws_ = false;
    threshold_ = -1;
    hasBase_ = false;
    glReady_ = false;
    if (now) setGlState();
}

void GlRenderer::setGlState() {
    glReady_ = true;
    // An image being drawn by drawToImage() takes precedence over the frame's own target.
    glBindFramebuffer(GL_FRAMEBUFFER, imageFbo_ ? imageFbo_ : target_ == Target::Window ? 0 : fbo_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glViewport(area_.x, area_.y, area_.width, area_.height);
    glEnable(GL_BLEND);
    // Forgetting the program makes useProgram() bind it and send its uniforms again, even if it
    // was the last one used. The transform is therefore only stored by the next line and sent by
    // the one after.
    current_ = nullptr;
    // Maps the canvas to clip space with the origin at the bottom left: on a canvas 800 wide, x =
    // 0 gives -1, x = 400 gives 0 and x = 800 gives 1.
    setTransform(2.0f / canvas_.width, 2.0f / canvas_.height, -1, -1);
    useProgram(false);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    batchTex_ = 0;
}

// Returns the picture ready to draw, loading it if necessary, or null when it cannot be drawn. The
// cache goes by the texture's address, and the stored path tells whether that texture still means
// the same file. Loading can upload and so flush the batch, which is why callers ask for the
// picture before setState().
GlRenderer::Picture* GlRenderer::picture(const engine::Texture* t) {
    if (!t || !t->valid || t->fullPath.empty()) return nullptr;
    auto it = pictures_.find(t);
    if (it != pictures_.end()) {
        if (it->second->path == t->fullPath) return it->second->failed ? nullptr : it->second.get();
        // the file behind the name changed (e.g. an unpacked archive): load it afresh
        forget(*it->second);
        pictures_.erase(it);
    }
    auto p = std::make_unique<Picture>();
    p->path = t->fullPath;
    // Checked against the size the texture states, before any file is read. The padding is counted
    // in, although a picture this large would not go on a page.
    if (t->width + 2 * kPad > maxTexture_ || t->height + 2 * kPad > maxTexture_) {
        engine::logOnce("pixels:" + t->fullPath,
                        "picture \"" + t->name + "\" (" + t->fullPath + ") is " + std::to_string(t->width) +
                            " x " + std::to_string(t->height) +
                            " pixels, more than this display's textures hold (" +
                            std::to_string(maxTexture_) + " a side); it draws nothing");
        p->failed = true;
        pictures_[t] = std::move(p);
        return nullptr;
    }
    StoredPixels img;
    std::string err;
    bool decoded = false;
    if (auto f = prefetched_.find(t->fullPath); f != prefetched_.end()) {
        // Waits if the decode is still running, which is no slower than starting it again here.
        // The result can be taken once, so the entry is removed.
        Decoded d = f->second.get();
        prefetched_.erase(f);
        img = std::move(d.pixels);
        err = std::move(d.error);
        decoded = err.empty();
    } else {
        decoded = loadStored(PictureFile(*t), img, err);
    }
    if (!decoded) {
        engine::logOnce("pixels:" + t->fullPath, "picture \"" + t->name + "\" (" + t->fullPath +
                                                     ") will not decode (" + err + "); it draws nothing");
        p->failed = true;
        pictures_[t] = std::move(p);
        return nullptr;
    }
    upload(*p, img);
    Picture* raw = p.get();
    pictures_[t] = std::move(p);
    return raw;
}

// Loads a picture ahead of its first draw. True means that work was done, even if the decode
// failed, so a caller can spread loading over frames; false means there was nothing to load.
bool GlRenderer::warm(const engine::Texture* t) {
    if (!t || !t->valid || t->fullPath.empty()) return false;
    auto it = pictures_.find(t);
    if (it != pictures_.end() && it->second->path == t->fullPath) return false;
    picture(t);
    return true;
}

void GlRenderer::prefetch(const std::set<const engine::Texture*>& pictures) {
    for (const engine::Texture* t : pictures) {
        if (!t || !t->valid || t->fullPath.empty() || prefetched_.count(t->fullPath)) continue;
        auto known = pictures_.find(t);
        if (known != pictures_.end() && known->second->path == t->fullPath) continue;
        // The worker gets its own copy of the file's place and returns plain pixels, so it touches
        // neither the renderer nor GL, whose context belongs to the drawing thread. picture()
        // collects the result by path and does the upload.
        prefetched_[t->fullPath] = std::async(std::launch::async, [file = PictureFile(*t)] {
            Decoded d;
            // An empty error means success to picture(), so a failure without a text is given one.
            if (!loadStored(file, d.pixels, d.error) && d.error.empty()) d.error = "cannot decode";
            return d;
        });
    }
}

void GlRenderer::upload(Picture& p, const StoredPixels& stored) {
    // drawQuads() draws just the stored part of a trimmed picture
    p.trimmed = stored.trimmed;
    p.tu0 = stored.tu0;
    p.tv0 = stored.tv0;
    p.tu1 = stored.tu1;
    p.tv1 = stored.tv1;
    const Image& img = stored.image;
    // Quads waiting in the batch refer to a texture that growPage() may replace and delete, with
    // coordinates for its old height. They have to be drawn before that.
    flush();
    int w = img.width + 2 * kPad, h = img.height + 2 * kPad;
    int x = 0, y = 0;
    // Pictures as large as half a page (backgrounds) get a texture of their own: they rarely batch anyway,
    // and a page is not opened for them.
    bool small = w <= pageSize_ / 2 && h <= pageSize_ / 2;
    Page* page = nullptr;
    for (auto& pg : pages_)
        if (small && pg->packer.insert(w, h, x, y)) {
            page = pg.get();
            break;
        }
    if (!page && small) {
        auto pg = std::make_unique<Page>(pageSize_);
        // Cannot fail: the picture is at most half a page each way and the page is empty.
        pg->packer.insert(w, h, x, y);
        page = pg.get();
        pages_.push_back(std::move(pg));
    }
    if (!page) {
        p.ownTex = makeTexture(img.width, img.height, img.rgba.data());
        p.ownBytes = static_cast<std::size_t>(img.width) * img.height * 4;
        return;
    }
    // A new page has no rows, so its texture is made here too. The texture must be tall enough
    // before the pixels are written below.
    if (page->packer.rowsUsed() > page->rows) growPage(*page, page->packer.rowsUsed());
    Image pad = padded(img, kPad);
    glBindTexture(GL_TEXTURE_2D, page->tex);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pad.rgba.data());
    ++page->live;
    p.page = page;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    placeOnPage(p);
}

// Turns the room on the page into texture coordinates, leaving out the padding. A picture 100 wide
// at x = 0 takes 104 pixels, and on a page of 1024 runs from 2/1024 to 102/1024. The vertical
// values divide by the rows the texture has now, so they must be computed again when it grows.
void GlRenderer::placeOnPage(Picture& p) const {
    float s = static_cast<float>(pageSize_), rows = static_cast<float>(p.page->rows);
    p.u0 = static_cast<float>(p.x + kPad) / s;
    p.v0 = static_cast<float>(p.y + kPad) / rows;
    p.u1 = static_cast<float>(p.x + p.w - kPad) / s;
    p.v1 = static_cast<float>(p.y + p.h - kPad) / rows;
}

void GlRenderer::growPage(Page& page, int rows) {
    // Starts at 128 rows and doubles: a page with 128 rows that needs 300 goes to 256 and then
    // 512. Doubling keeps the number of copies small while pictures come in one by one.
    int grown = std::max(128, page.rows);
    while (grown < rows) grown *= 2;
    grown = std::min(grown, pageSize_);
    unsigned tex = makeTexture(pageSize_, grown, nullptr);
    if (page.tex) {
        // the rows it has so far, copied over through a framebuffer that reads the old texture
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, page.tex, 0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, pageSize_, page.rows);
        glBindFramebuffer(GL_FRAMEBUFFER, target_ == Target::Window ? 0 : fbo_);
        glDeleteFramebuffers(1, &fb);
        freeTexture(page.tex, static_cast<std::size_t>(pageSize_) * page.rows * 4);
    }
    page.tex = tex;
    page.rows = grown;
    // The same pixels are now a smaller fraction of a taller texture. The picture being uploaded
    // is not in the cache yet; upload() places it itself afterwards.
    for (auto& [t, p] : pictures_)
        if (p->page == &page) placeOnPage(*p);
    batchTex_ = 0;
}

// Gives back a picture's room on its page or its own texture. The page itself remains, even if now
// empty, for new pictures or for releaseUnused() to free.
void GlRenderer::forget(Picture& p) {
    if (p.page) {
        p.page->packer.remove(p.x, p.y, p.w);
        --p.page->live;
        p.page = nullptr;
    }
    freeTexture(p.ownTex, p.ownBytes);
}

// To be called before push(). A change of texture or blend ends the batch, since one draw call has
// one of each; quads with the same pair keep joining it.
void GlRenderer::setState(unsigned tex, engine::BlendFunc blend) {
    if (!batch_.empty() && (tex != batchTex_ || blend != batchBlend_)) flush();
    batchTex_ = tex;
    batchBlend_ = blend;
}

// Adds quads of four vertices to the batch under the state last set, splitting them where the
// batch is full. With room for 10 more, 25 quads are added as 10, then flushed, then 15.
void GlRenderer::push(const GlVertex* v, std::size_t quads) {
    while (quads > 0) {
        std::size_t room = kMaxQuads - batch_.size() / 4;
        if (room == 0) {
            flush();
            continue;
        }
        std::size_t n = std::min(room, quads);
        // Tells endStencil() that this level's bit may be set somewhere and has to be cleared.
        if (!stencils_.empty() && !stencils_.back().content) stencils_.back().drew = true;
        if (counting_) {
            const engine::Rect& c =
                !scissors_.empty() ? scissors_.back()
                : hasBase_         ? base_
                                   : engine::Rect(static_cast<float>(area_.x), static_cast<float>(area_.y),
                                                  static_cast<float>(area_.width), static_cast<float>(area_.height));
            engine::PixelRect clip{static_cast<int>(c.minX()), static_cast<int>(c.minY()),
                                   static_cast<int>(c.maxX()), static_cast<int>(c.maxY())};
            float sx = static_cast<float>(area_.width) / canvas_.width,
                  sy = static_cast<float>(area_.height) / canvas_.height;
            for (std::size_t q = 0; q < n; ++q) {
                const GlVertex* k = v + q * 4;
                engine::Vec2 poly[4];
                // Corners come in a Z, while the area needs them around the outline, hence 0, 1,
                // 3, 2.
                const int order[4] = {0, 1, 3, 2};
                for (int i = 0; i < 4; ++i)
                    poly[i] = {area_.x + k[order[i]].x * sx, area_.y + k[order[i]].y * sy};
                // Overlapping quads count again each time, so the sum measures pixels drawn rather
                // than pixels covered.
                fill_ += engine::clippedArea(poly, 4, clip);
            }
        }
        batch_.insert(batch_.end(), v, v + n * 4);
        v += n * 4;
        quads -= n;
    }
}

// Draws the batch with the texture and blend stored with it, but with the scissor, stencil and
// threshold in force at this moment. Code that changes one of those must therefore flush before
// the change, not after. An empty batch costs no GL call.
void GlRenderer::flush() {
    if (batch_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, batchTex_);
    glBlendFunc(batchBlend_.src, batchBlend_.dst);
    useProgram(threshold_ >= 0);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(GlVertex)), batch_.data(),
                 GL_STREAM_DRAW);
    // The offsets follow GlVertex: two floats of position, two of texture coordinates from byte 8,
    // four colour bytes from byte 16. They are read from the array buffer bound now, so vbo_ has
    // to be bound already. The colour bytes are scaled to 0..1.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex), reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex), reinterpret_cast<void*>(16));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch_.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++drawCalls_;
    batch_.clear();
}

void GlRenderer::drawQuads(const engine::Texture* texture, const engine::QuadVertex* vertices,
                           std::size_t count, engine::BlendFunc blend) {
    if (dropDraws_ || count == 0) return;
    Picture* p = picture(texture);
    if (!p) return;
    p->lastUsed = frame_;
    engine::BlendFunc b = forPremultiplied(blend);
    if (p->trimmed) {
        drawTrimmed(*p, vertices, count, b);
        return;
    }
    setState(p->texId(), b);
    float du = p->u1 - p->u0, dv = p->v1 - p->v0;
    // Converted in pieces on the stack: 64 vertices are 16 quads. The size must stay a multiple of
    // 4, so that a piece never ends inside a quad.
    GlVertex q[64];
    std::size_t done = 0;
    while (done < count * 4) {
        std::size_t n = std::min<std::size_t>(64, count * 4 - done);
        for (std::size_t i = 0; i < n; ++i) {
            const auto& s = vertices[done + i];
            // Callers' coordinates run 0..1 over the picture and are moved here to its place on
            // the page. Values outside 0..1 would reach into the padding and the neighbours, as
            // pages cannot repeat.
            q[i] = {s.pos.x,   s.pos.y,   p->u0 + s.uv.x * du, p->v0 + s.uv.y * dv,
                    s.color.r, s.color.g, s.color.b,           s.color.a};
        }
        push(q, n / 4);
        done += n;
    }
}

// A quad of a trimmed picture is cut down to the stored part. Quads are parallelograms whose corners 0-1 run
// along u and 0-2 along v (as sprites and particles make them), so the cut keeps that shape. Where a
// transparent fragment would still change something (a stencil mask without an alpha test, or a blend that
// darkens under clear pixels), the cut-away border is drawn as clear quads of the white texture.
void GlRenderer::drawTrimmed(const Picture& p, const engine::QuadVertex* vertices, std::size_t count,
                             engine::BlendFunc blend) {
    bool border = !clearIsNoOp(blend) || (!stencils_.empty() && !stencils_.back().content && threshold_ < 0);
    // Texture units for one unit of picture coordinates. The stored part fills u0..u1, yet covers
    // only tu0..tu1 of the picture, so the step is larger than for an untrimmed one.
    float du = (p.u1 - p.u0) / (p.tu1 - p.tu0), dv = (p.v1 - p.v0) / (p.tv1 - p.tv0);
    for (std::size_t k = 0; k < count; ++k) {
        const engine::QuadVertex* c = vertices + k * 4;
        // Corner 0 gives ua and vb, corner 1 gives ub, corner 2 gives va. Either pair may run
        // backwards, which is how a flipped sprite arrives.
        float ua = c[0].uv.x, ub = c[1].uv.x, vb = c[0].uv.y, va = c[2].uv.y;
        bool shaped = c[1].uv.y == vb && c[2].uv.x == ua && c[3].uv.x == ub && c[3].uv.y == va &&
                      c[1].color == c[0].color && c[2].color == c[0].color && c[3].color == c[0].color;
        // at() divides by both extents, so a quad that spans no width or height of the picture is
        // left out, without a message.
        if (!shaped || ua == ub || va == vb) {
            if (!shaped)
                engine::logOnce(
                    "trimmed-quad:" + p.path,
                    "picture " + p.path + " drawn with a quad that is not a parallelogram; skipped");
            continue;
        }
        engine::Vec2 o = c[0].pos, eu = c[1].pos - c[0].pos, ev = c[2].pos - c[0].pos;
        auto at = [&](float u, float v) {
            // Finds the position for a picture coordinate by its share along each edge. For a quad
            // over u 0..1, u = 0.25 lies a quarter of the way from corner 0 to corner 1; rotation
            // and skew follow from the edge vectors.
            float s = (u - ua) / (ub - ua), t = (v - vb) / (va - vb);
            return engine::Vec2{o.x + eu.x * s + ev.x * t, o.y + eu.y * s + ev.y * t};
        };
        const engine::Color4B col = c[0].color;
        // one part of the quad, [u0,u1] x [v0,v1] in picture coordinates, with its texture and colour
        auto part = [&](float u0, float u1, float v0, float v1, unsigned tex, bool clear) {
            // Strips without extent are common, for instance where the stored part reaches the
            // picture's edge, and are dropped here so the callers below need no tests.
            if (u0 == u1 || v0 == v1) return;
            float corners[4][2] = {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
            GlVertex q[4];
            for (int i = 0; i < 4; ++i) {
                float u = corners[i][0], v = corners[i][1];
                engine::Vec2 pos = at(u, v);
                float tu = clear ? 0.5f : p.u0 + (u - p.tu0) * du,
                      tv = clear ? 0.5f : p.v0 + (v - p.tv0) * dv;
                q[i] = {pos.x, pos.y, tu, tv, col.r, col.g, col.b, clear ? std::uint8_t{0} : col.a};
            }
            setState(tex, blend);
            push(q, 1);
        };
        // the corners' order (and so a flip) is kept: each end is only pulled inside the stored part
        float cu0 = std::clamp(ua, p.tu0, p.tu1), cu1 = std::clamp(ub, p.tu0, p.tu1);
        float cv1 = std::clamp(vb, p.tv0, p.tv1), cv0 = std::clamp(va, p.tv0, p.tv1);
        if (cu0 == cu1 || cv0 == cv1) {  // the quad shows only the cut-away border
            if (border) part(ua, ub, va, vb, white_, true);
            continue;
        }
        part(cu0, cu1, cv0, cv1, p.texId(), false);
        if (!border) continue;
        // the border: whole-height strips beside the kept part, and the pieces above and below it
        part(ua, cu0, va, vb, white_, true);
        part(cu1, ub, va, vb, white_, true);
        part(cu0, cu1, va, cv0, white_, true);
        part(cu0, cu1, cv1, vb, white_, true);
    }
}

GlRenderer::TextEntry* GlRenderer::textEntry(const engine::TextCommand& t, bool make) {
    // Opacity goes through the vertex colour, so a fade re-uses the same rasterised text.
    std::string key = t.text + '\x1f' + t.fontPath + '\x1f' + std::to_string(t.fontSize) + '\x1f' +
                      std::to_string(t.bold) + std::to_string(static_cast<int>(t.align)) + '\x1f' +
                      std::to_string(t.maxLineWidth) + '\x1f' + std::to_string(t.color.r) + ',' +
                      std::to_string(t.color.g) + ',' + std::to_string(t.color.b) + '\x1f' +
                      std::to_string(t.outlineColor.r) + ',' + std::to_string(t.outlineColor.g) + ',' +
                      std::to_string(t.outlineColor.b) + ',' + std::to_string(t.outlineColor.a) + ',' +
                      std::to_string(t.outlineWidth);
    // An entry is made even when rasterising fails, so that the same text is not tried again for
    // each frame; it goes when it has been unused long enough. With `make` false a missing text is
    // left missing and only a known one is marked as used.
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (!make) return nullptr;
        auto e = std::make_unique<TextEntry>();
        Image img;
        if (text_.render(t, img)) {
            flush();
            e->tex = makeTexture(img.width, img.height, img.rgba.data());
            e->width = img.width;
            e->height = img.height;
        }
        it = texts_.emplace(key, std::move(e)).first;
    }
    it->second->lastUsed = frame_;
    return it->second.get();
}

// Gives the corners of the text's image in canvas coordinates, in the order of a quad: bottom
// left, bottom right, top left, top right. A centred image 120 wide in a box 200 wide starts at
// 40. An image taller than its box keeps its top at the box's top and hangs out below: height 40
// in 30 gives y = -10.
void GlRenderer::textPlace(const engine::TextCommand& t, const TextEntry& e, engine::Vec2 p[4]) const {
    float iw = static_cast<float>(e.width), ih = static_cast<float>(e.height);
    float cw = t.contentSize.width, ch = t.contentSize.height;
    float x = t.align == engine::TextAlign::Left     ? 0
              : t.align == engine::TextAlign::Center ? (cw - iw) / 2
                                                     : cw - iw;
    float y = ch - ih;  // top of the box
    const auto& m = t.world;
    p[0] = m.apply({x, y});
    p[1] = m.apply({x + iw, y});
    p[2] = m.apply({x, y + ih});
    p[3] = m.apply({x + iw, y + ih});
}

// The upright rectangle around the four transformed corners, so a rotated text gets a larger one.
// The size is known only after rasterising, hence this makes the texture if it is missing. A text
// that draws nothing gives an empty rectangle.
engine::Rect GlRenderer::textBounds(const engine::TextCommand& t) {
    if (t.text.empty() || t.color.a == 0) return {};
    TextEntry* e = textEntry(t, true);
    if (!e || !e->tex) return {};
    engine::Vec2 p[4];
    textPlace(t, *e, p);
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const auto& q : p)
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

void GlRenderer::textShown(const engine::TextCommand& t) {
    // Keeps the texture of a text that is on screen but lies outside the redrawn areas; otherwise
    // it would age out and have to be rasterised again.
    if (!t.text.empty()) textEntry(t, false);
}

void GlRenderer::pictureShown(const engine::Texture* t) {
    // loaded now if need be, so pictures take the same places on the pages whatever is drawn again
    if (Picture* p = picture(t)) p->lastUsed = frame_ + 1;  // the frame being recorded is drawn next
}

void GlRenderer::drawText(const engine::TextCommand& t) {
    if (dropDraws_ || t.text.empty() || t.color.a == 0) return;
    TextEntry* e = textEntry(t, true);
    if (!e || !e->tex) return;
    engine::Vec2 p[4];
    textPlace(t, *e, p);
    std::uint8_t a = t.color.a, k = t.shade;
    // The image's first row is its top, so the lower corners take v = 1. The font colour is
    // already in the pixels; the vertex colour adds shade and opacity alone.
    GlVertex q[4] = {{p[0].x, p[0].y, 0, 1, k, k, k, a},
                     {p[1].x, p[1].y, 1, 1, k, k, k, a},
                     {p[2].x, p[2].y, 0, 0, k, k, k, a},
                     {p[3].x, p[3].y, 1, 0, k, k, k, a}};
    setState(e->tex, engine::BlendFunc::premultiplied());
    push(q, 1);
}

void GlRenderer::drawSolid(const engine::Vec2 c[4], engine::Color4B color) {
    if (dropDraws_ || color.a == 0) return;
    GlVertex q[4];
    for (int i = 0; i < 4; ++i) q[i] = {c[i].x, c[i].y, 0.5f, 0.5f, color.r, color.g, color.b, color.a};
    setState(white_, engine::BlendFunc::premultiplied());
    push(q, 1);
}

void GlRenderer::pushScissor(const engine::Rect& r) {
    flush();
    float sx = static_cast<float>(area_.width) / canvas_.width,
          sy = static_cast<float>(area_.height) / canvas_.height;
    auto ox = static_cast<float>(area_.x), oy = static_cast<float>(area_.y);
    // Rounds outward, so a pixel that is partly inside stays visible. At 1.5 pixels a unit, a span
    // from 1 to 3 is 1.5 to 4.5 and becomes 1 to 5.
    float x0 = ox + std::floor(r.minX() * sx), y0 = oy + std::floor(r.minY() * sy);
    float x1 = ox + std::ceil(r.maxX() * sx), y1 = oy + std::ceil(r.maxY() * sy);
    // Nested clips can only shrink: the new one is cut to the innermost open one, or to the area
    // of a partial frame. The stack therefore holds finished rectangles in framebuffer pixels, and
    // popScissor() can use them unchanged.
    if (!scissors_.empty() || hasBase_) {
        const auto& t = scissors_.empty() ? base_ : scissors_.back();
        x0 = std::max(x0, t.minX());
        y0 = std::max(y0, t.minY());
        x1 = std::min(x1, t.maxX());
        y1 = std::min(y1, t.maxY());
    }
    // Clips that do not meet would give a negative size, which glScissor() rejects, leaving the
    // old rectangle in force. A size of zero hides everything, as intended.
    engine::Rect d(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    scissors_.push_back(d);
    glEnable(GL_SCISSOR_TEST);
    setScissor(d);
}

void GlRenderer::setScissor(const engine::Rect& d) const {
    glScissor(static_cast<int>(d.minX()), static_cast<int>(d.minY()), static_cast<int>(d.size.width),
              static_cast<int>(d.size.height));
}

void GlRenderer::popScissor() {
    flush();
    if (scissors_.empty()) return;
    scissors_.pop_back();
    if (!scissors_.empty())
        setScissor(scissors_.back());
    else if (hasBase_)
        setScissor(base_);
    else
        glDisable(GL_SCISSOR_TEST);
}

// Starts one redrawn area, given in pixels from the corner of the drawing area. It becomes the
// base that later clips are cut to and return to, until endArea().
void GlRenderer::beginArea(const engine::PixelRect& r, bool clear) {
    if (!glReady_) setGlState();
    flush();
    scissors_.clear();
    hasBase_ = true;
    base_ = engine::Rect(static_cast<float>(area_.x + r.x0), static_cast<float>(area_.y + r.y0),
                         static_cast<float>(r.x1 - r.x0), static_cast<float>(r.y1 - r.y0));
    glEnable(GL_SCISSOR_TEST);
    setScissor(base_);
    if (!clear) return;
    // glClear() obeys the write masks, and a mask level drawn earlier may have turned colour off,
    // so they are opened first. The scissor set above keeps the clear inside the area.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlRenderer::endArea() {
    flush();
    hasBase_ = false;
    scissors_.clear();
    glDisable(GL_SCISSOR_TEST);
}

// Each nesting level owns one stencil bit: a mask sets its bit, content passes where every level's bit is
// set (or clear, for an inverted level).
void GlRenderer::applyStencilState() {
    if (stencils_.empty()) {
        glDisable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        threshold_ = -1;
        return;
    }
    glEnable(GL_STENCIL_TEST);
    const auto& top = stencils_.back();
    int k = static_cast<int>(stencils_.size()) - 1;
    if (!top.content) {
        // While a mask is drawn just its own bit can change, so outer levels keep theirs. At the
        // second level that is bit 0x02: the reference 0xFF is written through this write mask.
        glStencilMask(1u << k);
        glStencilFunc(GL_ALWAYS, 0xFF, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // A threshold of 1 or more turns the alpha test off, and the whole quad then counts as
        // mask. Below 1 flush() picks the mask program; negative values become 0, since below zero
        // would mean no test.
        threshold_ = top.threshold < 1 ? std::max(0.0f, top.threshold) : -1;
        return;
    }
    unsigned ref = 0, mask = 0;
    // The test covers the bits of all open levels at once. With two levels and the inner one
    // inverted, mask is 3 and ref is 1: the first bit must be set and the second clear.
    for (std::size_t j = 0; j < stencils_.size(); ++j) {
        mask |= 1u << j;
        if (!stencils_[j].inverted) ref |= 1u << j;
    }
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, static_cast<int>(ref), mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    threshold_ = -1;
}

// Opens a clipping level; what is drawn until beginStencilContent() forms its mask, and what
// follows until endStencil() is clipped by it. The three calls must come in this order for each
// level.
void GlRenderer::beginStencil(float alphaThreshold, bool inverted) {
    flush();
    if (stencilOverflow_ > 0 || static_cast<int>(stencils_.size()) >= kMaxStencils) {
        engine::logOnce("stencil-depth", "clipping nested deeper than 8 levels; the deeper ones do not clip");
        // A level beyond the limit is only counted, so that its endStencil() does not close a real
        // one. Its mask shapes are dropped, as they would otherwise appear as ordinary pictures.
        ++stencilOverflow_;
        dropDraws_ = true;
        return;
    }
    stencils_.push_back({alphaThreshold, inverted, false});
    applyStencilState();
}

void GlRenderer::beginStencilContent() {
    flush();
    if (stencilOverflow_ > 0) {
        dropDraws_ = false;
        return;
    }
    if (stencils_.empty()) return;
    stencils_.back().content = true;
    applyStencilState();
}

void GlRenderer::endStencil() {
    flush();
    if (stencilOverflow_ > 0) {
        --stencilOverflow_;
        dropDraws_ = false;
        return;
    }
    if (stencils_.empty()) return;
    int k = static_cast<int>(stencils_.size()) - 1;
    if (stencils_.back().drew) {
        // the mask was drawn only inside a partial frame's area
        glStencilMask(1u << k);
        // The clear must reach wherever the mask was drawn, and an open clip could be narrower
        // than that, so it is lifted to the area or the whole target and put back afterwards. Only
        // this level's bit is cleared, leaving it zero for the next mask at this depth.
        if (hasBase_) {
            setScissor(base_);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        if (!scissors_.empty()) {
            glEnable(GL_SCISSOR_TEST);
            setScissor(scissors_.back());
        }
    }
    stencils_.pop_back();
    applyStencilState();
}

void GlRenderer::endFrame() {
    flush();
    // Clips left open would carry over into what GL does next, so they are closed here and
    // reported once.
    if (!stencils_.empty() || !scissors_.empty()) {
        engine::logOnce("clip-balance", "a frame ended with clipping still open");
        scissors_.clear();
        stencils_.clear();
        glDisable(GL_SCISSOR_TEST);
        applyStencilState();
    }
    hasBase_ = false;
    unpresented_ = true;
    if (target_ == Target::DeviceFramebuffer) ++framebufferFrames_;
    windowHolds_ = target_ == Target::Window;
    // In screens: a full background plus shapes over half the screen gives 1.5. The area counts as
    // at least one pixel, so a window shrunk to nothing does not divide by zero.
    lastFill_ = fill_ / std::max(1.0, static_cast<double>(area_.width) * area_.height);
    lastDrawCalls_ = drawCalls_;
    // Hand the frame to the driver now: a frame that is never swapped (scripts offscreen) otherwise stays
    // queued in Mesa with every vertex buffer it used, and the queue grows frame after frame until a
    // texture upload has to wait for all of it to be drawn.
    if (glReady_) glFlush();
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second->lastUsed > kTextKeepFrames) {
            freeTexture(it->second->tex,
                        static_cast<std::size_t>(it->second->width) * it->second->height * 4);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::setWindowArea(int, int dh, const Letterbox& box) {
    if (target_ != Target::Window) return;
    windowHeight_ = dh;
    int w = static_cast<int>(std::lround(box.width)), h = static_cast<int>(std::lround(box.height));
    int x = static_cast<int>(std::lround(box.x));
    // The letterbox is measured from the top and GL from the bottom. In a window 1080 high, a box
    // at 100 with height 900 starts at 1080 - 100 - 900 = 80.
    area_ = {x, dh - static_cast<int>(std::lround(box.y)) - h, std::max(0, w), std::max(0, h)};
}

// Changes from the window to the framebuffer once the first frame is out. The drawing area becomes
// the device's size again, without the window's bars. No frame has been drawn into it yet, so
// surface() reports an age of 0 and the next one is drawn whole. If it cannot be made, drawing
// stays in the window.
void GlRenderer::useDeviceFramebuffer() {
    framebufferAfterFirst_ = false;
    std::string error;
    if (!makeDeviceFramebuffer(error)) {
        engine::log(engine::LogLevel::Warning, "display: " + error + "; every frame is drawn whole");
        return;
    }
    target_ = Target::DeviceFramebuffer;
    area_ = {0, 0, static_cast<int>(device_.width), static_cast<int>(device_.height)};
}

void GlRenderer::present(int dw, int dh, const Letterbox& box) {
    flush();
    unpresented_ = false;
    if (target_ == Target::Window) {  // already drawn there
        if (framebufferAfterFirst_) useDeviceFramebuffer();
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (box.width < 1 || box.height < 1) return;
    int x = static_cast<int>(std::lround(box.x)), w = static_cast<int>(std::lround(box.width));
    int h = static_cast<int>(std::lround(box.height));
    int y = dh - static_cast<int>(std::lround(box.y)) - h;
    glViewport(x, y, w, h);
    // The quad below is given in clip coordinates, so the transform is the identity. setGlState()
    // brings the canvas transform back before anything else is drawn in a new frame.
    setTransform(1, 1, 0, 0);
    // Bound and enabled again here, because a partial frame in which nothing changed set no GL
    // state at all.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // the framebuffer's first row is its bottom
    GlVertex q[4] = {{-1, -1, 0, 0, 255, 255, 255, 255},
                     {1, -1, 1, 0, 255, 255, 255, 255},
                     {-1, 1, 0, 1, 255, 255, 255, 255},
                     {1, 1, 1, 1, 255, 255, 255, 255}};
    float saved = threshold_;
    threshold_ = -1;
    // Replaces what is in the window instead of blending with it. The copy is left out of the fill
    // and the draw calls, so the figures describe the scene alone.
    setState(fboColor_, {GL_ONE, GL_ZERO});
    counting_ = false;
    push(q, 1);
    counting_ = true;
    int calls = drawCalls_;
    flush();
    drawCalls_ = calls;
    threshold_ = saved;
}

void GlRenderer::finish() {
    glFinish();
}

bool GlRenderer::readPixels(std::vector<std::uint8_t>& rgba) const {
    int w = area_.width, h = area_.height;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target_ == Target::Window ? 0 : fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area_.x, area_.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    std::size_t row = static_cast<std::size_t>(w) * 4;
    // GL gives the bottom row first, while pictures start at the top, so rows are copied in
    // reverse order.
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[y * row], &raw[(h - 1 - y) * row], row);
    // Blending leaves alpha values in the target that mean nothing for a finished picture, so it
    // is made opaque.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

// Draws through the caller's function into a temporary framebuffer and reads the pixels back, top
// row first and opaque. It borrows the frame's own machinery by swapping the target, area and
// canvas, and puts them back whether or not the reading worked. False comes with a reason in
// `error`.
bool GlRenderer::drawToImage(int width, int height, engine::Size canvas,
                             const std::function<void(engine::Renderer&)>& draw, engine::PixelImage& out,
                             std::string& error) {
    if (width <= 0 || height <= 0 || width > maxTexture_ || height > maxTexture_) {
        error = "an image of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be drawn";
        return false;
    }
    // Waiting quads belong to the target bound now, and beginFrame() would throw them away.
    flush();
    unsigned color = makeTexture(width, height, nullptr);
    GLuint stencil = 0, fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // For clipping: a stencil of its own where the driver takes one, else depth and stencil together (as
    // the device framebuffer).
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenRenderbuffers(1, &stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
    bool ok = glGetError() == GL_NO_ERROR;
    if (ok) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!ok) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    if (!ok) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (ok) {
        // The frame's own figures and place stay as they are: the image is not a frame.
        const Area savedArea = area_;
        const engine::Size savedCanvas = canvas_;
        const double savedFill = fill_;
        const int savedCalls = drawCalls_;
        const bool savedBase = hasBase_, savedReady = glReady_;
        const engine::Rect savedBaseRect = base_;
        // Target, area and canvas must be set before beginFrame(), which binds, sizes and scales
        // from them.
        imageFbo_ = fbo;
        area_ = {0, 0, width, height};
        canvas_ = canvas;
        counting_ = false;
        beginFrame();
        draw(*this);
        flush();
        // A drawing function that left clips open must not pass them on to the frame.
        if (!stencils_.empty() || !scissors_.empty()) {
            scissors_.clear();
            stencils_.clear();
            glDisable(GL_SCISSOR_TEST);
            applyStencilState();
        }
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        ok = glGetError() == GL_NO_ERROR;
        if (ok) {
            out.width = width;
            out.height = height;
            out.rgba.resize(raw.size());
            const std::size_t row = static_cast<std::size_t>(width) * 4;
            for (int y = 0; y < height; ++y)
                std::memcpy(&out.rgba[y * row], &raw[(height - 1 - y) * row], row);
            for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
        } else {
            error = "the image's pixels cannot be read back";
        }
        imageFbo_ = 0;
        counting_ = true;
        area_ = savedArea;
        canvas_ = savedCanvas;
        fill_ = savedFill;
        drawCalls_ = savedCalls;
        hasBase_ = savedBase;
        glReady_ = savedReady;
        base_ = savedBaseRect;
    } else {
        error = "a framebuffer of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be made";
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_ == Target::Window ? 0 : fbo_);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &stencil);
    freeTexture(color, static_cast<std::size_t>(width) * height * 4);
    // beginFrame() counted a frame; the pictures it drew count as drawn in it, which is all that means.
    return ok;
}

// Gathers the pictures a tree could draw: those of sprites, of particle systems by file name, and
// of clipping masks, which are walked by themselves. Visibility is not looked at, so a picture of
// a hidden node counts as needed too.
void GlRenderer::collectPictures(const engine::Node* n, std::set<const engine::Texture*>& out) {
    if (!n) return;
    if (auto* s = dynamic_cast<const engine::Sprite*>(n))
        if (s->getTexture()) out.insert(s->getTexture());
    if (auto* p = dynamic_cast<const engine::ParticleSystem*>(n))
        if (!p->definition().textureFileName.empty())
            out.insert(engine::Resources::instance().texture(p->definition().textureFileName));
    if (auto* c = dynamic_cast<const engine::ClippingNode*>(n)) collectPictures(c->getStencil(), out);
    for (const engine::Node* c : n->getChildren()) collectPictures(c, out);
}

void GlRenderer::sceneShown(const engine::Scene& scene) {
    std::set<const engine::Texture*> keep;
    collectPictures(&scene, keep);
    releaseUnused(keep, frame_ + 1);  // nothing is kept for having been drawn: the last frame was the other's
}

// Frees pictures that are neither recent nor wanted. Used since `sinceFrame`, a picture stays in
// any case. One in `keep` stays if it is on a page, where freeing it would save no memory by
// itself; with a texture of its own it must also have been used since `heldSinceFrame`.
void GlRenderer::releaseUnused(const std::set<const engine::Texture*>& keep, std::uint64_t sinceFrame,
                               std::uint64_t heldSinceFrame) {
    flush();
    // pictures decoded ahead for a scene that has gone without drawing them
    std::set<std::string> keepFiles;
    for (const engine::Texture* t : keep)
        if (t) keepFiles.insert(t->fullPath);
    // Dropping a decode that is still running waits for it to end, as futures from std::async do.
    for (auto it = prefetched_.begin(); it != prefetched_.end();)
        it = keepFiles.count(it->first) ? std::next(it) : prefetched_.erase(it);
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        Picture& p = *it->second;
        bool held = keep.count(it->first) && (p.page || p.lastUsed >= heldSinceFrame);
        if (p.lastUsed >= sinceFrame || held) {
            ++it;
            continue;
        }
        forget(p);
        it = pictures_.erase(it);
    }
    // Comes after the pictures, whose release brings the counts down. Pages are freed whole or not
    // at all; a single remaining picture keeps one alive.
    for (auto it = pages_.begin(); it != pages_.end();) {
        if ((*it)->live <= 0) {
            freeTexture((*it)->tex, static_cast<std::size_t>(pageSize_) * (*it)->rows * 4);
            it = pages_.erase(it);
        } else {
            ++it;
        }
    }
    batchTex_ = 0;
}

// Tells the caller the size to draw at and how many frames old the target's contents are; 0 means
// unknown, so the frame must be drawn whole.
engine::DrawSurface GlRenderer::surface() {
    engine::DrawSurface s;
    s.width = area_.width;
    s.height = area_.height;
    // Mixes position, window height and target into one number, so that moving the picture within
    // the window shows as a change even if its size stays the same.
    s.layout = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(area_.x)) << 32) ^
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(area_.y)) << 16) ^
               static_cast<std::uint32_t>(windowHeight_) ^ (target_ == Target::Window ? 1ULL << 63 : 0);
    if (target_ == Target::DeviceFramebuffer) {
        s.age = framebufferFrames_ > 0 ? 1 : 0;  // it holds the last frame drawn into it
    } else if (framebufferAfterFirst_) {
        s.age = 0;  // the window's back buffer without buffer age: drawn whole
    } else if (unpresented_) {
        s.age = 1;  // drawn and not shown yet: the back buffer still holds it
    } else if (windowKeeps_) {
        s.age = windowHolds_ ? 1 : 0;
    } else if (eglDisplay_) {
        EGLint age = 0;
        if (!eglQuerySurface(static_cast<EGLDisplay>(eglDisplay_), static_cast<EGLSurface>(eglSurface_),
                             0x313D /* EGL_BUFFER_AGE_EXT */, &age))
            age = 0;
        // The driver's own answer, asked afresh because it changes with each swap of buffers. A
        // failed query counts as 0.
        s.age = age;
    }
    return s;
}

// Adds the last finished frame to the running totals, so it belongs after endFrame(), which sets
// lastFill_. The sums are divided by nobody here; `frames` is there for an average.
void GlRenderer::frameMeasured(const engine::FrameMeasure& m) {
    ++measured_.frames;
    measured_.damaged += m.damagedScreens();
    measured_.filled += lastFill_;
    measured_.filledMost = std::max(measured_.filledMost, lastFill_);
}

GlRenderer::Stats GlRenderer::stats() const {
    Stats s;
    s.frames = measured_.frames;
    s.damaged = measured_.damaged;
    s.filled = measured_.filled;
    s.filledMost = measured_.filledMost;
    s.drawCalls = lastDrawCalls_;
    s.textureBytes = textureBytes_;
    s.pages = static_cast<int>(pages_.size());
    s.pictures = static_cast<int>(pictures_.size());
    s.texts = static_cast<int>(texts_.size());
    return s;
}

}  // namespace platform
