// Redrawing only what changed. The tracker is the renderer a frame's draw pass talks to: it records the
// frame's draws, compares them in order with the frame before and hands the backend only what is needed.
//
// A draw is the same as one of the last frame when everything that decides its pixels is the same: its
// picture, vertices (place, size, turn, colour and opacity), blend, text, the clip in force and, inside
// clipping, the masks. The draws of both frames are matched in order (a longest common subsequence of
// unique draws, then the equal runs around them); every draw left unmatched damages the screen box it
// covers, in the old frame or the new one (a draw of many quads spread wide, such as a burst of stars,
// damages the boxes of its quads grouped by where they lie, not the box of them all). Wherever no unmatched
// draw lies, both frames draw the same matched draws in the same order, so the pixels are the same. A
// backend whose pixels stay (DrawSurface age) gets the damaged areas only, each cleared and drawn with
// every draw that reaches into it; a frame with no damage draws nothing.
//
// Whole frames and partial ones alike skip a draw that a later opaque picture covers completely (pictures
// carry an opaque rectangle from the resource generator), and the clear under an area a picture covers.
//
// An opaque picture that only slid straight up or down (same picture, colour, sides and picture
// coordinates; only its height on the screen differs) shows the same pixels wherever its rectangle of
// one-coloured columns (also from the resource generator) lay in both frames: there its old and new boxes
// are not damaged. Whatever else changed there damages it by its own box, and what the picture hides
// does not show either way.
// With full redraw on, every frame is drawn whole with nothing skipped, as a reference.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class DamageTracker : public Renderer {
  public:
    void setFullRedraw(bool on) { fullRedraw_ = on; }
    bool fullRedraw() const { return fullRedraw_; }
    // The next frame is drawn whole (a new backend, or its pixels were lost).
    void forget();
    // Darkens every colour drawn from now on (255: as it is, 0: black), premultiplied colour and all, so a
    // scene drawn shaded looks the same as drawn and covered with black at 255 - `shade` opacity...
    void setShade(std::uint8_t shade) { shade_ = shade; }
    // ... unless a draw of this frame recorded shaded has a blend under which it does not: light that adds
    // up is clipped before it is darkened (an additive burst over a light picture stays bright), and a
    // blend that weighs what is below by the drawn colour darkens it twice. Then this is false, and the
    // frame is to be drawn as it is with the black laid over it.
    bool shadeExact() const { return shadeExact_; }

    // Starts recording a frame for `backend`, whose canvas is `canvas` units.
    void begin(Renderer& backend, Size canvas);
    // Draws the recorded frame on the backend given to begin() and reports what it drew to it.
    void finish();
    const FrameMeasure& lastFrame() const { return last_; }

    // --- recording
    void beginFrame() override {}
    void drawQuads(const Texture* texture, const QuadVertex* vertices, std::size_t count,
                   BlendFunc blend) override;
    void drawText(const TextCommand& text) override;
    void drawSolid(const Vec2 corners[4], Color4B color) override;
    void pushScissor(const Rect& canvasRect) override;
    void popScissor() override;
    void beginStencil(float alphaThreshold, bool inverted) override;
    void beginStencilContent() override;
    void endStencil() override;
    void endFrame() override {}

  private:
    enum class Op : std::uint8_t {
        Quads,
        Text,
        Solid,
        PushScissor,
        PopScissor,
        Stencil,
        Content,
        EndStencil
    };
    struct Cmd {
        explicit Cmd(Op o) : op(o) {}
        Op op;
        bool mask = false;  // draws a stencil mask, not colour
        std::uint64_t hash = 0;
        PixelRect box;     // the pixels it can change (inside its clip and the screen)
        PixelRect clip;    // the clip in force
        PixelRect opaque;  // pixels it surely covers with opaque colour (empty for most)
        // An opaque picture whose columns are of one colour in `columns`: `slide` names everything about
        // it but how high it stands (0 for any other draw).
        std::uint64_t slide = 0;
        PixelRect columns;
        // many quads: the boxes of their groups (in `parts_`), what they damage when they change
        std::uint32_t partsFirst = 0, partsCount = 0;
        const Texture* texture = nullptr;
        BlendFunc blend;
        std::uint32_t first = 0, count = 0;  // vertices (from first, count quads or 1 solid) or the text
        Color4B color;
        float threshold = 0;
        bool inverted = false;
        Rect rect;  // a clip's canvas rectangle
    };
    struct Item {  // a draw as compared with the other frame's
        std::uint64_t hash;
        PixelRect box;
        bool hidden = false;  // under an opaque picture drawn later in its frame: it shows nowhere
        std::uint64_t slide = 0;
        PixelRect columns;
        std::uint32_t partsFirst = 0, partsCount = 0;
    };
    struct Level {  // an open stencil
        std::uint64_t hash;
        PixelRect maskBox;
        bool inverted, content;
        float threshold;
        std::size_t contentAt = SIZE_MAX;  // its Content command
    };

    PixelRect toPixels(float x0, float y0, float x1, float y1) const;
    PixelRect boxOf(const Vec2* points, std::size_t n) const;
    std::uint64_t context() const;
    void addDraw(Cmd c, std::uint64_t contentHash);
    // The pixels an upright, opaque-drawn quad shows of the picture's rectangle (x, y, w, h) (its pixels
    // from the top-left corner), those whose centres lie inside; empty when the quad is not such.
    PixelRect shownOf(const Texture* texture, const QuadVertex* v, BlendFunc blend, int x, int y, int w,
                      int h) const;
    // The box of the pixels quads can change: only where their picture is not clear, when clear
    // pixels change nothing.
    PixelRect quadsBox(const Texture* texture, const QuadVertex* v, std::size_t count, BlendFunc blend) const;
    std::vector<PixelRect> changedAreas(bool& whole);
    void findHidden();
    // Passes the recorded draws that reach into `area` on to the backend (inside beginArea() when
    // `partial`), marking them in `drawn`; returns the pixels they fill.
    double replay(const PixelRect& area, bool partial, bool skipCovered, std::vector<char>& drawn);
    // An area cut along the opaque part of the picture that covers most of it: inside that part what lies
    // under the picture is left out, around it (at most four strips) the rest is drawn.
    std::vector<PixelRect> piecesOf(const PixelRect& area) const;
    double fillOf(const Cmd& c, const PixelRect& area) const;

    Renderer* backend_ = nullptr;
    std::uint64_t lastBackend_ = 0;
    bool fullRedraw_ = false;
    std::uint8_t shade_ = 255;
    bool shadeExact_ = true;
    Size canvas_;
    DrawSurface surface_, lastSurface_;
    float sx_ = 1, sy_ = 1;
    PixelRect screen_;
    bool havePrevious_ = false;
    // this frame
    std::vector<Cmd> cmds_;
    std::vector<QuadVertex> vertices_;
    std::vector<TextCommand> texts_;
    std::vector<PixelRect> clips_;
    std::vector<Level> levels_;
    std::vector<Item> items_, previous_;
    std::vector<PixelRect> parts_, previousParts_;
    // reused by changedAreas() for each stretch of unmatched draws
    std::vector<PixelRect> stillScratch_;
    std::vector<char> slidScratch_;
    // the areas drawn again in the last few frames, newest first (for a backend whose pixels are older)
    std::deque<std::vector<PixelRect>> history_;
    FrameMeasure last_;
};

// The area of a convex polygon of at most 16 corners (in order) inside a rectangle.
double clippedArea(const Vec2* corners, int n, const PixelRect& r);

// Merges overlapping and nearby rectangles, and keeps at most `most` of them.
std::vector<PixelRect> mergeAreas(std::vector<PixelRect> areas, std::size_t most);

}  // namespace engine
