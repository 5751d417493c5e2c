#include "platform/host/events/PlaneOps.h"

#include "platform/host/doc/SampleScale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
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

namespace {

// Where each output sample of one axis reads its source: the two neighbours and the
// weight of the second (bilinear), or the one neighbour (nearest).
struct Taps
{
    std::vector<int32_t> first, second;
    std::vector<float> weight;
};

Taps MakeTaps(int32_t out, int32_t in, bool nearest)
{
    Taps t;
    t.first.resize(size_t(out));
    t.second.resize(size_t(out));
    t.weight.resize(size_t(out));
    for (int32_t i = 0; i < out; ++i) {
        const double f = (i + 0.5) * in / out - 0.5;
        const int32_t a = std::clamp(int32_t(std::floor(f)), 0, in - 1);
        t.second[size_t(i)] = std::min(a + 1, in - 1);
        t.weight[size_t(i)] = float(std::clamp(f - a, 0.0, 1.0));
        t.first[size_t(i)] =
            nearest ? std::clamp(int32_t((int64_t(2 * i + 1) * in) / (2 * int64_t(out))), 0, in - 1) : a;
    }
    return t;
}

// A source row on the 0..1 scale of its depth.
void RowToUnit(const uint8_t* in, int32_t width, int bytes, const std::array<float, 256>& of8, float* out)
{
    if (bytes == 1) {
        for (int32_t x = 0; x < width; ++x)
            out[x] = of8[in[x]];
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        uint32_t v = 0;
        std::memcpy(&v, in + size_t(x) * size_t(bytes), size_t(bytes));
        out[x] = PlaneOps::ToUnit(v, bytes);
    }
}

// FromUnit for 8 and 16 bits without the library's rounding call: on 0..255 and
// 0..32768 a float widened to double and raised by a half is exact, so truncating it
// rounds half away from zero as lround does.
template <class T> void RowFromUnit(const float* in, int32_t width, float scale, uint8_t* out)
{
    for (int32_t x = 0; x < width; ++x) {
        const float c = std::clamp(in[x], 0.0f, 1.0f) * scale;
        const T v = T(double(c) + 0.5);
        std::memcpy(out + size_t(x) * sizeof(T), &v, sizeof(T));
    }
}

} // namespace

TiledPlane PlaneOps::Resample(const TiledPlane& src, int32_t width, int32_t height, bool nearest,
                              const std::function<void(int32_t)>& rowsDone)
{
    const int b = src.BytesPerSample();
    TiledPlane out(width, height, b, src.FillValue());
    if (src.IsEmpty() || width <= 0 || height <= 0)
        return out;
    const int32_t sw = src.Width(), sh = src.Height();
    const Taps across = MakeTaps(width, sw, nearest), down = MakeTaps(height, sh, nearest);
    std::vector<uint8_t> raw(size_t(sw) * size_t(b)), dst(size_t(width) * size_t(b));
    // Rows report in batches, so the receiver is not called for every row.
    constexpr int32_t kReportEvery = 64;
    auto report = [&](int32_t y) {
        if (rowsDone && ((y + 1) % kReportEvery == 0 || y + 1 == height))
            rowsDone((y + 1) % kReportEvery == 0 ? kReportEvery : (y + 1) % kReportEvery);
    };
    if (nearest) {
        int32_t loaded = -1;
        for (int32_t y = 0; y < height; ++y) {
            const int32_t sy = down.first[size_t(y)];
            if (loaded != sy)
                src.ReadRow(sy, 0, sw, raw.data()), loaded = sy;
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(dst.data() + size_t(x) * size_t(b),
                            raw.data() + size_t(across.first[size_t(x)]) * size_t(b), size_t(b));
            out.WriteRow(y, 0, width, dst.data());
            report(y);
        }
        return out;
    }
    // Separable: each source row is blended across once, into the output's width, and
    // kept while the output rows below still read it; each output row then blends two
    // of those down. The products and sums are the ones a sample-by-sample bilinear
    // takes, in the same order, so the result is the same to the bit.
    std::array<float, 256> of8{};
    for (uint32_t v = 0; v < 256; ++v)
        of8[v] = ToUnit(v, 1);
    std::vector<float> unit(static_cast<size_t>(sw)), mix(static_cast<size_t>(width));
    struct Blended
    {
        int32_t row = -1;
        std::vector<float> v;
    };
    Blended upper, lower;
    upper.v.resize(size_t(width));
    lower.v.resize(size_t(width));
    auto blendAcross = [&](int32_t sy, Blended& into) {
        src.ReadRow(sy, 0, sw, raw.data());
        RowToUnit(raw.data(), sw, b, of8, unit.data());
        for (int32_t x = 0; x < width; ++x) {
            const float t = across.weight[size_t(x)];
            into.v[size_t(x)] =
                unit[size_t(across.first[size_t(x)])] * (1 - t) + unit[size_t(across.second[size_t(x)])] * t;
        }
        into.row = sy;
    };
    for (int32_t y = 0; y < height; ++y) {
        const int32_t y0 = down.first[size_t(y)], y1 = down.second[size_t(y)];
        if (upper.row != y0) {
            if (lower.row == y0)
                std::swap(upper, lower);
            else
                blendAcross(y0, upper);
        }
        if (lower.row != y1) {
            if (y1 == y0)
                lower.v = upper.v, lower.row = y1;
            else
                blendAcross(y1, lower);
        }
        const float t = down.weight[size_t(y)];
        for (int32_t x = 0; x < width; ++x)
            mix[size_t(x)] = upper.v[size_t(x)] * (1 - t) + lower.v[size_t(x)] * t;
        if (b == 1)
            RowFromUnit<uint8_t>(mix.data(), width, 255.0f, dst.data());
        else if (b == 2)
            RowFromUnit<uint16_t>(mix.data(), width, 32768.0f, dst.data());
        else
            std::memcpy(dst.data(), mix.data(), dst.size());
        out.WriteRow(y, 0, width, dst.data());
        report(y);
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
