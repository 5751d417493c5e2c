#include "framework/colorfilters/CConvertRGBLABHSBIF.h"

#include "framework/colorfilters/PlaneWalk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TVRK_EXPANSION_VECTORS 1
#endif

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

// Designs hold few colours (a few hundred in a typical print), so the seven derived values
// of a colour are kept in a small cache of one call's own: a hit copies them, a miss works
// them out. The cache lives on the call's stack, so bands running at once never share it.
struct CConvertRGBLABHSBIF::ColourCache
{
    struct Entry
    {
        uint32_t key; // 0xRRGGBB; a value above 24 bits marks an empty slot
        uint8_t values[7];
    };
    static constexpr uint32_t kSlotBits = 11;
    Entry entries[1u << kSlotBits];

    ColourCache()
    {
        for (Entry& e : entries)
            e.key = ~0u;
    }
    const uint8_t* Values(const Tables& t, int32_t r, int32_t g, int32_t b)
    {
        const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        Entry& e = entries[(key * 2654435761u) >> (32 - kSlotBits)];
        if (e.key != key) {
            e.key = key;
            DeriveValues(t, r, g, b, e.values);
        }
        return e.values;
    }
};

namespace {

using Row = CConvertRGBLABHSBIF::Row;
using ColourCache = CConvertRGBLABHSBIF::ColourCache;
using Tables = CConvertRGBLABHSBIF::Tables;

void PlainExpansionRows(const Tables& t, ColourCache& cache, const Row& row)
{
    for (int32_t x = 0; x < row.count; ++x) {
        const ptrdiff_t at = x * row.step, to = x * row.outStep;
        const uint8_t r = row.r[at], g = row.g[at], b = row.b[at];
        row.copy[0][to] = r;
        row.copy[1][to] = g;
        row.copy[2][to] = b;
        const uint8_t* values = cache.Values(t, r, g, b);
        for (int32_t k = 0; k < 7; ++k)
            row.out[k][to] = values[k];
    }
}

#ifdef TVRK_EXPANSION_VECTORS

#define TVRK_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The linear values of eight samples, as two vectors of four doubles.
TVRK_AVX2 void Linear8(const Tables& t, __m256i v, __m256d& low, __m256d& high)
{
    // The masked gathers with a zero start: the plain ones start from an undefined vector.
    const __m256d zero = _mm256_setzero_pd(), all = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
    low = _mm256_mask_i32gather_pd(zero, t.m_linear, _mm256_castsi256_si128(v), all, 8);
    high = _mm256_mask_i32gather_pd(zero, t.m_linear, _mm256_extracti128_si256(v, 1), all, 8);
}

// (kr rl + kg gl) + kb bl of four doubles, in that order.
TVRK_AVX2 __m256d Mix4(double kr, double kg, double kb, __m256d rl, __m256d gl, __m256d bl)
{
    return _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kr), rl), _mm256_mul_pd(_mm256_set1_pd(kg), gl)),
        _mm256_mul_pd(_mm256_set1_pd(kb), bl));
}

// The table's entry at the cube index of eight values (CubeIndex lane by lane).
TVRK_AVX2 __m256 Cube8(const std::vector<float>& table, __m256 v)
{
    const __m256 scaled =
        _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(v, _mm256_set1_ps(65535.0f)), _mm256_set1_ps(100.0f)),
                      _mm256_set1_ps(0.5f));
    const __m256i index =
        _mm256_max_epi32(_mm256_min_epi32(_mm256_cvttps_epi32(scaled), _mm256_set1_epi32(kCubeEntries - 1)),
                         _mm256_setzero_si256());
    return _mm256_mask_i32gather_ps(_mm256_setzero_ps(), table.data(), index,
                                    _mm256_castsi256_ps(_mm256_set1_epi32(-1)), 4);
}

