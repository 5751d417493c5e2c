#include "platform/host/io/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace tvrk::host {

namespace {

// Row of channel c as floats 0..1 (Lab a and b keep their offset of 0.5).
void RowAsFloat(const Document& doc, const TiledPlane& p, int32_t y, std::vector<uint8_t>& raw, float* out)
{
    const int32_t w = doc.Width();
    raw.resize(size_t(w) * 4);
    p.ReadRow(y, 0, w, raw.data());
    const int bytes = doc.BytesPerSample();
    for (int32_t x = 0; x < w; ++x) {
        if (bytes == 1) {
            out[x] = raw[size_t(x)] / 255.0f;
        } else if (bytes == 2) {
            uint16_t v;
            std::memcpy(&v, raw.data() + 2 * x, 2);
            out[x] = std::min(1.0f, v / 32768.0f);
        } else {
            float f;
            std::memcpy(&f, raw.data() + 4 * x, 4);
            out[x] = std::clamp(f, 0.0f, 1.0f);
        }
    }
}

uint8_t To8(float f)
{
    return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f));
}

float LabCurve(float t)
{
    return t > 6.0f / 29.0f ? t * t * t : 3.0f * (6.0f / 29.0f) * (6.0f / 29.0f) * (t - 4.0f / 29.0f);
}

float SrgbGamma(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

} // namespace

void PngWriter::Write(const Document& doc, const std::string& path)
{
    const int32_t w = doc.Width();
    const int32_t h = doc.Height();
    const int16_t mode = doc.Mode();
    const bool grey = mode == Document::kBitmap || mode == Document::kGrayscale ||
                      mode == Document::kDuotone || mode == Document::kMultichannel;
    const size_t cpp = grey ? 1 : 3;
    std::vector<uint8_t> image(size_t(w) * size_t(h) * cpp);
    std::vector<std::vector<float>> rows(4, std::vector<float>(size_t(w)));
    std::vector<uint8_t> raw;
    const auto& ch = doc.Channels();
    const int comps = Document::ComponentCount(mode);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = image.data() + size_t(y) * size_t(w) * cpp;
        if (mode == Document::kMultichannel) {
            std::fill(rows[0].begin(), rows[0].end(), 1.0f);
            for (const auto& c : ch) {
                RowAsFloat(doc, c.plane, y, raw, rows[1].data());
                for (int32_t x = 0; x < w; ++x)
                    rows[0][size_t(x)] *= rows[1][size_t(x)];
            }
            for (int32_t x = 0; x < w; ++x)
                out[x] = To8(rows[0][size_t(x)]);
            continue;
        }
        for (int c = 0; c < comps; ++c)
            RowAsFloat(doc, ch[size_t(c)].plane, y, raw, rows[size_t(c)].data());
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = size_t(x);
            uint8_t* px = out + i * cpp;
            switch (mode) {
            case Document::kIndexed: {
                const uint8_t k = raw[i]; // the row of indices, as read above
                px[0] = doc.Palette()[k];
                px[1] = doc.Palette()[256 + size_t(k)];
                px[2] = doc.Palette()[512 + size_t(k)];
                break;
            }
            case Document::kRGB:
                px[0] = To8(rows[0][i]);
                px[1] = To8(rows[1][i]);
                px[2] = To8(rows[2][i]);
                break;
            case Document::kCMYK: // stored inverted: 1 = no ink
                px[0] = To8(rows[0][i] * rows[3][i]);
                px[1] = To8(rows[1][i] * rows[3][i]);
                px[2] = To8(rows[2][i] * rows[3][i]);
                break;
            case Document::kLab: {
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
                px[0] = To8(SrgbGamma(r));
                px[1] = To8(SrgbGamma(g));
                px[2] = To8(SrgbGamma(bl));
                break;
            }
            default:
                px[0] = To8(rows[0][i]);
                break;
            }
        }
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = uint32_t(w);
    img.height = uint32_t(h);
    img.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&img, path.c_str(), 0, image.data(), 0, nullptr)) {
        const std::string msg = img.message;
        png_image_free(&img);
        throw std::runtime_error("cannot write PNG \"" + path + "\": " + msg);
    }
}

} // namespace tvrk::host
