/*
 * Turns rows of pixels in memory into a PNG on a stream the caller has opened. An error inside
 * libpng reaches OnPngError, which leaves the message in the caller's buffer and jumps back into
 * WritePngRows, where libpng's structures are freed and false is returned.
 */
#include "platform/print/PngRows.h"

#include <png.h>

namespace tvrk::print {

namespace {

void OnPngError(png_structp png, png_const_charp message)
{
    auto* text = static_cast<char*>(png_get_error_ptr(png));
    // Cut to the 256 bytes the caller must provide, closing zero included.
    std::snprintf(text, 256, "%s", message);
    png_longjmp(png, 1);
}

// Replaces libpng's own handler, which would print to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

} // namespace

// Only plain values live here, as libpng leaves by a long jump.
bool WritePngRows(FILE* f, const PngRowsFormat& format, const uint8_t* rows, size_t rowBytes, char* text)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, text, &OnPngError, &OnPngWarning);
    if (!png) {
        std::snprintf(text, 256, "cannot start libpng");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // The jump target must be set before the calls below, as an error in them lands here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    if (format.compression >= 0)
        png_set_compression_level(png, format.compression);
    png_set_IHDR(png, info, format.width, format.height, format.bits,
                 format.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (format.pixelsPerMetre)
        png_set_pHYs(png, info, format.pixelsPerMetre, format.pixelsPerMetre, PNG_RESOLUTION_METER);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_write_info(png, info);
    for (uint32_t y = 0; y < format.height; ++y)
        png_write_row(png, rows + size_t(y) * rowBytes);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace tvrk::print