// 255 k / i, 0 for i = 0: a correctly rounded float division truncated, which is exact for
// k and i up to 255 (a true quotient lies at least 1/255 from the next integer, the
// rounding moves it less than 1/256).
TVRK_AVX2 __m256i Quotient8(__m256i k, __m256i i)
{
    const __m256 q = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_slli_epi32(k, 8), k)),
                                   _mm256_cvtepi32_ps(i));
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(i, _mm256_setzero_si256()), _mm256_cvttps_epi32(q));
}

// The seven values of eight colours (R, G and B as 32-bit lanes), with the arithmetic of
// DeriveValues lane by lane: the same double sums rounded to float, the same float steps
// truncated, the same quotients.
TVRK_AVX2 void Derive8(const Tables& t, __m256i r, __m256i g, __m256i b, __m256i out[7])
{
    __m256d rl0, rl1, gl0, gl1, bl0, bl1;
    Linear8(t, r, rl0, rl1);
    Linear8(t, g, gl0, gl1);
    Linear8(t, b, bl0, bl1);
    const __m256 x = _mm256_set_m128(_mm256_cvtpd_ps(Mix4(0.4124, 0.3576, 0.1805, rl1, gl1, bl1)),
                                     _mm256_cvtpd_ps(Mix4(0.4124, 0.3576, 0.1805, rl0, gl0, bl0)));
    const __m256 y = _mm256_set_m128(_mm256_cvtpd_ps(Mix4(0.2126, 0.7152, 0.0722, rl1, gl1, bl1)),
                                     _mm256_cvtpd_ps(Mix4(0.2126, 0.7152, 0.0722, rl0, gl0, bl0)));
    const __m256 z = _mm256_set_m128(_mm256_cvtpd_ps(Mix4(0.0193, 0.1192, 0.9505, rl1, gl1, bl1)),
                                     _mm256_cvtpd_ps(Mix4(0.0193, 0.1192, 0.9505, rl0, gl0, bl0)));
    const __m256 fx = Cube8(t.m_tx, x), fy = Cube8(t.m_ty, y), fz = Cube8(t.m_tz, z);
    out[0] = _mm256_cvttps_epi32(
        _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(fy, _mm256_set1_ps(116)), _mm256_set1_ps(16)),
                                    _mm256_set1_ps(255)),
                      _mm256_set1_ps(100)));
    out[1] = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(fx, fy), _mm256_set1_ps(500)), _mm256_set1_ps(128)));
    out[2] = _mm256_cvttps_epi32(
        _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(fy, fz), _mm256_set1_ps(200)), _mm256_set1_ps(128)));

    const __m256i max = _mm256_max_epi32(_mm256_max_epi32(r, g), b);
    const __m256i min = _mm256_min_epi32(_mm256_min_epi32(r, g), b);
    const __m256i diff = _mm256_sub_epi32(max, min);
    const __m256i saturation = Quotient8(diff, max);
    const __m256i dr = Quotient8(_mm256_sub_epi32(max, r), diff);
    const __m256i dg = Quotient8(_mm256_sub_epi32(max, g), diff);
    const __m256i db = Quotient8(_mm256_sub_epi32(max, b), diff);
    const __m256i rMax = _mm256_cmpeq_epi32(r, max), gMax = _mm256_cmpeq_epi32(g, max);
    const __m256i rMin = _mm256_cmpeq_epi32(r, min), gMin = _mm256_cmpeq_epi32(g, min);
    const __m256i bMin = _mm256_cmpeq_epi32(b, min);
    // The cases of DeriveValues from the last to the first, each earlier one over the later.
    __m256i h = _mm256_sub_epi32(_mm256_set1_epi32(1275), dr);
    h = _mm256_blendv_epi8(h, _mm256_add_epi32(_mm256_set1_epi32(765), dg), rMin);
    h = _mm256_blendv_epi8(h, _mm256_sub_epi32(_mm256_set1_epi32(765), db), gMax);
    h = _mm256_blendv_epi8(h, _mm256_add_epi32(_mm256_set1_epi32(255), dr), _mm256_and_si256(gMax, bMin));
    h = _mm256_blendv_epi8(h, _mm256_sub_epi32(_mm256_set1_epi32(255), dg), rMax);
    h = _mm256_blendv_epi8(h, _mm256_add_epi32(_mm256_set1_epi32(1275), db), _mm256_and_si256(rMax, gMin));
    // h / 6 for h up to 1530: (h x 10923) >> 16 in each lane's low 16 bits (its high ones are 0).
    const __m256i hue = _mm256_mulhi_epu16(h, _mm256_set1_epi32(10923));
    out[3] = _mm256_andnot_si256(_mm256_cmpeq_epi32(saturation, _mm256_setzero_si256()), hue);
    out[4] = saturation;
    out[5] = max;
    out[6] = _mm256_srli_epi32(_mm256_add_epi32(max, min), 1);
}

