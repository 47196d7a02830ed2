// Writing a drawn picture as PNG, the way the game reads it fastest.
#pragma once
#include <cairo.h>

#include <string>

namespace art {

// Writes an ARGB32 image surface to `path` as 8-bit RGBA, or RGB when every pixel is opaque, with the
// colours un-premultiplied as cairo's own writer does, so the pixels read back are the same. Rows are
// stored unfiltered: on the game's flat, cartoon pictures that is as small as the adaptive filters and
// decodes in about half the time (no Paeth or Average rows to undo). Returns an error, or "".
std::string writePicturePng(cairo_surface_t* surface, const std::string& path);

}  // namespace art
