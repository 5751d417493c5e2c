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

using TiffRow = std::function<void(int32_t, std::vector<uint8_t>&)>;

// Appends one chunky 8-bit page of side x side pixels (RGB, or RGB and unassociated
// alpha) in strips of 64 rows; row(y, line) fills one interleaved row.
inline void WriteTiffPage(TIFF* t, int32_t side, uint16_t compression, bool alpha, const TiffRow& row)
{
    const uint16_t samples = alpha ? 4 : 3;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(side));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(side));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
    if (alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<uint8_t> line(size_t(side) * samples);
    for (int32_t y = 0; y < side; ++y) {
        row(y, line);
        TIFFWriteScanline(t, line.data(), uint32_t(y), 0);
    }
    TIFFWriteDirectory(t);
}

inline TIFF* OpenTiffForWriting(const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (t == nullptr)
        throw std::runtime_error("libtiff cannot write " + path);
    return t;
}

// Paints the composite of a document without layers (a flat document) as
// AddPaintedLayers paints a layer's colour.
inline void PaintFlat(Document& doc)
{
    const int32_t side = doc.Width();
    std::vector<uint8_t> samples(static_cast<size_t>(side));
    uint32_t s = 7;
    std::vector<DocChannel>& channels = doc.MutableChannels();
    for (int c = 0; c < 3; ++c)
        for (int32_t y = 0; y < doc.Height(); ++y) {
            for (int32_t x = 0; x < side; ++x) {
                s = s * 1664525u + 1013904223u;
                const bool flat = ((x / 64) + (y / 48) + c) % 3 != 0;
                samples[size_t(x)] = flat ? uint8_t((x / 64 * 40 + c * 70) & 0xFF) : uint8_t(s >> 24);
            }
            channels[size_t(c)].plane.WriteRow(y, 0, side, samples.data());
        }
}

// Writes a chunky 8-bit RGB TIFF of side x side pixels in strips of 64 rows; row(y,
// line) fills one interleaved row.
inline void WriteRgbTiff(const std::string& path, int32_t side, uint16_t compression, const TiffRow& row)
{
    TIFF* t = OpenTiffForWriting(path);
    WriteTiffPage(t, side, compression, false, row);
    TIFFClose(t);
}

// Interleaves the given planes' row y into line (planes.size() samples a pixel).
inline void InterleaveRow(const std::vector<const TiledPlane*>& planes, int32_t y, int32_t side,
                          std::vector<uint8_t>& scratch, std::vector<uint8_t>& line)
{
    const size_t n = planes.size(), width = size_t(side);
    scratch.resize(n * width);
    for (size_t c = 0; c < n; ++c)
        planes[c]->ReadRow(y, 0, side, scratch.data() + c * width);
    for (size_t x = 0; x < width; ++x)
        for (size_t c = 0; c < n; ++c)
            line[x * n + c] = scratch[c * width + x];
}

// The samples an anchor TIFF holds: the composite alone, or every sample the document
// holds (the composite, then each full layer as an RGB and alpha page).
enum class TiffPages { Composite, AllSamples };

// The document's composite (RGB 8-bit), and with AllSamples its layers, as an
// uncompressed TIFF: the anchors' file.
inline void WriteDocumentTiff(const Document& doc, const std::string& path,
                              TiffPages pages = TiffPages::Composite)
{
    const int32_t side = doc.Width();
    std::vector<uint8_t> scratch;
    TIFF* t = OpenTiffForWriting(path);
    std::vector<const TiledPlane*> planes;
    for (size_t c = 0; c < 3; ++c)
        planes.push_back(&doc.Channels()[c].plane);
    const auto page = [&](bool alpha) {
        WriteTiffPage(t, side, COMPRESSION_NONE, alpha, [&](int32_t y, std::vector<uint8_t>& line) {
            InterleaveRow(planes, y, side, scratch, line);
        });
    };
    page(false);
    if (pages == TiffPages::AllSamples)
        for (const DocLayer& layer : doc.Layers()) {
            planes = {&layer.colorPlanes[0], &layer.colorPlanes[1], &layer.colorPlanes[2],
                      &layer.transparency};
            page(true);
        }
    TIFFClose(t);
}

inline void WriteCompositeTiff(const Document& doc, const std::string& path)
{
    WriteDocumentTiff(doc, path, TiffPages::Composite);
}

// Reads every page of a TIFF into buffers of its own, all held until the last is read,
// as an opened document holds its layers; answers the bytes read.
inline size_t ReadTiffPages(const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (t == nullptr)
        throw std::runtime_error("libtiff cannot read " + path);
    std::vector<std::vector<uint8_t>> images;
    size_t bytes = 0;
    do {
        uint32_t height = 0;
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
        const tmsize_t line = TIFFScanlineSize(t);
        auto& image = images.emplace_back(size_t(line) * size_t(height));
        for (uint32_t y = 0; y < height; ++y)
            TIFFReadScanline(t, image.data() + size_t(y) * size_t(line), y, 0);
        bytes += image.size();
    } while (TIFFReadDirectory(t) != 0);
    TIFFClose(t);
    return bytes;
}

} // namespace tvrk::host::bench
