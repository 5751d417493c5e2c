#include "plugins/tabrion/readers/tests/TabrionFixtures.h"

#include "platform/base/PackBits.h"

#include <tiffio.h>

#include <fstream>
#include <iterator>

namespace tvrk::tabrion::fixtures {

IndexedImage Pattern(int32_t rows, int32_t columns, int used)
{
    IndexedImage image;
    image.rows = rows;
    image.columns = columns;
    image.index.resize(size_t(rows) * size_t(columns));
    // The used entries sit spread over the palette (0, 3, 6, ...) so that index order and
    // palette positions differ.
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            image.index[size_t(r) * size_t(columns) + size_t(c)] = uint8_t(((r / 2 + c / 3) % used) * 3);
    for (int i = 0; i < 256; ++i) {
        image.palette[0][i] = uint8_t(i * 7);
        image.palette[1][i] = uint8_t(255 - i);
        image.palette[2][i] = uint8_t(i * 13 + 5);
    }
    return image;
}

namespace {

void U16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void U32(std::vector<uint8_t>& out, uint32_t v)
{
    U16(out, v >> 16);
    U16(out, v & 0xffff);
}

void Tag(std::vector<uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<uint8_t> WritePsd(const IndexedImage& image, const PsdOptions& options)
{
    const auto channels = uint16_t(1 + options.extraChannels);
    std::vector<uint8_t> out;
    Tag(out, "8BPS");
    U16(out, 1);
    out.insert(out.end(), 6, 0);
    U16(out, channels);
    U32(out, uint32_t(image.rows));
    U32(out, uint32_t(image.columns));
    U16(out, 8);
    U16(out, 2);

    U32(out, options.colourModeLength);
    for (uint32_t i = 0; i < options.colourModeLength; ++i)
        out.push_back(i < 768 ? image.palette[i / 256][i % 256] : uint8_t(0xEE));

    std::vector<uint8_t> resources;
    if (!options.emptyResources) {
        // An unrelated resource first, then 1005 (both resolutions in 16.16).
        Tag(resources, "8BIM");
        U16(resources, 1034);
        U16(resources, 0);
        U32(resources, 1);
        resources.push_back(1);
        resources.push_back(0);
        if (options.resolution) {
            Tag(resources, "8BIM");
            U16(resources, 1005);
            U16(resources, 0);
            U32(resources, 16);
            U32(resources, 150u << 16);
            U16(resources, 1);
            U16(resources, 1);
            U32(resources, 150u << 16);
            U16(resources, 1);
            U16(resources, 1);
        }
    }
    U32(out, uint32_t(resources.size()));
    out.insert(out.end(), resources.begin(), resources.end());

    std::vector<uint8_t> layers;
    if (options.layerSection) {
        // Layer info length, count, one record: bounds, then channel IDs (0 and -2).
        U32(layers, 60);
        U16(layers, 1);
        for (int i = 0; i < 4; ++i)
            U32(layers, 0);
        U16(layers, 2);
        U16(layers, 0);
        U32(layers, 0);
        U16(layers, 0xFFFE);
        U32(layers, 0);
        layers.resize(64, 0);
    }
    U32(out, uint32_t(layers.size()));
    out.insert(out.end(), layers.begin(), layers.end());

    const auto rowBytes = size_t(image.columns);
    std::vector<std::vector<uint8_t>> scanlines;
    for (uint16_t ch = 0; ch < channels; ++ch)
        for (int32_t r = 0; r < image.rows; ++r) {
            if (ch == 0)
                scanlines.emplace_back(image.index.begin() + std::ptrdiff_t(size_t(r) * rowBytes),
                                       image.index.begin() + std::ptrdiff_t(size_t(r + 1) * rowBytes));
            else
                scanlines.emplace_back(rowBytes, uint8_t(255));
        }
    U16(out, options.runLength ? 1 : 0);
    if (options.runLength) {
        std::vector<std::vector<uint8_t>> coded(scanlines.size());
        for (size_t i = 0; i < scanlines.size(); ++i)
            base::PackBits::Encode(scanlines[i].data(), scanlines[i].size(), coded[i]);
        for (const auto& c : coded)
            U16(out, uint32_t(c.size()));
        for (const auto& c : coded)
            out.insert(out.end(), c.begin(), c.end());
    } else {
        for (const auto& s : scanlines)
            out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

bool WriteTiff(const std::string& path, const IndexedImage& image, const TiffOptions& options)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (t == nullptr)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(image.columns));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(image.rows));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(options.bits));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, options.compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, options.rowsPerStrip);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, options.resolution);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, options.resolution);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, options.resolutionUnit);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (options.colorMap) {
        std::vector<uint16_t> map(3 * 256);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                map[size_t(c * 256 + i)] = uint16_t(image.palette[c][i] << 8 | 0x55);
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    const size_t rowBytes = (size_t(image.columns) * size_t(options.bits) + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    bool ok = true;
    for (int32_t r = 0; r < image.rows && ok; ++r) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t c = 0; c < image.columns; ++c) {
            const uint8_t v = image.index[size_t(r) * size_t(image.columns) + size_t(c)];
            if (options.bits == 8)
                row[size_t(c)] = v;
            else
                row[size_t(c) / 2] |= uint8_t((v & 15) << (c % 2 == 0 ? 4 : 0));
        }
        ok = TIFFWriteScanline(t, row.data(), uint32_t(r), 0) >= 0;
    }
    TIFFClose(t);
    return ok;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace tvrk::tabrion::fixtures
