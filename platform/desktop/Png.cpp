/*
 * Turns PNG files into 8-bit RGBA pixels and back through libpng. Both readers, from disk or from
 * memory, open a stdio stream and hand it to one shared function, which checks the signature and
 * then decodes; the writer lays row pointers over the caller's pixels and encodes them. When
 * libpng fails it stores its message in a PngError and jumps back into decode() or encode(), which
 * free the libpng structs and return false. The callers turn that message into the returned error
 * text, where an empty string means success.
 */
#include "platform/desktop/Png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/resources/Resources.h"

namespace platform {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng reports errors by long-jumping back to the reader; the message is kept here first.
struct PngError {
    // Longer messages are cut to 199 characters and the terminator.
    char text[200] = {};
};

// libpng requires that an error handler never returns, so this ends in the jump, which makes
// setjmp() yield 1.
void onError(png_structp png, png_const_charp msg) {
    auto* e = static_cast<PngError*>(png_get_error_ptr(png));
    if (e) std::snprintf(e->text, sizeof e->text, "%s", msg);
    png_longjmp(png, 1);
}
// Given in place of libpng's default handler, which prints warnings to stderr; decoding goes on
// after one.
void onWarning(png_structp, png_const_charp) {}

// Decodes into `rgba`; every object that lives across the jump is made before it, so none is skipped.
bool decode(std::FILE* f, int& w, int& h, std::vector<std::uint8_t>& rgba, std::vector<png_bytep>& rows,
            PngError& err) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, onError, onWarning);
    if (!png) {
        std::snprintf(err.text, sizeof err.text, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(err.text, sizeof err.text, "out of memory");
        return false;
    }
    // A libpng error in any later call lands here a second time. `png` and `info` are set before
    // this point and not changed until they are destroyed, so both still hold good values.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    png_uint_32 pw = 0, ph = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &pw, &ph, &depth, &type, nullptr, nullptr, nullptr);
    // Refused by its header, before a row is decoded or a byte allocated for it.
    if (const std::string problem = engine::pictureSizeProblem(pw, ph); !problem.empty()) {
        std::snprintf(err.text, sizeof err.text, "%s", problem.c_str());
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Every kind of PNG becomes 8-bit straight RGBA, with no gamma change: the pixels as stored.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Low depths are stretched to the full range: a 1-bit gray of 1 becomes 255.
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Adds opaque alpha only where there is none; alpha from the file or made from tRNS above is
    // kept.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below are pw * 4 bytes apart, so a row of any other size would not fit
    // them: 100 pixels must give 400 bytes.
    if (png_get_rowbytes(png, info) != pw * 4) {
        std::snprintf(err.text, sizeof err.text, "unsupported picture layout");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rgba.resize(static_cast<std::size_t>(pw) * ph * 4);
    rows.resize(ph);
    for (png_uint_32 y = 0; y < ph; ++y) rows[y] = &rgba[static_cast<std::size_t>(y) * pw * 4];
    png_read_image(png, rows.data());
    // Reads on through the end chunk, so a file cut off after its pixels still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // Size is set only on success; after a failure `rgba` may already be resized and partly
    // filled.
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

// `rows` comes from the caller, so a jump skips no destructor here.
bool encode(std::FILE* f, int w, int h, const std::vector<png_bytep>& rows, PngError& err) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, onError, onWarning);
    if (!png) {
        std::snprintf(err.text, sizeof err.text, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(err.text, sizeof err.text, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string writePng(const std::string& path, int w, int h, const std::vector<std::uint8_t>& rgba) {
    // A 2 x 3 picture needs 24 bytes; extra ones are ignored.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * h * 4) return "no pixels to write";
    std::vector<png_bytep> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) rows[y] = const_cast<png_bytep>(&rgba[static_cast<std::size_t>(y) * w * 4]);
    PngError err;
    bool ok = false;
    {
        File f(std::fopen(path.c_str(), "wb"));
        if (!f) return "cannot write '" + path + "': " + std::strerror(errno);
        ok = encode(f.get(), w, h, rows, err);
        // Buffered bytes may fail to be written only now, and the closer ignores what fclose()
        // returns.
        if (ok && std::fflush(f.get()) != 0) {
            ok = false;
            std::snprintf(err.text, sizeof err.text, "%s", std::strerror(errno));
        }
    }
    if (!ok) return "cannot write '" + path + "': " + err.text;
    return "";
}

namespace {

// Owns the stream, so it is closed on every return.
std::string readFrom(File f, const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgba) {
    unsigned char sig[8] = {};
    if (std::fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0)
        return "cannot read '" + path + "': not a PNG file";
    // decode() does not tell libpng that the signature was consumed, so it must start again at
    // byte 0.
    std::rewind(f.get());
    PngError err;
    std::vector<png_bytep> rows;
    if (!decode(f.get(), w, h, rgba, rows, err)) return "cannot read '" + path + "': " + err.text;
    return "";
}

}  // namespace

std::string readPng(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgba) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) return "cannot read '" + path + "': " + std::strerror(errno);
    return readFrom(std::move(f), path, w, h, rgba);
}

std::string readPngBytes(const std::string& bytes, const std::string& shownAs, int& w, int& h,
                         std::vector<std::uint8_t>& rgba) {
    // Answered here because fmemopen() may refuse a zero size, which would give a different error.
    if (bytes.empty()) return "cannot read '" + shownAs + "': not a PNG file";
    // The stream reads `bytes` in place and is closed before this function returns; mode "rb"
    // never writes, which makes the const_cast harmless.
    File f(::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
    if (!f) return "cannot read '" + shownAs + "': " + std::strerror(errno);
    return readFrom(std::move(f), shownAs, w, h, rgba);
}

}  // namespace platform
