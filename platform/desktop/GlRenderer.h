// The GLES2 renderer: draws the scene into the device framebuffer (an offscreen target of the device's size
// with colour, depth and stencil) and shows it in the window scaled to fit, or straight into the window's
// letterboxed rectangle (see Target). Pictures are loaded once per file with libpng, premultiplied, and
// packed into shared atlas pages so sprites of different pictures batch; consecutive quads with the same
// page, blend and clip state go out in one draw call, in the exact order drawn. What a scene drew goes when
// another is shown (sceneShown()); pictures no node holds are released with releaseUnused(). Needs a
// current GL context.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "platform/desktop/Letterbox.h"
#include "platform/desktop/TextRaster.h"

namespace engine {
class Node;
}

namespace platform {

// Places rectangles on a page in shelves (rows) from the top; nothing is ever moved. The room of a removed
// rectangle is used again by later ones that fit in it, and emptied shelves at the bottom of the used part
// give their rows back.
class ShelfPacker {
  public:
    ShelfPacker(int width, int height) : width_(width), height_(height) {}
    // Finds room for w x h; false when the page is full for it.
    bool insert(int w, int h, int& x, int& y);
    // Frees a rectangle that insert() placed at (x, y) with width w.
    void remove(int x, int y, int w);
    // Rows from the top that hold shelves.
    int rowsUsed() const { return top_; }

  private:
    struct Shelf {
        int y, height;
        std::vector<std::pair<int, int>> spans;  // taken [x, x + w), by x
    };
    int width_, height_, top_ = 0;
    std::vector<Shelf> shelves_;
};

// A picture's pixels as the renderer keeps them: premultiplied and, when `trimmed`, only the part inside
// its transparent border, which lies at tu0..tu1, tv0..tv1 of the whole picture (v = 0 at its top row).
struct StoredPixels {
    Image image;
    bool trimmed = false;
    float tu0 = 0, tv0 = 0, tu1 = 1, tv1 = 1;
};

class GlRenderer : public engine::Renderer {
  public:
    struct Stats {
        int drawCalls = 0;             // in the last frame
        std::size_t textureBytes = 0;  // held now (pages, own textures, text, the device framebuffer)
        int pages = 0, pictures = 0, texts = 0;
        // frames drawn since restartFrameStats(), and their damage and fill in screens (sum and largest)
        int frames = 0;
        double damaged = 0, filled = 0, filledMost = 0;
    };
    // Where frames are drawn. DeviceFramebuffer: an offscreen framebuffer of the device's size, which
    // present() shows scaled in the window (screenshots read it pixel for pixel). Window: straight into the
    // window's letterboxed rectangle at the window's own resolution, which saves the offscreen framebuffer
    // and the copy (used when the window has a stencil buffer).
    enum class Target { DeviceFramebuffer, Window };
    // `device`: framebuffer pixels; `canvas`: the design canvas mapped onto it (exact fit).
    GlRenderer(engine::Size device, engine::Size canvas, Target target = Target::DeviceFramebuffer);
    ~GlRenderer() override;
    // The window keeps what was drawn into it from frame to frame (a page's canvas with a preserved drawing
    // buffer): only what changed is drawn, straight into it, and a still frame draws nothing at all. Set
    // before init(); windowPixelsLost() says when its pixels went all the same (a canvas resized).
    void setWindowKeepsPixels(bool keeps) { windowKeeps_ = keeps; }
    void windowPixelsLost() { windowHolds_ = false; }
    // Where the linked shader program is kept between runs ("" for nowhere); set before init().
    void setProgramCache(std::string path) { programCache_ = std::move(path); }
    // Makes the shaders (from the program cache when it holds them), buffers and the device framebuffer;
    // false with a reason.
    bool init(std::string& error);
    // Whether init() took the program from the cache instead of compiling it.
    bool programFromCache() const { return programFromCache_; }
    // Starts decoding these pictures on worker threads (no GL needed, so before init() too); the first draw
    // of each takes its pixels from there instead of decoding them itself.
    void prefetch(const std::set<const engine::Texture*>& pictures);

    // Decodes and uploads a picture that is not in yet, between frames, so that its first draw finds it
    // ready; true when there was that work to do.
    bool warm(const engine::Texture* texture);

    // Every picture the nodes of this tree hold: sprites' pictures, particle pictures, clipping stencils'.
    static void collectPictures(const engine::Node* root, std::set<const engine::Texture*>& out);

