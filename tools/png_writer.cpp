// PNG encoding of RGBA images through libpng.
#include "tools/png_writer.h"

#include <png.h>

namespace {

// Passed to libpng as both the I/O and the error pointer, so the callbacks reach the output vector
// and the error string of the current call.
struct WriteState {
    std::vector<std::uint8_t>* out;
    std::string* error;
};

// libpng's write callback: each chunk it produces is appended, building the PNG in memory.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

// Output goes to a vector, so flushing has nothing to do.
void FlushNothing(png_structp) {}

// Records the message, then longjmps to the setjmp in EncodePng; an error handler must not return
// to libpng.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    *state->error = message;
    png_longjmp(png, 1);
}

}  // namespace

bool EncodePng(const RgbaImage& image, std::vector<std::uint8_t>& out, std::string& error)
{
    // Cleared first so every failure returns with out empty.
    out.clear();
    // The buffer must hold exactly width*height*4 bytes, since the row pointers below index it
    // without further checks.
    if (image.width <= 0 || image.height <= 0
        || image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        error = "empty or inconsistent image";
        return false;
    }

    WriteState state{&out, &error};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, nullptr);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "libpng could not start";
        return false;
    }

    // Row y starts at y*width*4; libpng reads the rows through these pointers without copying the
    // image.
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] = image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4;

    // libpng reports errors by longjmp; nothing with a destructor is created
    // between here and the end of the writes.
    if (setjmp(png_jmpbuf(png))) {
        // Reached by longjmp from OnPngError, with error already set; the partial output is
        // discarded.
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &state, AppendBytes, FlushNothing);
    // Level 9 is zlib's strongest compression.
    png_set_compression_level(png, 9);
    // 8 bits per channel RGBA, no interlacing, matching the RgbaImage layout.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
