// The painter every picture is drawn with: a cairo context set up with y pointing up (as on the canvas),
// the path shapes of the style, and painting a path with the style's fill, soft outline and soft shadow.
#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "assets/art/Style.h"

namespace art {

struct Pt {
    double x, y;
};

// How a path is painted: a solid or vertical-gradient fill, the outline and the shadow under it.
struct Look {
    Rgb fill = style::kWhite;
    Rgb fillBottom = style::kWhite;
    bool gradient = false;
    double alpha = 1.0;
    bool outline = true;
    double outlineWidth = style::kOutline;
    Rgb ink = style::kInk;
    bool shadow = false;
};

Look solid(Rgb fill);
Look raised(Rgb fill);  // solid with the soft shadow
Look gradient(Rgb top, Rgb bottom, bool shadow = false);
Look plain(Rgb fill, double alpha = 1.0);  // no outline, no shadow

enum class Align { kLeft, kCenter, kRight };

class Painter {
  public:
    Painter(cairo_t* cr, int width, int height);

    cairo_t* cr() const { return cr_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Path shapes (they add to the current path).
    void roundRect(double x, double y, double w, double h, double r = style::kCorner);
    void circle(double cx, double cy, double r);
    void ellipse(double cx, double cy, double rx, double ry);
    void polygon(const std::vector<Pt>& points, bool close = true);
    void star(double cx, double cy, double outer, double inner, int points, double turn = 0);
    void heart(double cx, double cy, double size);

    // Paints the current path and clears it.
    void paint(const Look& look);
    // Strokes the current path as a line and clears it.
    void line(double width, Rgb colour, double alpha = 1.0, bool round = true);
    // A dashed line along the current path.
    void dashed(double width, Rgb colour, double on, double off, double alpha = 1.0);
    // A white gloss on the upper part of a shape.
    void shine(double cx, double cy, double rx, double ry, double alpha = style::kShineAlpha);

    // Text in the house font, centred (or aligned) on x with its baseline middle at y.
    void text(const std::string& s, double x, double y, double size, Rgb colour, Align align = Align::kCenter,
              double outline = 0, Rgb outlineColour = style::kInk);

  private:
    cairo_t* cr_;
    int width_, height_;
};

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);

}  // namespace art
