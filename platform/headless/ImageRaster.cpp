/*
 * Draws engine commands into a float pixel buffer on the processor and reads it out as an opaque
 * 8-bit image. drawToImage() checks the sizes, builds a Raster for that one image, lets the
 * caller's function issue its commands, then copies the pixels out. Textured quads and solids both
 * end in quad(), which turns canvas positions into pixels, applies the innermost scissor, samples
 * the picture and blends. The pixels, the scissor stack, the mask count and the decoded pictures
 * belong to the Raster, so none of them carries over to the next image.
 */
#include "platform/headless/ImageRaster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace platform {

namespace {

// A decoded picture, premultiplied RGBA, top row first (empty when it could not be read).
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

bool decodePng(const std::string& path, Decoded& out) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // Set before PNG_IMAGE_SIZE, which works out the byte count from it; libpng then converts
    // whatever the file holds to four bytes a pixel.
    img.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        // picture() takes an empty buffer as the sign of a failed decode, so a half-read one must
        // not stay.
        out = {};
        return false;
    }
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        const unsigned a = out.rgba[i + 3];
        // Adding 127 rounds to the nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100. Premultiplied texels let sample() average neighbours without the colour of
        // transparent ones bleeding in.
        for (int c = 0; c < 3; ++c) out.rgba[i + c] = static_cast<std::uint8_t>((out.rgba[i + c] * a + 127) / 255);
    }
    return true;
}

struct Px {
    float r = 0, g = 0, b = 0, a = 0;  // premultiplied, 0..1
};

// The GL blend factors the engine uses.
float factor(std::uint32_t f, const Px& src) {
    switch (f) {
        case 0: return 0;                 // ZERO
        case 1: return 1;                 // ONE
        case 0x302: return src.a;         // SRC_ALPHA
        case 0x303: return 1 - src.a;     // ONE_MINUS_SRC_ALPHA
        default: return 1;
    }
}

// Draws the commands it is given into a pixel buffer; y up in the canvas, top row first in the buffer.
class Raster : public engine::Renderer {
  public:
    // The scales are pixels per canvas unit, one for each axis: a canvas 768 wide drawn 384 pixels
    // wide gives sx_ = 0.5. The canvas sides must not be zero, which drawToImage() checks first.
    Raster(int w, int h, engine::Size canvas)
        : w_(w), h_(h), sx_(w / canvas.width), sy_(h / canvas.height), px_(static_cast<std::size_t>(w) * h) {
        for (Px& p : px_) p.a = 1;  // opaque black
    }
    void beginFrame() override {}
    void endFrame() override {}
    void drawQuads(const engine::Texture* t, const engine::QuadVertex* v, std::size_t count,
                   engine::BlendFunc blend) override {
        // What is drawn between beginStencil() and beginStencilContent() is the mask's shape,
        // which must not show up as picture.
        if (masking_ > 0) return;
        const Decoded* pic = picture(t);
        if (!pic) return;
        for (std::size_t q = 0; q < count; ++q) quad(v + q * 4, pic, blend);
    }
    void drawText(const engine::TextCommand&) override {}
    void drawSolid(const engine::Vec2 c[4], engine::Color4B color) override {
        if (masking_ > 0) return;
        engine::QuadVertex v[4];
        // The uv is not read when there is no picture. quad() multiplies the colour by its alpha,
        // hence the premultiplied blend.
        for (int i = 0; i < 4; ++i) v[i] = {c[i], {0.5f, 0.5f}, color};
        quad(v, nullptr, engine::BlendFunc::premultiplied());
    }
    void pushScissor(const engine::Rect& r) override {
        // Rounded outwards, so a partly covered pixel counts as inside: 10.3 to 20.2 becomes 10 up
        // to, but not including, 21.
        Clip c{static_cast<int>(std::floor(r.minX() * sx_)), static_cast<int>(std::floor(r.minY() * sy_)),
               static_cast<int>(std::ceil(r.maxX() * sx_)), static_cast<int>(std::ceil(r.maxY() * sy_))};
        if (!clips_.empty()) {
            const Clip& o = clips_.back();
            // Stored already cut to the enclosing scissor, so quad() needs only the top of the
            // stack. Two that do not meet, such as 0 to 100 and 150 to 200, give 150 to 100, a
            // range whose loop never runs.
            c = {std::max(c.x0, o.x0), std::max(c.y0, o.y0), std::min(c.x1, o.x1), std::min(c.y1, o.y1)};
        }
        clips_.push_back(c);
    }
    void popScissor() override {
        if (!clips_.empty()) clips_.pop_back();
    }
    void beginStencil(float, bool) override { ++masking_; }
    // Lowered here and not in endStencil(), so the content is drawn; with nested masks, drawing
    // resumes once the count is back to zero.
    void beginStencilContent() override { masking_ = std::max(0, masking_ - 1); }
    void endStencil() override {}