    // Lets go of what the scene shown before drew, keeping what this one holds.
    void sceneShown(const engine::Scene& scene) override;
    void beginFrame() override;
    void drawQuads(const engine::Texture* texture, const engine::QuadVertex* vertices, std::size_t count,
                   engine::BlendFunc blend) override;
    void drawText(const engine::TextCommand& text) override;
    void drawSolid(const engine::Vec2 corners[4], engine::Color4B color) override;
    void pushScissor(const engine::Rect& canvasRect) override;
    void popScissor() override;
    void beginStencil(float alphaThreshold, bool inverted) override;
    void beginStencilContent() override;
    void endStencil() override;
    void endFrame() override;
    // Partial frames: the device framebuffer keeps its pixels; a window does when its driver tells how
    // old its back buffer is (EGL_EXT_buffer_age), else it is drawn through the device framebuffer.
    engine::DrawSurface surface() override;
    void beginPartialFrame() override;
    void beginArea(const engine::PixelRect& area, bool clear) override;
    void endArea() override;
    engine::Rect textBounds(const engine::TextCommand& text) override;
    void pictureShown(const engine::Texture* texture) override;
    void textShown(const engine::TextCommand& text) override;
    bool drawsPicture(const engine::Texture* texture) override { return picture(texture) != nullptr; }
    void frameMeasured(const engine::FrameMeasure& m) override;
    // Draws into a framebuffer of its own made for the image (colour and stencil), read back and freed.
    bool drawToImage(int width, int height, engine::Size canvas,
                     const std::function<void(engine::Renderer&)>& draw, engine::PixelImage& out,
                     std::string& error) override;
    void restartFrameStats() { measured_ = {}; }
    // The pixels the last frame filled (quads as the renderer drew them: a trimmed picture's stored part
    // only), in screens.
    double lastFill() const { return lastFill_; }

    // The window target: the window's drawable size and where the device screen sits in it, for the
    // frames that follow (ignored for the device framebuffer).
    void setWindowArea(int drawableWidth, int drawableHeight, const Letterbox& box);
    // Shows the device framebuffer in the window's default framebuffer (drawable pixels), bars black; for
    // the window target the frame is already there and is only handed on.
    void present(int drawableWidth, int drawableHeight, const Letterbox& box);
    Target target() const { return target_; }
    // Waits until the GPU has drawn everything asked of it (benchmarks).
    void finish();
    // The drawn screen's pixels, RGBA, top row first: the device framebuffer, or the window's rectangle
    // (of its own size) for the window target.
    bool readPixels(std::vector<std::uint8_t>& rgba) const;
    int drawnWidth() const { return area_.width; }
    int drawnHeight() const { return area_.height; }
    engine::Size deviceSize() const { return device_; }
    void setCanvasSize(engine::Size canvas) { canvas_ = canvas; }
    // Frees pictures not drawn since `sinceFrame` and not in `keep`; a page goes when none of its pictures is
    // left. Text not drawn for a while is freed at every frame's end.
    // A picture with a texture of its own (a large one) that is in `keep` but has not been drawn since
    // `heldSinceFrame` goes too: it loads again when it is next drawn.
    void releaseUnused(const std::set<const engine::Texture*>& keep, std::uint64_t sinceFrame,
                       std::uint64_t heldSinceFrame = 0);
    std::uint64_t frameNumber() const { return frame_; }
    Stats stats() const;
    TextRaster& text() { return text_; }
    // The page size pictures are packed into (square).
    int pageSize() const { return pageSize_; }

  private:
    struct Page;
    struct Picture;
    struct TextEntry;
    struct GlVertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct Decoded {
        StoredPixels pixels;
        std::string error;
    };
    Picture* picture(const engine::Texture* t);
    // The rasterised text for a command (made when `make`), or null.
    TextEntry* textEntry(const engine::TextCommand& t, bool make);
    // Where a text's picture lies in its label's box.
    void textPlace(const engine::TextCommand& t, const TextEntry& e, engine::Vec2 out[4]) const;
    // A new frame's bookkeeping, and its GL state (target, viewport, blending, program, buffers) when `now`
    // (else at setGlState(), before its first drawing).
    void setUpFrame(bool now);
    void setGlState();
    void setScissor(const engine::Rect& gl) const;
    void upload(Picture& p, const StoredPixels& stored);
    void drawTrimmed(const Picture& p, const engine::QuadVertex* vertices, std::size_t count,
                     engine::BlendFunc blend);
    void setState(unsigned tex, engine::BlendFunc blend);
    void push(const GlVertex* v, std::size_t quads);
    void flush();
    void applyStencilState();
    unsigned makeTexture(int w, int h, const void* pixels);
    // Makes the page's texture hold at least `rows` rows (a power of two), keeping what it holds.
    void growPage(Page& page, int rows);
    // Where a picture on a page lies in the page's texture, from its place in pixels.
    void placeOnPage(Picture& p) const;
    // The device framebuffer (colour and stencil) the frames go into when not into the window.
    bool makeDeviceFramebuffer(std::string& error);
    // Moves drawing from the window into a new device framebuffer (drawn whole once), copied to the window.
    void useDeviceFramebuffer();
    // Gives back a picture's room on its page or its own texture.
    void forget(Picture& p);
    void freeTexture(unsigned& id, std::size_t bytes);

