/*
 * Turns a document's channel planes into one interleaved image in memory and hands it to the PNG
 * row writer. Each row is read plane by plane into floats from 0 to 1, combined by colour mode and
 * stored at 8 or 16 bits; indexed pixels skip the floats and take palette bytes directly. The
 * planes are read as they stand, so the composite must be up to date before the call.
 */
#include "platform/host/io/PngWriter.h"

#include "platform/print/PngRows.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace tvrk::host {

namespace {

// Row of channel c as floats 0..1 (Lab a and b keep their offset of 0.5).
void RowAsFloat(const Document& doc, const TiledPlane& p, int32_t y, std::vector<uint8_t>& raw, float* out)
{
    const int32_t w = doc.Width();
    // Sized for the widest sample, 4 bytes, so one buffer serves every depth. It keeps the
    // undecoded row after the call, which the indexed case in Write relies on.
    raw.resize(size_t(w) * 4);
    p.ReadRow(y, 0, w, raw.data());
    const int bytes = doc.BytesPerSample();
    for (int32_t x = 0; x < w; ++x) {
        if (bytes == 1) {
            out[x] = raw[size_t(x)] / 255.0f;
        } else if (bytes == 2) {
            uint16_t v;
            std::memcpy(&v, raw.data() + 2 * x, 2);
            // Full scale of a 16-bit sample is 32768, not 65535, so 16384 gives 0.5; anything
            // above full scale is held at 1.
            out[x] = std::min(1.0f, v / 32768.0f);
        } else {
            float f;
            std::memcpy(&f, raw.data() + 4 * x, 4);
            out[x] = std::clamp(f, 0.0f, 1.0f);
        }
    }
}

// A sample 0..1 stored at the PNG's depth (16 bits big-endian).
void Put(uint8_t* row, size_t i, bool wide, float f)
{
    // The index i counts samples, not bytes. For f = 0.5 the narrow form stores 128 (127.5
    // rounded), the wide form 32768 as the bytes 0x80 0x00.
    f = std::clamp(f, 0.0f, 1.0f);
    if (!wide) {
        row[i] = uint8_t(std::lround(f * 255.0f));
        return;
    }
    const auto v = uint16_t(std::lround(f * 65535.0f));
    row[2 * i] = uint8_t(v >> 8);
    row[2 * i + 1] = uint8_t(v);
}

// Undoes the Lab companding: a cube above 6/29, a straight line below, both meeting at about
// 0.00886. The line goes negative under 4/29; SrgbGamma clamps what comes of that.
float LabCurve(float t)
{
    return t > 6.0f / 29.0f ? t * t * t : 3.0f * (6.0f / 29.0f) * (6.0f / 29.0f) * (t - 4.0f / 29.0f);
}

// Clamping first pulls Lab colours outside the sRGB gamut to the nearest end of each component.
float SrgbGamma(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

} // namespace

void PngWriter::Write(const Document& doc, int fd, const std::string& path)
{
    const int32_t w = doc.Width();
    const int32_t h = doc.Height();
    const int16_t mode = doc.Mode();
    const bool grey = mode == Document::kBitmap || mode == Document::kGrayscale ||
                      mode == Document::kDuotone || mode == Document::kMultichannel;
    const size_t cpp = grey ? 1 : 3;
    // 16-bit and 32-bit documents give 16-bit PNGs, the others 8-bit ones.
    const bool wide = doc.Depth() >= 16;
    const size_t rowBytes = size_t(w) * cpp * (wide ? 2 : 1);
    std::vector<uint8_t> image(rowBytes * size_t(h));
    // Four row buffers cover the largest case, CMYK; multichannel uses the first as a running
    // product and the second for the ink being read.
    std::vector<std::vector<float>> rows(4, std::vector<float>(size_t(w)));
    std::vector<uint8_t> raw;
    const auto& ch = doc.Channels();
    const int comps = Document::ComponentCount(mode);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = image.data() + size_t(y) * rowBytes;
        if (mode == Document::kMultichannel) {
            // Starts at white and multiplies in each channel: two inks at 0.5 give 0.25, and a
            // document without channels comes out white.
            std::fill(rows[0].begin(), rows[0].end(), 1.0f);
            for (const auto& c : ch) {
                RowAsFloat(doc, c.plane, y, raw, rows[1].data());
                for (int32_t x = 0; x < w; ++x)
                    rows[0][size_t(x)] *= rows[1][size_t(x)];
            }
            for (int32_t x = 0; x < w; ++x)
                Put(out, size_t(x), wide, rows[0][size_t(x)]);
            continue;
        }
        for (int c = 0; c < comps; ++c)
            RowAsFloat(doc, ch[size_t(c)].plane, y, raw, rows[size_t(c)].data());
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = size_t(x);
            const size_t px = i * cpp;
            switch (mode) {
            case Document::kIndexed: {
                // Taken from the raw bytes because the float row has been divided by 255 and is no
                // longer an index.
                const uint8_t k = raw[i]; // the row of indices, as read above
                // The palette is planar, 256 reds, then 256 greens, then 256 blues: index 5 reads
                // entries 5, 261 and 517.
                out[px] = doc.Palette()[k];
                out[px + 1] = doc.Palette()[256 + size_t(k)];
                out[px + 2] = doc.Palette()[512 + size_t(k)];
                break;
            }
            case Document::kRGB:
                Put(out, px, wide, rows[0][i]);
                Put(out, px + 1, wide, rows[1][i]);
                Put(out, px + 2, wide, rows[2][i]);
                break;
            case Document::kCMYK: // stored inverted: 1 = no ink
                // Since 1 means no ink, multiplying by the black channel darkens: cyan 0.8 with
                // black 0.5 gives red 0.4.
                Put(out, px, wide, rows[0][i] * rows[3][i]);
                Put(out, px + 1, wide, rows[1][i] * rows[3][i]);
                Put(out, px + 2, wide, rows[2][i] * rows[3][i]);
                break;
            case Document::kLab: {
                // Back to Lab units: L from 0 to 100, a and b centred on zero. L = 100 with a = b
                // = 0 makes fy 1 and XYZ 0.9642, 1, 0.8249, which the matrix below turns into
                // about 1, 1, 1, white.
                const float L = rows[0][i] * 100.0f;
                const float a = (rows[1][i] - 0.5f) * 255.0f;
                const float b = (rows[2][i] - 0.5f) * 255.0f;
                const float fy = (L + 16.0f) / 116.0f;
                const float X = 0.9642f * LabCurve(fy + a / 500.0f);
                const float Y = LabCurve(fy);
                const float Z = 0.8249f * LabCurve(fy - b / 200.0f);
                // XYZ (D50) to linear sRGB, Bradford-adapted.
                const float r = 3.1339f * X - 1.6169f * Y - 0.4906f * Z;
                const float g = -0.9788f * X + 1.9161f * Y + 0.0335f * Z;
                const float bl = 0.0719f * X - 0.2290f * Y + 1.4052f * Z;
                Put(out, px, wide, SrgbGamma(r));
                Put(out, px + 1, wide, SrgbGamma(g));
                Put(out, px + 2, wide, SrgbGamma(bl));
                break;
            }
            default:
                Put(out, px, wide, rows[0][i]);
                break;
            }
        }
    }
    // The stream closes its own copy of the descriptor.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE* f = own >= 0 ? ::fdopen(own, "wb") : nullptr;
    if (!f) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        if (own >= 0)
            ::close(own);
        throw std::runtime_error("cannot write PNG \"" + path + "\": " + std::strerror(error));
    }
    char text[256] = "";
    print::PngRowsFormat format;
    format.width = uint32_t(w);
    format.height = uint32_t(h);
    format.bits = wide ? 16 : 8;
    format.grey = grey;
    const bool ok = print::WritePngRows(f, format, image.data(), rowBytes, text);
    // Closed even when writing failed, so the stream is not leaked. The result counts because
    // buffered bytes may reach the file only here, and a full disk can show up at this point.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed)
        throw std::runtime_error("cannot write PNG \"" + path +
                                 "\": " + (ok ? std::string("closing failed") : text));
}

} // namespace tvrk::host