// The low bytes of sixteen 32-bit lanes (two vectors of eight) in order.
TVRK_AVX2 __m128i LowBytes16(__m256i low, __m256i high)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i words = _mm256_permute4x64_epi64(
        _mm256_packus_epi32(_mm256_and_si256(low, byte), _mm256_and_si256(high, byte)), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

TVRK_AVX2 __m128i Load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("avx2"))) void Avx2ExpansionRows(const Tables& t, ColourCache& cache, const Row& row)
{
    if (row.step != 1 || row.outStep != 1) {
        PlainExpansionRows(t, cache, row);
        return;
    }
    uint32_t runKey = ~0u; // the colour whose values are in run[]
    __m128i run[7] = {};
    int32_t x = 0;
    for (; x + 16 <= row.count; x += 16) {
        const __m128i r = Load16(row.r + x), g = Load16(row.g + x), b = Load16(row.b + x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row.copy[0] + x), r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row.copy[1] + x), g);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row.copy[2] + x), b);
        const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(r, _mm_broadcastb_epi8(r)),
                                                         _mm_cmpeq_epi8(g, _mm_broadcastb_epi8(g))),
                                           _mm_cmpeq_epi8(b, _mm_broadcastb_epi8(b)));
        if (_mm_movemask_epi8(same) == 0xFFFF) {
            const uint32_t key = uint32_t(row.r[x]) << 16 | uint32_t(row.g[x]) << 8 | row.b[x];
            if (key != runKey) {
                const uint8_t* values = cache.Values(t, row.r[x], row.g[x], row.b[x]);
                for (int32_t k = 0; k < 7; ++k)
                    run[k] = _mm_set1_epi8(static_cast<char>(values[k]));
                runKey = key;
            }
            for (int32_t k = 0; k < 7; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row.out[k] + x), run[k]);
            continue;
        }
        // Designs repeat down the page as well: sixteen pixels the same as those above
        // take their values.
        if (row.above[0]) {
            const __m128i up = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(r, Load16(row.above[0] + x)),
                                                           _mm_cmpeq_epi8(g, Load16(row.above[1] + x))),
                                             _mm_cmpeq_epi8(b, Load16(row.above[2] + x)));
            if (_mm_movemask_epi8(up) == 0xFFFF) {
                for (int32_t k = 0; k < 7; ++k)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(row.out[k] + x), Load16(row.outAbove[k] + x));
                continue;
            }
        }
        __m256i low[7], high[7];
        Derive8(t, _mm256_cvtepu8_epi32(r), _mm256_cvtepu8_epi32(g), _mm256_cvtepu8_epi32(b), low);
        Derive8(t, _mm256_cvtepu8_epi32(_mm_srli_si128(r, 8)), _mm256_cvtepu8_epi32(_mm_srli_si128(g, 8)),
                _mm256_cvtepu8_epi32(_mm_srli_si128(b, 8)), high);
        for (int32_t k = 0; k < 7; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row.out[k] + x), LowBytes16(low[k], high[k]));
    }
    if (x < row.count) {
        Row rest = row;
        rest.r += x;
        rest.g += x;
        rest.b += x;
        for (uint8_t*& out : rest.out)
            out += x;
        for (uint8_t*& copy : rest.copy)
            copy += x;
        for (const uint8_t*& above : rest.above)
            above = above ? above + x : nullptr;
        for (const uint8_t*& above : rest.outAbove)
            above = above ? above + x : nullptr;
        rest.count = row.count - x;
        PlainExpansionRows(t, cache, rest);
    }
}

