/*
 * Builds shapes on the cairo context's single current path and then spends that path on a fill, an
 * outline or a line. The shape methods append, so several can be painted as one, while paint, line
 * and dashed leave the path empty and a caller wanting two treatments adds its shape twice. The
 * free functions make the Look that paint reads. Transform, dash and line cap are put back after
 * use, whereas colour and line width are left as they fall and set anew before each stroke.
 */
#include "assets/art/Paint.h"

#include <cmath>

namespace art {

Look solid(Rgb fill) {
    Look l;
    l.fill = l.fillBottom = fill;
    return l;
}

Look raised(Rgb fill) {
    Look l = solid(fill);
    l.shadow = true;
    return l;
}

Look gradient(Rgb top, Rgb bottom, bool shadow) {
    Look l;
    l.fill = top;
    l.fillBottom = bottom;
    l.gradient = true;
    l.shadow = shadow;
    return l;
}

Look plain(Rgb fill, double alpha) {
    Look l = solid(fill);
    l.outline = false;
    l.alpha = alpha;
    return l;
}

void setColour(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

Painter::Painter(cairo_t* cr, int width, int height) : cr_(cr), width_(width), height_(height) {
    // Together the two calls map y to height - y, so in a picture 100 high y = 30 lands on device
    // row 70. The shift must come first, or the flip would reverse it.
    cairo_translate(cr_, 0, height);
    cairo_scale(cr_, 1, -1);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

void Painter::roundRect(double x, double y, double w, double h, double r) {
    // Larger radii would make the corner arcs overlap: a 16 by 56 bar asked for radius 26 gets 8.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, cairo_arc would draw a line from the previous shape's last point.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr_, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr_, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Painter::circle(double cx, double cy, double r) {
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr_);
}

void Painter::ellipse(double cx, double cy, double rx, double ry) {
    // A unit circle is stretched while the path is built, and the scale is undone before any
    // stroke, so the outline keeps an even width. Neither radius may be 0, since cairo rejects a
    // scale that cannot be inverted.
    cairo_save(cr_);
    cairo_translate(cr_, cx, cy);
    cairo_scale(cr_, rx, ry);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}

void Painter::polygon(const std::vector<Pt>& points, bool close) {
    if (points.empty()) return;
    cairo_new_sub_path(cr_);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x, points[i].y);
    if (close) cairo_close_path(cr_);
}

void Painter::star(double cx, double cy, double outer, double inner, int points, double turn) {
    std::vector<Pt> p;
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between outer and inner, starting straight up: 5 points give 10
        // corners 36 degrees apart. turn is in radians, counterclockwise.
        double a = M_PI / 2 + turn + i * M_PI / points;
        double r = i % 2 ? inner : outer;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    polygon(p);
}

void Painter::heart(double cx, double cy, double s) {
    cairo_new_sub_path(cr_);
    cairo_move_to(cr_, cx, cy - s * 0.9);
    cairo_curve_to(cr_, cx - s * 1.3, cy - s * 0.1, cx - s * 0.9, cy + s * 1.0, cx, cy + s * 0.45);
    cairo_curve_to(cr_, cx + s * 0.9, cy + s * 1.0, cx + s * 1.3, cy - s * 0.1, cx, cy - s * 0.9);
    cairo_close_path(cr_);
}

void Painter::paint(const Look& look) {
    // The copy is in user coordinates, so appending it under the shifted transform moves the
    // shadow, and appending it again later restores the original place.
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_new_path(cr_);
    if (look.shadow) {
        cairo_save(cr_);
        cairo_translate(cr_, 0, -style::kShadowDrop);
        cairo_append_path(cr_, path);
        setColour(cr_, style::kInk, style::kShadowAlpha * look.alpha);
        cairo_fill_preserve(cr_);
        // Two faint strokes reach 3.5 and 1.75 units past the edge, so the shadow fades out in
        // steps.
        for (double w : {7.0, 3.5}) {
            cairo_set_line_width(cr_, w);
            setColour(cr_, style::kInk, 0.05 * look.alpha);
            cairo_stroke_preserve(cr_);
        }
        // cairo_restore does not bring back the path, so the shifted copy has to be dropped or it
        // would be filled along with the shape.
        cairo_new_path(cr_);
        cairo_restore(cr_);
    }
    cairo_append_path(cr_, path);
    if (look.gradient) {
        double x0, y0, x1, y1;
        // The gradient spans the bounds of the whole path, so several shapes painted together
        // share one run of colour, with fill at the top (y1).
        cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, y1, 0, y0);
        cairo_pattern_add_color_stop_rgba(g, 0, look.fill.r, look.fill.g, look.fill.b, look.alpha);
        cairo_pattern_add_color_stop_rgba(g, 1, look.fillBottom.r, look.fillBottom.g, look.fillBottom.b,
                                          look.alpha);
        cairo_set_source(cr_, g);
        cairo_fill_preserve(cr_);
        cairo_pattern_destroy(g);
    } else {
        setColour(cr_, look.fill, look.alpha);
        cairo_fill_preserve(cr_);
    }
    if (look.outline) {
        cairo_set_line_width(cr_, look.outlineWidth);
        setColour(cr_, look.ink, 0.92 * look.alpha);
        cairo_stroke_preserve(cr_);
    }
    cairo_new_path(cr_);
    cairo_path_destroy(path);
}

void Painter::line(double width, Rgb colour, double alpha, bool round) {
    cairo_set_line_cap(cr_, round ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr_, width);
    setColour(cr_, colour, alpha);
    cairo_stroke(cr_);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

void Painter::dashed(double width, Rgb colour, double on, double off, double alpha) {
    double dash[2] = {on, off};
    cairo_set_dash(cr_, dash, 2, 0);
    // Round caps lengthen each dash by the line's width: 3 wide with 10 on and 8 off looks like 13
    // on and 5 off.
    line(width, colour, alpha, true);
    // Left in place, the dash would also break up the outlines that paint strokes later.
    cairo_set_dash(cr_, nullptr, 0, 0);
}

void Painter::shine(double cx, double cy, double rx, double ry, double alpha) {
    ellipse(cx, cy, rx, ry);
    paint(plain(style::kWhite, alpha));
}

void Painter::text(const std::string& s, double x, double y, double size, Rgb colour, Align align,
                   double outline, Rgb outlineColour) {
    cairo_save(cr_);
    cairo_select_font_face(cr_, style::kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, s.c_str(), &e);
    // Centring uses the ink, not the advance: a bearing of 1 and a width of 20 shift the text left
    // by 11.
    double ox = align == Align::kLeft ? 0 : align == Align::kCenter ? e.width / 2 + e.x_bearing : e.width;
    cairo_translate(cr_, x, y);
    // Flips y back for the glyphs, which would otherwise stand upside down. The path is not part
    // of cairo_save, so shapes still pending would be filled with the text.
    cairo_scale(cr_, 1, -1);
    cairo_move_to(cr_, -ox, -(e.y_bearing + e.height / 2));
    cairo_text_path(cr_, s.c_str());
    if (outline > 0) {
        // The fill covers the inner half of the stroke, so twice the width leaves the requested
        // outline visible.
        cairo_set_line_width(cr_, outline * 2);
        setColour(cr_, outlineColour);
        cairo_stroke_preserve(cr_);
    }
    setColour(cr_, colour);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

}  // namespace art