    void read(engine::PixelImage& out) const {
        out.width = w_;
        out.height = h_;
        out.rgba.resize(px_.size() * 4);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Px& p = px_[static_cast<std::size_t>(y) * w_ + x];
                // Turns the rows over: buffer row 0, the bottom, becomes the image's last row.
                std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(h_ - 1 - y) * w_ + x) * 4];
                // Blending can add up to more than 1, which would wrap round in a byte without the
                // clamp.
                o[0] = static_cast<std::uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255));
                o[1] = static_cast<std::uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255));
                o[2] = static_cast<std::uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255));
                o[3] = 255;
            }
    }

  private:
    struct Clip {
        int x0, y0, x1, y1;
    };

    // Null means the quad is skipped. The pointer goes into the map, whose entries do not move
    // when others are added.
    const Decoded* picture(const engine::Texture* t) {
        if (!t || !t->valid || t->fullPath.empty()) return nullptr;
        auto it = pictures_.find(t->fullPath);
        if (it == pictures_.end()) {
            Decoded d;
            if (!decodePng(t->fullPath, d))
                engine::logOnce("image:" + t->fullPath, "picture " + t->name + " cannot be decoded");
            // A failed decode is stored too, as an empty entry, so the file is not tried again for
            // this image.
            it = pictures_.emplace(t->fullPath, std::move(d)).first;
        }
        return it->second.rgba.empty() ? nullptr : &it->second;
    }

    // Texel centres lie at half positions, hence the 0.5: with a width of 4, u = 0.5 gives fx =
    // 1.5, an equal mix of texels 1 and 2. The clamps repeat the edge texel outside the picture.
    static Px sample(const Decoded& d, float u, float v) {
        const float fx = std::clamp(u * d.width - 0.5f, 0.0f, d.width - 1.0f);
        const float fy = std::clamp(v * d.height - 0.5f, 0.0f, d.height - 1.0f);
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const int x1 = std::min(x0 + 1, d.width - 1), y1 = std::min(y0 + 1, d.height - 1);
        const float ax = fx - x0, ay = fy - y0;
        auto at = [&](int x, int y, int c) {
            return d.rgba[(static_cast<std::size_t>(y) * d.width + x) * 4 + c] / 255.0f;
        };
        Px p;
        float* out[4] = {&p.r, &p.g, &p.b, &p.a};
        for (int c = 0; c < 4; ++c)
            *out[c] = (at(x0, y0, c) * (1 - ax) + at(x1, y0, c) * ax) * (1 - ay) +
                      (at(x0, y1, c) * (1 - ax) + at(x1, y1, c) * ax) * ay;
        return p;
    }

    // One quad (bottom-left, bottom-right, top-left, top-right), a parallelogram, drawn at pixel centres.
    void quad(const engine::QuadVertex* v, const Decoded* pic, engine::BlendFunc blend) {
        const engine::Vec2 o{v[0].pos.x * sx_, v[0].pos.y * sy_};
        const engine::Vec2 e1{(v[1].pos.x - v[0].pos.x) * sx_, (v[1].pos.y - v[0].pos.y) * sy_};
        const engine::Vec2 e2{(v[2].pos.x - v[0].pos.x) * sx_, (v[2].pos.y - v[0].pos.y) * sy_};
        // The signed area in pixels. A mirrored quad has a negative one and still works, since s
        // and t are divided by it; one with almost no area is dropped before that division.
        const float det = e1.x * e2.y - e1.y * e2.x;
        if (std::fabs(det) < 1e-6f) return;
        float minX = o.x, maxX = o.x, minY = o.y, maxY = o.y;
        for (engine::Vec2 p : {engine::Vec2{o.x + e1.x, o.y + e1.y}, engine::Vec2{o.x + e2.x, o.y + e2.y},
                               engine::Vec2{o.x + e1.x + e2.x, o.y + e1.y + e2.y}}) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        Clip c{0, 0, w_, h_};
        if (!clips_.empty()) c = clips_.back();
        const int x0 = std::max(c.x0, static_cast<int>(std::floor(minX))),
                  x1 = std::min(c.x1, static_cast<int>(std::ceil(maxX)));
        const int y0 = std::max(c.y0, static_cast<int>(std::floor(minY))),
                  y1 = std::min(c.y1, static_cast<int>(std::ceil(maxY)));
        // The first corner's colour tints the whole quad; the other three are not read.
        const engine::Color4B k = v[0].color;
        const float ka = k.a / 255.0f;
        const float kr = k.r / 255.0f * ka, kg = k.g / 255.0f * ka, kb = k.b / 255.0f * ka;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float px = x + 0.5f - o.x, py = y + 0.5f - o.y;
                // Solves p = s * e1 + t * e2 for the pixel centre. With e1 = (10, 0), e2 = (0, 20)
                // and p = (5, 5), det is 200, s = 100 / 200 = 0.5 and t = 50 / 200 = 0.25.
                const float s = (px * e2.y - py * e2.x) / det, t = (e1.x * py - e1.y * px) / det;
                // The far edges are left out, so a pixel centre on the edge shared by two
                // adjoining quads is not blended twice.
                if (s < 0 || s >= 1 || t < 0 || t >= 1) continue;
                Px src{1, 1, 1, 1};
                if (pic) {
                    // uv from the corners: u along the bottom edge, v from the bottom to the top
                    const float u = v[0].uv.x + s * (v[1].uv.x - v[0].uv.x) + t * (v[2].uv.x - v[0].uv.x);
                    const float w = v[0].uv.y + s * (v[1].uv.y - v[0].uv.y) + t * (v[2].uv.y - v[0].uv.y);
                    src = sample(*pic, u, w);
                }
                src = {src.r * kr, src.g * kg, src.b * kb, src.a * ka};
                Px& d = px_[static_cast<std::size_t>(y) * w_ + x];
                // Taken from the tinted source, so the label's or sprite's own opacity counts.
                // With ONE and ONE_MINUS_SRC_ALPHA, premultiplied red 0.5 at alpha 0.5 over white
                // gives red 0.5 + 0.5 = 1 and green 0 + 0.5 = 0.5.
                const float fs = factor(blend.src, src), fd = factor(blend.dst, src);
                d = {src.r * fs + d.r * fd, src.g * fs + d.g * fd, src.b * fs + d.b * fd,
                     src.a * fs + d.a * fd};
            }
    }

    int w_, h_;
    float sx_, sy_;
    std::vector<Px> px_;  // bottom row first
    std::vector<Clip> clips_;
    int masking_ = 0;
    // Each picture decoded once an image, by its path, and let go with it: kept, every picture a photo
    // ever showed (each dress, each sticker, each photo's framed copy) would stay in memory for as long as
    // the simulator runs.
    std::map<std::string, Decoded> pictures_;
};

}  // namespace

bool HeadlessRenderer::drawToImage(int width, int height, engine::Size canvas,
                                   const std::function<void(engine::Renderer&)>& draw, engine::PixelImage& out,
                                   std::string& error) {
    // The upper limit bounds the memory: 8192 x 8192 pixels of four floats already take 1 GiB. A
    // refused image leaves out untouched.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192 || canvas.width <= 0 || canvas.height <= 0) {
        error = "an image of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be drawn";
        return false;
    }
    Raster raster(width, height, canvas);
    draw(raster);
    raster.read(out);
    return true;
}

}  // namespace platform
