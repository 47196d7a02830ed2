// The drawing interface a backend implements. The scene graph's draw pass calls it in drawing order;
// a backend may batch consecutive quads that share texture, blend and clip state. Draw never changes
// scene state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
};

class Renderer {
  public:
    virtual ~Renderer() = default;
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
};

// Counts what it is asked to draw; used headless.
class NullRenderer : public Renderer {
  public:
    void beginFrame() override { quads = texts = solids = 0; }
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
    std::size_t quads = 0, texts = 0, solids = 0;
};

}  // namespace engine