#endif

// A plane's row copied from the source's to the destination's.
void CopyRow(const uint8_t* from, ptrdiff_t fromStep, uint8_t* to, ptrdiff_t toStep, int32_t count)
{
    if (fromStep == 1 && toStep == 1) {
        std::memmove(to, from, static_cast<size_t>(count));
        return;
    }
    for (int32_t x = 0; x < count; ++x)
        to[x * toStep] = from[x * fromStep];
}

CConvertRGBLABHSBIF::RowFn FastestRows()
{
    static const CConvertRGBLABHSBIF::RowFn fastest = CConvertRGBLABHSBIF::RowPaths().back().run;
    return fastest;
}

} // namespace

std::vector<CConvertRGBLABHSBIF::RowPath> CConvertRGBLABHSBIF::RowPaths()
{
    std::vector<RowPath> paths{{"plain", PlainExpansionRows}};
#ifdef TVRK_EXPANSION_VECTORS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        paths.push_back({"avx2", Avx2ExpansionRows});
#endif
    return paths;
}

CConvertRGBLABHSBIF::CConvertRGBLABHSBIF() : m_tables(SharedTables()) {}

int16_t CConvertRGBLABHSBIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                        const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterTileRows(source, destination, sourceArea, destinationArea, nullptr);
}

int16_t CConvertRGBLABHSBIF::FilterTileRows(const TImageRect* source, const TImageRect* destination,
                                            const VRect* sourceArea, const VRect* destinationArea, RowFn rows)
{
    if (!source || !destination || !sourceArea || !destinationArea)
        return -1;
    const int32_t sourcePlanes = ImagePlaneCount(*source);
    if (sourcePlanes < 3 || ImagePlaneCount(*destination) < sourcePlanes + 7 ||
        ImageSampleBits(*source) != 8 || ImageSampleBits(*destination) != 8)
        return -1;
    if (!rows)
        rows = FastestRows();
    const ptrdiff_t ss = source->PlaneStep, ds = destination->PlaneStep;
    const int32_t count = AreaRows(*destinationArea), columns = AreaColumns(*destinationArea);
    const uint8_t* from = AreaStart(*source, *sourceArea);
    uint8_t* to = AreaStart(*destination, *destinationArea);
    ColourCache cache;
    Row row{};
    for (int32_t y = 0; y < count; ++y, from += source->RowStep, to += destination->RowStep) {
        if (y > 0) {
            row.above[0] = row.r;
            row.above[1] = row.g;
            row.above[2] = row.b;
            std::copy(std::begin(row.out), std::end(row.out), row.outAbove);
        }
        row.r = from;
        row.g = from + ss;
        row.b = from + 2 * ss;
        row.step = source->ColumnStep;
        for (int32_t k = 0; k < 3; ++k)
            row.copy[k] = to + k * ds;
        for (int32_t k = 0; k < 7; ++k)
            row.out[k] = to + (k + 3) * ds;
        row.outStep = destination->ColumnStep;
        row.count = columns;
        rows(m_tables, cache, row);
        for (int32_t k = 3; k < sourcePlanes; ++k)
            CopyRow(from + k * ss, source->ColumnStep, to + (k + 7) * ds, destination->ColumnStep, columns);
    }
    return 0;
}
