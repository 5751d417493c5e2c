#pragma once
// Rows into a PNG file through libpng: the one place that drives libpng's writer, for
// printed pages and for the host's PNG export of documents.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tvrk::print {

struct PngRowsFormat
{
    uint32_t width = 0;
    uint32_t height = 0;
    int bits = 8;                // 8 or 16 (16-bit samples most significant byte first)
    bool grey = false;           // one grey sample a pixel, else RGB
    uint32_t pixelsPerMetre = 0; // the pHYs chunk; 0 writes none
    int compression = -1;        // zlib's level; -1 takes libpng's
};

// Writes the rows (rowBytes apart, height of them) to f, marked as sRGB; false with
// libpng's message in text (256 bytes) when it fails. f stays open.
bool WritePngRows(FILE* f, const PngRowsFormat& format, const uint8_t* rows, size_t rowBytes, char* text);

} // namespace tvrk::print
