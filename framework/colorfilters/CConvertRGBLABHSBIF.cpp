#include "framework/colorfilters/CConvertRGBLABHSBIF.h"

#include "framework/colorfilters/PlaneWalk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kCubeEntries = 71369;

} // namespace

struct CConvertRGBLABHSBIF::Tables
{
    double m_linear[256];
    std::vector<float> m_tx, m_ty, m_tz;
    std::vector<int32_t> m_quotient; // [k * 256 + i] = 255 k / i, 0 for i = 0
    int32_t m_hue[1536];

    Tables() : m_tx(kCubeEntries), m_ty(kCubeEntries), m_tz(kCubeEntries), m_quotient(256 * 256)
    {
        for (int v = 0; v < 256; ++v) {
            const double c = v / 255.0;
            m_linear[v] = c > 0.04045 ? 100 * std::pow((c + 0.055) / 1.055, 2.4) : 100 * c / 12.92;
        }
        auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
        for (int32_t i = 0; i < kCubeEntries; ++i) {
            m_tx[i] = static_cast<float>(f(i * 100.0 / 6228905.0));
            m_ty[i] = static_cast<float>(f(i * 100.0 / 6553500.0));
            m_tz[i] = static_cast<float>(f(i * 100.0 / 7135647.5));
        }
        for (int32_t k = 0; k < 256; ++k)
            for (int32_t i = 0; i < 256; ++i)
                m_quotient[k * 256 + i] = i == 0 ? 0 : 255 * k / i;
        for (int32_t h = 0; h < 1536; ++h)
            m_hue[h] = h / 6;
    }
    int32_t Q(int32_t k, int32_t i) const { return m_quotient[k * 256 + i]; }
};

namespace {

const CConvertRGBLABHSBIF::Tables& SharedTables()
{
    static const CConvertRGBLABHSBIF::Tables tables; // built once, thread-safely
    return tables;
}

int32_t CubeIndex(float value)
{
    const auto index = static_cast<int32_t>(value * 65535.0f / 100.0f + 0.5f);
    return std::clamp(index, 0, kCubeEntries - 1);
}

// L, a and b, then hue, saturation, brightness (the largest component) and lightness of
// one 8-bit RGB colour.
void DeriveValues(const CConvertRGBLABHSBIF::Tables& t, int32_t r, int32_t g, int32_t b, uint8_t out[7])
{
    const double rl = t.m_linear[r], gl = t.m_linear[g], bl = t.m_linear[b];
    const auto x = static_cast<float>(0.4124 * rl + 0.3576 * gl + 0.1805 * bl);
    const auto y = static_cast<float>(0.2126 * rl + 0.7152 * gl + 0.0722 * bl);
    const auto z = static_cast<float>(0.0193 * rl + 0.1192 * gl + 0.9505 * bl);
    const float fx = t.m_tx[CubeIndex(x)], fy = t.m_ty[CubeIndex(y)], fz = t.m_tz[CubeIndex(z)];
    out[0] = static_cast<uint8_t>(static_cast<int32_t>((fy * 116 - 16) * 255 / 100));
    out[1] = static_cast<uint8_t>(static_cast<int32_t>((fx - fy) * 500 + 128));
    out[2] = static_cast<uint8_t>(static_cast<int32_t>((fy - fz) * 200 + 128));

    const int32_t max = std::max({r, g, b}), min = std::min({r, g, b}), diff = max - min;
    int32_t hue = 0, saturation = 0;
    if (max != 0) {
        saturation = t.Q(diff, max);
        if (saturation != 0) {
            const int32_t dr = t.Q(max - r, diff), dg = t.Q(max - g, diff), db = t.Q(max - b, diff);
            int32_t h;
            if (r == max && g == min)
                h = 1275 + db;
            else if (r == max)
                h = 255 - dg;
            else if (g == max && b == min)
                h = 255 + dr;
            else if (g == max)
                h = 765 - db;
            else if (r == min)
                h = 765 + dg;
            else
                h = 1275 - dr;
            hue = t.m_hue[h];
        }
    }
    out[3] = static_cast<uint8_t>(hue);
    out[4] = static_cast<uint8_t>(saturation);
    out[5] = static_cast<uint8_t>(max); // black: all four 0
    out[6] = static_cast<uint8_t>((max + min) / 2);
}

} // namespace

CConvertRGBLABHSBIF::CConvertRGBLABHSBIF() : m_tables(SharedTables()) {}

int16_t CConvertRGBLABHSBIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                        const VRect* sourceArea, const VRect* destinationArea)
{
    if (!source || !destination || !sourceArea || !destinationArea)
        return -1;
    const int32_t sourcePlanes = ImagePlaneCount(*source);
    if (sourcePlanes < 3 || ImagePlaneCount(*destination) < sourcePlanes + 7 ||
        ImageSampleBits(*source) != 8 || ImageSampleBits(*destination) != 8)
        return -1;
    const Tables& t = m_tables;
    const int32_t ss = source->PlaneStep, ds = destination->PlaneStep;
    // Designs hold few colours (a few hundred in a typical print), so the seven derived
    // values of a colour are kept in a small cache of this call's own: a hit copies them,
    // a miss works them out. The cache lives on this call's stack, so bands running at
    // once never share it.
    struct Entry
    {
        uint32_t key; // 0xRRGGBB; a value above 24 bits marks an empty slot
        uint8_t values[7];
    };
    constexpr uint32_t kSlotBits = 11;
    Entry cache[1u << kSlotBits];
    for (Entry& e : cache)
        e.key = ~0u;
    WalkPixels(*source, *sourceArea, *destination, *destinationArea, AreaRows(*destinationArea),
               AreaColumns(*destinationArea), [&](const uint8_t* s, uint8_t* d) {
                   const int32_t r = s[0], g = s[ss], b = s[2 * ss];
                   d[0] = static_cast<uint8_t>(r);
                   d[ds] = static_cast<uint8_t>(g);
                   d[2 * ds] = static_cast<uint8_t>(b);
                   const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
                   Entry& e = cache[(key * 2654435761u) >> (32 - kSlotBits)];
                   if (e.key != key) {
                       e.key = key;
                       DeriveValues(t, r, g, b, e.values);
                   }
                   for (int32_t k = 0; k < 7; ++k)
                       d[(k + 3) * ds] = e.values[k];
                   for (int32_t k = 3; k < sourcePlanes; ++k)
                       d[(k + 7) * ds] = s[k * ss];
               });
    return 0;
}
