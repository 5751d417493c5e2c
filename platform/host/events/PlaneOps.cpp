#include "platform/host/events/PlaneOps.h"

#include "platform/host/doc/SampleScale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace tvrk::host {

namespace {

// One row of samples of type In turned into samples of type Out by f.
template <class In, class Out, class F> void ConvertRow(const uint8_t* in, uint8_t* out, int32_t width, F f)
{
    for (int32_t x = 0; x < width; ++x) {
        In v;
        std::memcpy(&v, in + size_t(x) * sizeof(In), sizeof(In));
        const Out c = Out(f(v));
        std::memcpy(out + size_t(x) * sizeof(Out), &c, sizeof(Out));
    }
}

} // namespace

float PlaneOps::ToUnit(uint32_t raw, int bytes)
{
    if (bytes == 4) {
        float f;
        std::memcpy(&f, &raw, 4);
        return f;
    }
    return bytes == 2 ? float(raw) / 32768.0f : float(raw) / 255.0f;
}

uint32_t PlaneOps::FromUnit(float v, int bytes)
{
    if (bytes == 4) {
        uint32_t raw;
        std::memcpy(&raw, &v, 4);
        return raw;
    }
    const float c = std::clamp(v, 0.0f, 1.0f);
    return bytes == 2 ? uint32_t(std::lround(c * 32768.0f)) : uint32_t(std::lround(c * 255.0f));
}

TiledPlane PlaneOps::Shift(const TiledPlane& src, int32_t width, int32_t height, int32_t dx, int32_t dy,
                           uint32_t fill)
{
    // The same canvas at the same place (a crop or canvas size to what the document
    // already is): every sample stays, so the copy shares the tiles.
    if (dx == 0 && dy == 0 && width == src.Width() && height == src.Height())
        return src;
    TiledPlane out(width, height, src.BytesPerSample(), fill);
    const int b = src.BytesPerSample();
    const int32_t x0 = std::max(0, dx), x1 = std::min(width, src.Width() + dx);
    if (x1 <= x0)
        return out;
    std::vector<uint8_t> row(size_t(x1 - x0) * size_t(b));
    for (int32_t y = std::max(0, dy); y < std::min(height, src.Height() + dy); ++y) {
        src.ReadRow(y - dy, x0 - dx, x1 - x0, row.data());
        out.WriteRow(y, x0, x1 - x0, row.data());
    }
    return out;
}

TiledPlane PlaneOps::Resample(const TiledPlane& src, int32_t width, int32_t height, bool nearest)
{
    const int b = src.BytesPerSample();
    TiledPlane out(width, height, b, src.FillValue());
    if (src.IsEmpty() || width <= 0 || height <= 0)
        return out;
    const int32_t sw = src.Width(), sh = src.Height();
    std::vector<uint8_t> r0(size_t(sw) * size_t(b)), r1(r0.size()), dst(size_t(width) * size_t(b));
    auto sample = [b](const std::vector<uint8_t>& row, int32_t x) {
        uint32_t v = 0;
        std::memcpy(&v, row.data() + size_t(x) * size_t(b), size_t(b));
        return ToUnit(v, b);
    };
    int32_t loaded0 = -1, loaded1 = -1;
    for (int32_t y = 0; y < height; ++y) {
        const double fy = (y + 0.5) * sh / height - 0.5;
        int32_t y0 = std::clamp(int32_t(std::floor(fy)), 0, sh - 1);
        const int32_t y1 = std::min(y0 + 1, sh - 1);
        float ty = float(std::clamp(fy - y0, 0.0, 1.0));
        if (nearest) {
            y0 = std::clamp(int32_t((int64_t(2 * y + 1) * sh) / (2 * int64_t(height))), 0, sh - 1);
            ty = 0.0f;
        }
        if (loaded0 != y0)
            src.ReadRow(y0, 0, sw, r0.data()), loaded0 = y0;
        if (loaded1 != y1)
            src.ReadRow(y1, 0, sw, r1.data()), loaded1 = y1;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v;
            if (nearest) {
                const int32_t sx =
                    std::clamp(int32_t((int64_t(2 * x + 1) * sw) / (2 * int64_t(width))), 0, sw - 1);
                v = 0;
                std::memcpy(&v, r0.data() + size_t(sx) * size_t(b), size_t(b));
            } else {
                const double fx = (x + 0.5) * sw / width - 0.5;
                const int32_t x0 = std::clamp(int32_t(std::floor(fx)), 0, sw - 1),
                              x1 = std::min(x0 + 1, sw - 1);
                const float tx = float(std::clamp(fx - x0, 0.0, 1.0));
                const float top = sample(r0, x0) * (1 - tx) + sample(r0, x1) * tx;
                const float bottom = sample(r1, x0) * (1 - tx) + sample(r1, x1) * tx;
                v = FromUnit(top * (1 - ty) + bottom * ty, b);
            }
            std::memcpy(dst.data() + size_t(x) * size_t(b), &v, size_t(b));
        }
        out.WriteRow(y, 0, width, dst.data());
    }
    return out;
}