    engine::Size device_, canvas_;
    Target target_;
    struct Area {
        int x, y, width, height;  // GL pixels, origin bottom-left
    } area_{};                    // where the canvas is drawn in the target
    TextRaster text_;
    struct ShaderProgram {
        unsigned id = 0;
        int scale = -1, offset = -1, tex = -1, threshold = -1;  // uniform locations
    };
    // Links (or takes from `cacheFile`) the program of the common vertex shader and `fragment`.
    bool buildProgram(ShaderProgram& p, const char* fragment, const std::string& cacheFile, bool* fromCache,
                      std::string& error);
    // The plain program, or the mask one (made when first needed) with the threshold in force.
    void useProgram(bool mask);
    // Canvas to clip coordinates: scale, then offset (kept for whichever program is used next).
    void setTransform(float sx, float sy, float ox, float oy);
    ShaderProgram draw_, mask_;
    const ShaderProgram* current_ = nullptr;
    bool maskFailed_ = false;
    float transform_[4] = {1, 1, 0, 0};
    unsigned vbo_ = 0, ibo_ = 0, white_ = 0;
    std::string programCache_;
    bool programFromCache_ = false;
    unsigned fbo_ = 0, fboColor_ = 0, fboDepthStencil_ = 0, fboStencil_ = 0;
    unsigned imageFbo_ = 0;  // while drawToImage() draws: its framebuffer, which frames set up go into
    int pageSize_ = 2048;
    int maxTexture_ = 0;  // the driver's largest texture side
    std::vector<std::unique_ptr<Page>> pages_;
    std::map<const engine::Texture*, std::unique_ptr<Picture>> pictures_;
    std::map<std::string, std::future<Decoded>> prefetched_;  // by file
    std::map<std::string, std::unique_ptr<TextEntry>> texts_;
    std::size_t textureBytes_ = 0;
    // batch
    std::vector<GlVertex> batch_;
    unsigned batchTex_ = 0;
    engine::BlendFunc batchBlend_;
    float threshold_ = -1;
    int drawCalls_ = 0, lastDrawCalls_ = 0;
    std::uint64_t frame_ = 0;
    // clip state
    std::vector<engine::Rect> scissors_;  // device pixels, intersected
    struct StencilLevel {
        float threshold;
        bool inverted, content;
        bool drew = false;  // something drawn into its mask (which endStencil() clears again)
    };
    // the area of a partial frame (GL pixels of the target), inside which all drawing stays
    bool hasBase_ = false;
    engine::Rect base_;
    bool glReady_ = false;  // this frame's GL state is set
    // a window's back buffer age from EGL: its display and surface when the driver offers it
    void* eglDisplay_ = nullptr;
    void* eglSurface_ = nullptr;
    bool unpresented_ = false;  // a frame drawn in the window since the last present()
    // a window that keeps its pixels, and whether it holds the last frame drawn
    bool windowKeeps_ = false, windowHolds_ = false;
    // a window without buffer age: its first frame goes straight into it, then the device framebuffer
    bool framebufferAfterFirst_ = false;
    std::uint64_t framebufferFrames_ = 0;  // frames drawn into the device framebuffer
    bool counting_ = true;            // drawing counts towards the frame's fill (not the copy to the window)
    double fill_ = 0, lastFill_ = 0;  // pixels, this frame and the last
    int windowHeight_ = 0;
    struct {
        int frames = 0;
        double damaged = 0, filled = 0, filledMost = 0;
    } measured_;
    std::vector<StencilLevel> stencils_;
    int stencilOverflow_ = 0;
    bool dropDraws_ = false;  // the mask of a stencil nested too deep is not drawn
};

}  // namespace platform
