#pragma once
// What the large benchmarks share: the side of their documents, full layers painted
// in flat patches and noise, and a chunky RGB TIFF written row by row.
#include "platform/host/doc/Document.h"

#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tvrk::host::bench {

// TVRK_HOST_BENCH_SIDE pixels (default 512, for the smoke pass; up to 30000).
inline int32_t Side()
{
    const char* s = std::getenv("TVRK_HOST_BENCH_SIDE");
    const long n = s ? std::strtol(s, nullptr, 10) : 512;
    if (n < 64 || n > 30000)
        throw std::invalid_argument("TVRK_HOST_BENCH_SIDE: 64 to 30000 pixels");
    return int32_t(n);
}

// Adds `count` full layers to an RGB 8-bit document: colour in flat patches and
// noise, transparency in ramps. rgba, when given, receives each layer's pixels
// interleaved (one buffer per layer, bottom first).
inline void AddPaintedLayers(Document& doc, int count, std::vector<std::vector<uint8_t>>* rgba = nullptr)
{
    const int32_t side = doc.Width();
    std::vector<uint8_t> samples(static_cast<size_t>(side));
    uint32_t s = 99;
    for (int k = 0; k < count; ++k) {
        std::vector<uint8_t>* pixels =
            rgba != nullptr ? &rgba->emplace_back(size_t(side) * size_t(doc.Height()) * 4) : nullptr;
        DocLayer& l = doc.AddLayer("Layer " + std::to_string(k + 1), {0, 0, doc.Height(), side});
        for (int c = 0; c < 4; ++c) {
            TiledPlane& plane = c < 3 ? l.colorPlanes[size_t(c)] : l.transparency;
            for (int32_t y = 0; y < doc.Height(); ++y) {
                for (int32_t x = 0; x < side; ++x) {
                    s = s * 1664525u + 1013904223u;
                    const bool flat = ((x / 64) + (y / 48) + k + c) % 3 != 0;
                    samples[size_t(x)] = c == 3 ? uint8_t((x + y * 3 + k * 85) & 0xFF)
                                         : flat ? uint8_t((x / 64 * 40 + c * 70) & 0xFF)
                                                : uint8_t(s >> 24);
                    if (pixels != nullptr)
                        (*pixels)[(size_t(y) * size_t(side) + size_t(x)) * 4 + size_t(c)] =
                            samples[size_t(x)];
                }
                plane.WriteRow(y, 0, side, samples.data());
            }
        }
    }
}

// Writes a chunky 8-bit RGB TIFF of side x side pixels in strips of 64 rows; row(y,
// line) fills one interleaved row.
inline void WriteRgbTiff(const std::string& path, int32_t side, uint16_t compression,
                         const std::function<void(int32_t, std::vector<uint8_t>&)>& row)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (t == nullptr)
        throw std::runtime_error("libtiff cannot write " + path);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(side));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(side));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
    std::vector<uint8_t> line(size_t(side) * 3);
    for (int32_t y = 0; y < side; ++y) {
        row(y, line);
        TIFFWriteScanline(t, line.data(), uint32_t(y), 0);
    }
    TIFFClose(t);
}

// The document's composite (RGB 8-bit) as an uncompressed TIFF: the anchors' file.
inline void WriteCompositeTiff(const Document& doc, const std::string& path)
{
    const int32_t side = doc.Width();
    std::vector<uint8_t> planes(size_t(side) * 3);
    WriteRgbTiff(path, side, COMPRESSION_NONE, [&](int32_t y, std::vector<uint8_t>& line) {
        for (size_t c = 0; c < 3; ++c)
            doc.Channels()[c].plane.ReadRow(y, 0, side, planes.data() + c * size_t(side));
        for (size_t x = 0; x < size_t(side); ++x)
            for (size_t c = 0; c < 3; ++c)
                line[x * 3 + c] = planes[c * size_t(side) + x];
    });
}

} // namespace tvrk::host::bench
