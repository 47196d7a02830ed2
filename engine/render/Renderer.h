// The drawing interface a backend implements. The scene graph's draw pass calls it in drawing order;
// a backend may batch consecutive quads that share texture, blend and clip state. Draw never changes
// scene state. The director records each frame and passes on only what changed since the frame before
// (see DamageTracker), through the partial-frame calls below, to a backend whose pixels stay from frame to
// frame.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

struct Texture;

// Blend factors with the usual GL values (ONE = 1, SRC_ALPHA = 0x302, ONE_MINUS_SRC_ALPHA = 0x303, ...).
struct BlendFunc {
    std::uint32_t src = 1, dst = 0x303;  // premultiplied alpha by default
    constexpr bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc premultiplied() { return {1, 0x303}; }
    static constexpr BlendFunc additive() { return {0x302, 1}; }
};

struct QuadVertex {
    Vec2 pos;       // world (canvas) coordinates
    Vec2 uv;        // 0..1 over the picture, v = 0 at the picture's top row
    Color4B color;  // tint and opacity (not premultiplied)
};

enum class TextAlign { Left, Center, Right };

struct TextCommand {
    std::string text;
    std::string fontPath;  // empty: the system font
    float fontSize = 12;
    bool bold = false;
    TextAlign align = TextAlign::Left;
    float maxLineWidth = 0;  // 0: no wrapping
    Color4B color;
    Color4B outlineColor;
    int outlineWidth = 0;
    Size contentSize;  // the label's box in its own coordinates
    Affine world;      // maps the label's box to canvas coordinates
    // Darkens what is drawn (255: as it is, 0: black) without changing the text's own colours: a fade
    // darkens the same rasterised text frame after frame.
    std::uint8_t shade = 255;
};

// Whole pixels of the drawn screen, [x0, x1) x [y0, y1), origin bottom-left (the canvas's own direction).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    constexpr bool empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    constexpr PixelRect intersect(const PixelRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // The smallest rectangle holding both (an empty one counts for nothing).
    constexpr PixelRect unite(const PixelRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    constexpr bool intersects(const PixelRect& o) const { return !intersect(o).empty(); }
    // True when every pixel of `o` is inside (an empty `o` is inside anything).
    constexpr bool contains(const PixelRect& o) const {
        return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1);
    }
    constexpr bool operator==(const PixelRect&) const = default;
};

// What a frame drew, in pixels: the area drawn again (`damaged`) and the pixels that quads, texts and
// solids covered inside it (`filled`, stencil masks included; clears are not counted).
struct FrameMeasure {
    std::vector<PixelRect> damage;  // the areas drawn again; the whole screen when `whole`
    bool whole = false;
    double damaged = 0, filled = 0, screen = 1;
    double damagedScreens() const { return damaged / screen; }
    double filledScreens() const { return filled / screen; }
};

// What frames are drawn into. `width` x `height`: its pixels (0: the canvas's own size, one pixel a unit);
// `layout`: changes when anything else about the target changes (its place in a window), which means
// every pixel is drawn again; `age`: how many frames old its pixels are when the next frame starts
// (1: the last frame's; 0: unknown, so everything is drawn).
struct DrawSurface {
    int width = 0, height = 0;
    std::uint64_t layout = 0;
    int age = 0;
};

// A picture drawn off screen: straight (not premultiplied) RGBA pixels, top row first.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

class Renderer {
  public:
    Renderer() : id_(nextId()) {}
    virtual ~Renderer() = default;
    // A number no other renderer of this run has (an address can be reused).
    std::uint64_t id() const { return id_; }
    // Before the first frame that shows `scene` (the running one, or a fade's incoming scene at its
    // midpoint): what the scene shown before drew is not needed any more, unless this one holds it too.
    virtual void sceneShown(const Scene& scene) { (void)scene; }
    virtual void beginFrame() = 0;
    // `count` quads of 4 vertices each (bottom-left, bottom-right, top-left, top-right).
    virtual void drawQuads(const Texture* texture, const QuadVertex* vertices, std::size_t count,
                           BlendFunc blend) = 0;
    virtual void drawText(const TextCommand& text) = 0;
    // Solid colour over a convex quad in canvas coordinates (fades, debug).
    virtual void drawSolid(const Vec2 corners[4], Color4B color) = 0;
    // Clipping to an axis-aligned canvas rectangle; nests (intersects).
    virtual void pushScissor(const Rect& canvasRect) = 0;
    virtual void popScissor() = 0;
    // Stencil clipping: draws between beginStencil and beginStencilContent make the mask (pixels with alpha
    // above the threshold), draws after beginStencilContent show only inside it (or outside, inverted),
    // until endStencil. Nests.
    virtual void beginStencil(float alphaThreshold, bool inverted) = 0;
    virtual void beginStencilContent() = 0;
    virtual void endStencil() = 0;
    virtual void endFrame() = 0;