TiledPlane PlaneOps::Transform(const TiledPlane& src, const PixelRect& srcBounds, const PixelRect& dstBounds,
                               const double inverse[6], uint32_t fill)
{
    const int b = src.BytesPerSample();
    TiledPlane out(dstBounds.Width(), dstBounds.Height(), b, fill);
    if (src.IsEmpty() || out.IsEmpty())
        return out;
    const float outside = ToUnit(fill, b);
    auto at = [&](int32_t x, int32_t y) {
        return x < 0 || y < 0 || x >= src.Width() || y >= src.Height() ? outside : ToUnit(src.Get(x, y), b);
    };
    std::vector<uint8_t> row(size_t(out.Width()) * size_t(b));
    for (int32_t y = 0; y < out.Height(); ++y) {
        for (int32_t x = 0; x < out.Width(); ++x) {
            const double px = dstBounds.left + x + 0.5, py = dstBounds.top + y + 0.5;
            const double sx = inverse[0] * px + inverse[1] * py + inverse[2] - srcBounds.left - 0.5;
            const double sy = inverse[3] * px + inverse[4] * py + inverse[5] - srcBounds.top - 0.5;
            const int32_t x0 = int32_t(std::floor(sx)), y0 = int32_t(std::floor(sy));
            const float tx = float(sx - x0), ty = float(sy - y0);
            const float top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
            const float bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
            const uint32_t v = FromUnit(top * (1 - ty) + bottom * ty, b);
            std::memcpy(row.data() + size_t(x) * size_t(b), &v, size_t(b));
        }
        out.WriteRow(y, 0, out.Width(), row.data());
    }
    return out;
}

TiledPlane PlaneOps::ConvertDepth(const TiledPlane& src, int bytes)
{
    const int from = src.BytesPerSample();
    // 8 and 16 bits meet on the scale the files use, so a round trip keeps every value.
    auto convert = [from, bytes](uint32_t v) -> uint32_t {
        if (from == 1 && bytes == 2)
            return Scale8To16(uint8_t(v));
        if (from == 2 && bytes == 1)
            return Scale16To8(uint16_t(v));
        return FromUnit(ToUnit(v, from), bytes);
    };
    // 8-bit and float samples keep their values at their own depth, so the copy shares
    // the tiles; 16-bit ones are brought within 0..32768, which needs a pass.
    if (from == bytes && from != 2)
        return src;
    TiledPlane out(src.Width(), src.Height(), bytes, convert(src.FillValue()));
    if (src.IsEmpty())
        return out;
    const int32_t w = src.Width();
    std::vector<uint8_t> in(size_t(w) * size_t(from)), conv(size_t(w) * size_t(bytes));
    // Every 8-bit value's 16-bit one, looked up.
    std::array<uint16_t, 256> to16{};
    for (uint32_t v = 0; v < 256; ++v)
        to16[v] = Scale8To16(uint8_t(v));
    for (int32_t y = 0; y < src.Height(); ++y) {
        src.ReadRow(y, 0, w, in.data());
        if (from == 1 && bytes == 2)
            ConvertRow<uint8_t, uint16_t>(in.data(), conv.data(), w, [&](uint8_t v) { return to16[v]; });
        else if (from == 2 && bytes == 1)
            ConvertRow<uint16_t, uint8_t>(in.data(), conv.data(), w,
                                          [](uint16_t v) { return Scale16To8(v); });
        else if (from == 2 && bytes == 2)
            ConvertRow<uint16_t, uint16_t>(in.data(), conv.data(), w,
                                           [](uint16_t v) { return std::min<uint16_t>(v, 32768); });
        else
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, in.data() + size_t(x) * size_t(from), size_t(from));
                const uint32_t c = convert(v);
                std::memcpy(conv.data() + size_t(x) * size_t(bytes), &c, size_t(bytes));
            }
        out.WriteRow(y, 0, w, conv.data());
    }
    return out;
}

} // namespace tvrk::host
