/*
 * Turns an RgbImage into PNG bytes and back through libpng. Writing encodes the whole image into a
 * string through the AppendBytes callback, then hands those bytes to WriteFileAtomically, so a
 * failed encode never touches the file on disk. Reading decodes from an open FILE, asks libpng to
 * convert any format to 8-bit RGB, and decodes rows straight into image.rgb. Both directions pass
 * the caller's error string to libpng, so OnError can store the message there and longjmp back to
 * the setjmp in Encode or ReadPng, which frees the libpng structs and returns false.
 */
#include "tools/png/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "base/atomic_file.h"

namespace quib {

namespace {

// libpng reports errors through longjmp; these keep its messages.
void OnError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    // Control returns to the setjmp of the active Encode or ReadPng call, with the error string
    // already holding libpng's message.
    png_longjmp(png, 1);
}
// Warnings are dropped, so they neither stop the work nor reach the error string.
void OnWarning(png_structp, png_const_charp) {}

// The write callback collects the encoded bytes in the std::string given to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}
// The output is a string in memory, so there is nothing to flush.
void NoFlush(png_structp) {}

// Encodes into `out`; false with `error` set on failure.
bool Encode(const RgbImage& image, std::string& out, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) return error = "out of memory", false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when OnError jumps back, so a missing info struct and a libpng error
    // both take this cleanup path.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // An empty message here means the info struct could not be allocated, because OnError
        // always stores a message before it jumps.
        if (error.empty()) error = "out of memory";
        return false;
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    // The image is written as 8 bits per channel RGB with no alpha, which matches the 3 bytes per
    // pixel of RgbImage.
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y)
        png_write_row(png, image.rgb.data() + size_t(y) * image.width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const std::filesystem::path& path, const RgbImage& image, std::string& error) {
    error.clear();
    // This size check is what keeps Encode's row pointers inside rgb; for example, a 2x2 image
    // must have exactly 12 bytes.
    if (!image.width || !image.height || image.rgb.size() != size_t(image.width) * image.height * 3)
        return error = "no image to write", false;
    std::string bytes;
    if (!Encode(image, bytes, error)) return false;
    if (!WriteFileAtomically(path, bytes)) return error = "cannot write the file", false;
    return true;
}

bool ReadPng(const std::filesystem::path& path, RgbImage& image, std::string& error) {
    error.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return error = "cannot open the file", false;
    std::vector<png_bytep> rows; // before setjmp: a longjmp must not skip destructors
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) return error = "out of memory", false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (error.empty()) error = "out of memory";
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // These transforms expand palettes and low-bit grey, cut 16-bit samples to 8, drop alpha and
    // turn grey into RGB; png_read_update_info then makes the row size reflect them.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // The buffer gets exactly 3 bytes per pixel, so a width of 10 must give 30 row bytes;
    // png_error longjmps into the cleanup path above.
    if (png_get_rowbytes(png, info) != size_t(w) * 3) png_error(png, "unexpected row layout");
    // From here on, a later libpng error leaves the image resized and only partly decoded.
    image.width = w, image.height = h;
    image.rgb.assign(size_t(w) * h * 3, 0);
    rows.resize(h);
    // Each row pointer points into rgb, so libpng decodes straight into the image.
    for (uint32_t y = 0; y < h; ++y) rows[y] = image.rgb.data() + size_t(y) * w * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace quib
