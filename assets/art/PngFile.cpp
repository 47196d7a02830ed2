/*
 * Converts a cairo surface to packed 8-bit rows and has libpng write them. The alpha scan comes
 * first because it decides between three and four channels, and so the buffer's size and the PNG
 * colour type. libpng reports failure by a jump: onError stores the message in the caller's string
 * and returns to the setjmp, after which the usual cleanup runs. Objects with destructors are
 * created before the setjmp, so the jump skips none of them.
 */
#include "assets/art/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace art {

namespace {

struct FileCloser {
    // The result of fclose is dropped here, which is why writePicturePng flushes the file itself
    // to learn of a failed write.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

void onError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // libpng does not allow its error handler to return.
    std::longjmp(png_jmpbuf(png), 1);
}

void onWarning(png_structp, png_const_charp) {}

// cairo's ARGB32 pixel (premultiplied, native-endian 0xAARRGGBB) as straight RGBA, rounded as cairo does.
void unpremultiply(std::uint32_t px, std::uint8_t out[4]) {
    std::uint32_t a = px >> 24;
    // Clear pixels have no colour to recover, and dividing by their alpha would fail.
    if (a == 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    // Adding a / 2 rounds to nearest: alpha 128 with a stored 64 gives (16320 + 64) / 128 = 128. A
    // premultiplied channel is at most a, so the result stays within 255.
    auto channel = [a](std::uint32_t c) { return static_cast<std::uint8_t>((c * 255 + a / 2) / a); };
    out[0] = channel((px >> 16) & 0xff);
    out[1] = channel((px >> 8) & 0xff);
    out[2] = channel(px & 0xff);
    out[3] = static_cast<std::uint8_t>(a);
}

}  // namespace

std::string writePicturePng(cairo_surface_t* surface, const std::string& path) {
    // Pending drawing has to reach the pixels before they are read directly.
    cairo_surface_flush(surface);
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return "not an ARGB32 picture";
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data || w <= 0 || h <= 0) return "an empty picture";

    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y) {
        // The stride is in bytes and may exceed w * 4, so rows are found through it.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w && opaque; ++x) opaque = (row[x] >> 24) == 0xff;
    }
    const int channels = opaque ? 3 : 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* out = &pixels[static_cast<std::size_t>(y) * w * channels];
        for (int x = 0; x < w; ++x, out += channels) {
            std::uint8_t rgba[4];
            unpremultiply(row[x], rgba);
            // With three channels this copies just the colour; the alpha left out is 255
            // everywhere.
            std::memcpy(out, rgba, static_cast<std::size_t>(channels));
        }
    }

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return "cannot write " + path + ": " + std::strerror(errno);
    std::string error;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers a failure of either call, since info is null when png is.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    // libpng keeps these pointers, so pixels and rows must outlive the write.
    for (int y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = &pixels[static_cast<std::size_t>(y) * w * channels];
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file.get());
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 9);
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    } else if (error.empty()) {
        error = "the PNG writer failed";
    }
    png_destroy_write_struct(&png, &info);
    // The last bytes may still be buffered, so a full disk can first show here. A failed write
    // leaves a partial file at path.
    if (error.empty() && std::fflush(file.get()) != 0) error = std::string("cannot write: ") + std::strerror(errno);
    return error.empty() ? "" : path + ": " + error;
}

}  // namespace art
