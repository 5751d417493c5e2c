#include "platform/host/io/TiffWriter.h"

#include "platform/base/ByteWriter.h"
#include "platform/base/FileFormatError.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PsdResources.h"
#include "platform/host/io/ResourceBlockCodec.h"
#include "platform/host/io/TiffHandle.h"

#include <tiffio.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace tvrk::host {

void TiffWriter::Write(const Document& doc, int fd, const std::string& path, bool bigEndian, bool lzw)
{
    const int16_t mode = doc.Mode();
    const int depth = doc.Depth();
    uint16_t photometric;
    switch (mode) {
    case Document::kBitmap:
        photometric = PHOTOMETRIC_MINISWHITE;
        break;
    case Document::kGrayscale:
        photometric = PHOTOMETRIC_MINISBLACK;
        break;
    case Document::kIndexed:
        photometric = PHOTOMETRIC_PALETTE;
        break;
    case Document::kRGB:
        photometric = PHOTOMETRIC_RGB;
        break;
    case Document::kCMYK:
        photometric = PHOTOMETRIC_SEPARATED;
        break;
    case Document::kLab:
        if (depth == 32)
            throw NotSupportedError("TIFF of a 32-bit Lab document");
        photometric = PHOTOMETRIC_ICCLAB;
        break;
    default:
        throw NotSupportedError("TIFF of a " +
                                std::string(mode == Document::kDuotone ? "duotone" : "multichannel") +
                                " document");
    }
    doc.UpdateComposite();
    const auto& channels = doc.Channels();
    const int comps = Document::ComponentCount(mode);
    const size_t spp = mode == Document::kBitmap ? 1 : channels.size();
    const int32_t w = doc.Width();
    const int32_t h = doc.Height();

    TiffHandle t(fd, path, bigEndian ? "wb" : "wl");
    if (!t)
        throw std::runtime_error("cannot create TIFF \"" + path + "\": " + t.LastError());
    TIFF* tif = t.Get();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(depth));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, depth == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    if (spp > size_t(comps)) {
        std::vector<uint16_t> extra(spp - size_t(comps), EXTRASAMPLE_UNSPECIFIED);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(extra.size()), extra.data());
    }
    if (mode == Document::kCMYK)
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    std::vector<uint16_t> map;
    if (mode == Document::kIndexed) {
        map.resize(768);
        for (size_t i = 0; i < 768; ++i)
            map[i] = uint16_t(doc.Palette()[i] * 257);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    if (lzw) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        if (depth == 8 || depth == 16)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        else if (depth == 32)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(doc.Resolution()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(doc.Resolution()));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (!doc.IccProfile().empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(doc.IccProfile().size()), doc.IccProfile().data());
    if (!doc.Xmp().empty())
        TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(doc.Xmp().size()), doc.Xmp().data());
    base::ByteWriter res;
    ResourceBlockCodec::Encode(PsdResources::Build(doc, false), res);
    TIFFSetField(tif, TIFFTAG_PHOTOSHOP, uint32_t(res.Bytes().size()), res.Bytes().data());

    const int bytes = doc.BytesPerSample();
    const size_t rowBytes = depth == 1 ? (size_t(w) + 7) / 8 : size_t(w) * spp * size_t(bytes);
    std::vector<uint8_t> row(rowBytes), plane(size_t(w) * 4);
    for (int32_t y = 0; y < h; ++y) {
        if (depth == 1) {
            channels[0].plane.ReadRow(y, 0, w, plane.data());
            std::memset(row.data(), 0, rowBytes);
            for (int32_t x = 0; x < w; ++x)
                if (plane[size_t(x)] < 128)
                    row[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
        } else {
            for (size_t s = 0; s < spp; ++s) {
                channels[s].plane.ReadRow(y, 0, w, plane.data());
                const bool invert = mode == Document::kCMYK && s < 4;
                for (int32_t x = 0; x < w; ++x) {
                    uint8_t* dst = row.data() + (size_t(x) * spp + s) * size_t(bytes);
                    if (bytes == 1) {
                        *dst = invert ? uint8_t(255 - plane[size_t(x)]) : plane[size_t(x)];
                    } else if (bytes == 2) {
                        uint16_t v;
                        std::memcpy(&v, plane.data() + 2 * x, 2);
                        v = ScaleHostToFile16(v);
                        if (invert)
                            v = uint16_t(65535 - v);
                        std::memcpy(dst, &v, 2);
                    } else {
                        float f;
                        std::memcpy(&f, plane.data() + 4 * x, 4);
                        if (invert)
                            f = 1.0f - f;
                        std::memcpy(dst, &f, 4);
                    }
                }
            }
        }
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0)
            throw std::runtime_error("cannot write TIFF row " + std::to_string(y) + " of \"" + path +
                                     "\": " + t.LastError());
    }
    if (!TIFFWriteDirectory(tif) || !t.Close())
        throw std::runtime_error("cannot complete TIFF \"" + path + "\": " + t.LastError());
}

} // namespace tvrk::host