    // --- partial frames: a backend that keeps its pixels (a surface age above 0) draws again only inside
    // the areas it is given, each cleared first unless something opaque the frame draws covers it.
    virtual DrawSurface surface() { return {}; }
    // Starts a frame that keeps the pixels outside the areas that follow (instead of beginFrame()).
    virtual void beginPartialFrame() { beginFrame(); }
    // What follows, until endArea(), draws only inside `area` (clipping nests inside it).
    virtual void beginArea(const PixelRect& area, bool clear) { (void)area, (void)clear; }
    virtual void endArea() {}
    // The canvas box a text command can draw in (for what it covers); by default the label's box grown
    // by its outline.
    virtual Rect textBounds(const TextCommand& text);
    // A picture the frame about to be drawn shows, whether drawn again or not (heard while the frame is
    // recorded, in drawing order, before beginFrame()): in use, and to be made ready.
    virtual void pictureShown(const Texture* texture) { (void)texture; }
    // A text still on screen but not drawn again this frame (in use all the same).
    virtual void textShown(const TextCommand& text) { (void)text; }
    // Whether the backend can draw this picture (it decodes); only then do its opaque parts hide others.
    virtual bool drawsPicture(const Texture* texture) { return texture != nullptr; }
    // Called after every frame with what it drew.
    virtual void frameMeasured(const FrameMeasure& m) { (void)m; }

    // --- images: draws what `draw` draws with this renderer (canvas coordinates, `canvas` mapped onto the
    // whole image, over opaque black) into `out`, width x height pixels, off screen: the screen's pixels
    // and the next frame are not touched. Called between frames. False with a reason when this backend
    // draws no images or the image cannot be made.
    virtual bool drawToImage(int width, int height, Size canvas, const std::function<void(Renderer&)>& draw,
                             PixelImage& out, std::string& error) {
        (void)width, (void)height, (void)canvas, (void)draw, (void)out;
        error = "this renderer draws no images";
        return false;
    }

  private:
    static std::uint64_t nextId() {
        static std::uint64_t last = 0;
        return ++last;
    }
    std::uint64_t id_;
};

// Counts what it is asked to draw; used headless. Its "pixels" (one per canvas unit) are kept from frame
// to frame, so it hears only what changed: `measure` is the last frame's damage and fill, `areas` the
// areas it was given.
class NullRenderer : public Renderer {
  public:
    void beginFrame() override {
        quads = texts = solids = clears = 0;
        areas.clear();
    }
    void drawQuads(const Texture*, const QuadVertex*, std::size_t count, BlendFunc) override {
        quads += count;
    }
    void drawText(const TextCommand&) override { ++texts; }
    void drawSolid(const Vec2[4], Color4B) override { ++solids; }
    void pushScissor(const Rect&) override {}
    void popScissor() override {}
    void beginStencil(float, bool) override {}
    void beginStencilContent() override {}
    void endStencil() override {}
    void endFrame() override {}
    DrawSurface surface() override { return {0, 0, 0, 1}; }
    void beginArea(const PixelRect& area, bool clear) override {
        areas.push_back(area);
        clears += clear;
    }
    void frameMeasured(const FrameMeasure& m) override { measure = m; }
    std::size_t quads = 0, texts = 0, solids = 0, clears = 0;
    std::vector<PixelRect> areas;
    FrameMeasure measure;
};

}  // namespace engine
