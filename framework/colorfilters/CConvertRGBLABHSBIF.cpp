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
// X, Y and Z of linear sRGB, a row each.
constexpr double kToXyz[3][3] = {
    {0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};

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
    const auto mix = [rl, gl, bl](const double k[3]) {
        return static_cast<float>(k[0] * rl + k[1] * gl + k[2] * bl);
    };
    const float x = mix(kToXyz[0]), y = mix(kToXyz[1]), z = mix(kToXyz[2]);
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
    // Planes side by side are copied a row at a time; pixels one after another as they go.
    const bool rowsApart = row.step == 1 && row.outStep == 1;
    if (rowsApart)
        for (int32_t k = 0; k < 3; ++k)
            std::memmove(row.copy[k],
                         k == 0   ? row.r
                         : k == 1 ? row.g
                                  : row.b,
                         static_cast<size_t>(row.count));
    for (int32_t x = 0; x < row.count; ++x) {
        const ptrdiff_t at = x * row.step, to = x * row.outStep;
        const uint8_t r = row.r[at], g = row.g[at], b = row.b[at];
        if (!rowsApart) {
            row.copy[0][to] = r;
            row.copy[1][to] = g;
            row.copy[2][to] = b;
        }
        const uint8_t* values = cache.Values(t, r, g, b);
        for (int32_t k = 0; k < 7; ++k)
            row.out[k][to] = values[k];
    }
}

#ifdef TVRK_EXPANSION_VECTORS

#define TVRK_SSE41 __attribute__((target("sse4.1"), always_inline)) inline

// 255 k / i, 0 for i = 0: a correctly rounded float division truncated, which is exact for
// k and i up to 255 (a true quotient lies at least 1/255 from the next integer, the
// rounding moves it less than 1/256).
TVRK_SSE41 __m128i Quotient4(__m128i k, __m128i i)
{
    const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(_mm_sub_epi32(_mm_slli_epi32(k, 8), k)), _mm_cvtepi32_ps(i));
    return _mm_andnot_si128(_mm_cmpeq_epi32(i, _mm_setzero_si128()), _mm_cvttps_epi32(q));
}

// L, a and b of four colours from their cube-root values, as DeriveValues works them out.
TVRK_SSE41 void LabOf4(__m128 fx, __m128 fy, __m128 fz, __m128i out[3])
{
    out[0] = _mm_cvttps_epi32(_mm_div_ps(
        _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(fy, _mm_set1_ps(116)), _mm_set1_ps(16)), _mm_set1_ps(255)),
        _mm_set1_ps(100)));
    out[1] = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(fx, fy), _mm_set1_ps(500)), _mm_set1_ps(128)));
    out[2] = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(fy, fz), _mm_set1_ps(200)), _mm_set1_ps(128)));
}

// Hue, saturation, brightness and lightness of four colours (R, G and B as 32-bit lanes),
// as DeriveValues works them out.
TVRK_SSE41 void HsbOf4(__m128i r, __m128i g, __m128i b, __m128i out[4])
{
    const __m128i max = _mm_max_epi32(_mm_max_epi32(r, g), b);
    const __m128i min = _mm_min_epi32(_mm_min_epi32(r, g), b);
    const __m128i diff = _mm_sub_epi32(max, min);
    const __m128i saturation = Quotient4(diff, max);
    const __m128i dr = Quotient4(_mm_sub_epi32(max, r), diff);
    const __m128i dg = Quotient4(_mm_sub_epi32(max, g), diff);
    const __m128i db = Quotient4(_mm_sub_epi32(max, b), diff);
    const __m128i rMax = _mm_cmpeq_epi32(r, max), gMax = _mm_cmpeq_epi32(g, max);
    const __m128i rMin = _mm_cmpeq_epi32(r, min), gMin = _mm_cmpeq_epi32(g, min);
    const __m128i bMin = _mm_cmpeq_epi32(b, min);
    // The cases of DeriveValues from the last to the first, each earlier one over the later.
    __m128i h = _mm_sub_epi32(_mm_set1_epi32(1275), dr);
    h = _mm_blendv_epi8(h, _mm_add_epi32(_mm_set1_epi32(765), dg), rMin);
    h = _mm_blendv_epi8(h, _mm_sub_epi32(_mm_set1_epi32(765), db), gMax);
    h = _mm_blendv_epi8(h, _mm_add_epi32(_mm_set1_epi32(255), dr), _mm_and_si128(gMax, bMin));
    h = _mm_blendv_epi8(h, _mm_sub_epi32(_mm_set1_epi32(255), dg), rMax);
    h = _mm_blendv_epi8(h, _mm_add_epi32(_mm_set1_epi32(1275), db), _mm_and_si128(rMax, gMin));
    // h / 6 for h up to 1530: (h x 10923) >> 16 in each lane's low 16 bits (its high ones are 0).
    const __m128i hue = _mm_mulhi_epu16(h, _mm_set1_epi32(10923));
    out[0] = _mm_andnot_si128(_mm_cmpeq_epi32(saturation, _mm_setzero_si128()), hue);
    out[1] = saturation;
    out[2] = max;
    out[3] = _mm_srli_epi32(_mm_add_epi32(max, min), 1);
}

#define TVRK_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The linear values of eight samples, as two vectors of four doubles.
TVRK_AVX2 void Linear8(const Tables& t, __m256i v, __m256d& low, __m256d& high)
{
    // The masked gathers with a zero start: the plain ones start from an undefined vector.
    const __m256d zero = _mm256_setzero_pd(), all = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
    low = _mm256_mask_i32gather_pd(zero, t.m_linear, _mm256_castsi256_si128(v), all, 8);
    high = _mm256_mask_i32gather_pd(zero, t.m_linear, _mm256_extracti128_si256(v, 1), all, 8);
}

// (k0 rl + k1 gl) + k2 bl of four doubles, in that order, as a float.
TVRK_AVX2 __m128 Mix4(const double k[3], __m256d rl, __m256d gl, __m256d bl)
{
    return _mm256_cvtpd_ps(_mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(k[0]), rl), _mm256_mul_pd(_mm256_set1_pd(k[1]), gl)),
        _mm256_mul_pd(_mm256_set1_pd(k[2]), bl)));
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

// The seven values of eight colours (R, G and B as 32-bit lanes), with the arithmetic of
// DeriveValues lane by lane: the same double sums rounded to float, the same float steps
// truncated, the same quotients.
TVRK_AVX2 void Derive8(const Tables& t, __m256i r, __m256i g, __m256i b, __m256i out[7])
{
    __m256d rl0, rl1, gl0, gl1, bl0, bl1;
    Linear8(t, r, rl0, rl1);
    Linear8(t, g, gl0, gl1);
    Linear8(t, b, bl0, bl1);
    __m256 xyz[3];
    for (int32_t c = 0; c < 3; ++c)
        xyz[c] = _mm256_set_m128(Mix4(kToXyz[c], rl1, gl1, bl1), Mix4(kToXyz[c], rl0, gl0, bl0));
    const __m256 fx = Cube8(t.m_tx, xyz[0]), fy = Cube8(t.m_ty, xyz[1]), fz = Cube8(t.m_tz, xyz[2]);
    // L, a and b, and the HSB values, four lanes at a time.
    __m128i low[7], high[7];
    LabOf4(_mm256_castps256_ps128(fx), _mm256_castps256_ps128(fy), _mm256_castps256_ps128(fz), low);
    LabOf4(_mm256_extractf128_ps(fx, 1), _mm256_extractf128_ps(fy, 1), _mm256_extractf128_ps(fz, 1), high);
    HsbOf4(_mm256_castsi256_si128(r), _mm256_castsi256_si128(g), _mm256_castsi256_si128(b), low + 3);
    HsbOf4(_mm256_extracti128_si256(r, 1), _mm256_extracti128_si256(g, 1), _mm256_extracti128_si256(b, 1),
           high + 3);
    for (int32_t k = 0; k < 7; ++k)
        out[k] = _mm256_set_m128i(high[k], low[k]);
}

// The low bytes of sixteen 32-bit lanes (two vectors of eight) in order.
TVRK_AVX2 __m128i LowBytes16(__m256i low, __m256i high)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i words = _mm256_permute4x64_epi64(
        _mm256_packus_epi32(_mm256_and_si256(low, byte), _mm256_and_si256(high, byte)), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

TVRK_SSE41 __m128i Load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

TVRK_SSE41 void Store16(uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// 255 in every byte when the sixteen bytes are all the first one's.
TVRK_SSE41 __m128i Alike(__m128i v)
{
    return _mm_cmpeq_epi8(v, _mm_shuffle_epi8(v, _mm_setzero_si128()));
}

// The values of the last run of one colour the vector rows met.
struct RunValues
{
    uint32_t key = ~0u; // 0xRRGGBB; a value above 24 bits: none yet
    __m128i values[7] = {};
};

// Pixels x to x + 15 copied, and their values written when they are known without working
// them out: sixteen of one colour take that colour's values (from the run before or the
// cache), sixteen like the sixteen above them take those pixels' values. False: the
// values are still to be written.
TVRK_SSE41 bool KnownSixteen(const Tables& t, ColourCache& cache, const Row& row, int32_t x, __m128i r,
                             __m128i g, __m128i b, RunValues& run)
{
    Store16(row.copy[0] + x, r);
    Store16(row.copy[1] + x, g);
    Store16(row.copy[2] + x, b);
    if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(Alike(r), Alike(g)), Alike(b))) == 0xFFFF) {
        const uint32_t key = uint32_t(row.r[x]) << 16 | uint32_t(row.g[x]) << 8 | row.b[x];
        if (key != run.key) {
            const uint8_t* values = cache.Values(t, row.r[x], row.g[x], row.b[x]);
            for (int32_t k = 0; k < 7; ++k)
                run.values[k] = _mm_set1_epi8(static_cast<char>(values[k]));
            run.key = key;
        }
        for (int32_t k = 0; k < 7; ++k)
            Store16(row.out[k] + x, run.values[k]);
        return true;
    }
    // Designs repeat down the page as well.
    if (!row.above[0])
        return false;
    const __m128i up = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(r, Load16(row.above[0] + x)),
                                                   _mm_cmpeq_epi8(g, Load16(row.above[1] + x))),
                                     _mm_cmpeq_epi8(b, Load16(row.above[2] + x)));
    if (_mm_movemask_epi8(up) != 0xFFFF)
        return false;
    for (int32_t k = 0; k < 7; ++k)
        Store16(row.out[k] + x, Load16(row.outAbove[k] + x));
    return true;
}

// The row's pixels from x on through the plain rows.
void RestOfRow(const Tables& t, ColourCache& cache, const Row& row, int32_t x)
{
    if (x >= row.count)
        return;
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

// The values of sixteen pixels worked out, eight lanes at a time.
__attribute__((target("avx2"))) void Avx2Sixteen(const Tables& t, __m128i r, __m128i g, __m128i b,
                                                 const Row& row, int32_t x)
{
    __m256i low[7], high[7];
    Derive8(t, _mm256_cvtepu8_epi32(r), _mm256_cvtepu8_epi32(g), _mm256_cvtepu8_epi32(b), low);
    Derive8(t, _mm256_cvtepu8_epi32(_mm_srli_si128(r, 8)), _mm256_cvtepu8_epi32(_mm_srli_si128(g, 8)),
            _mm256_cvtepu8_epi32(_mm_srli_si128(b, 8)), high);
    for (int32_t k = 0; k < 7; ++k)
        Store16(row.out[k] + x, LowBytes16(low[k], high[k]));
}

// The SSE4.1 rows: the same steps four lanes at a time, the table reads one lane at a time.

TVRK_SSE41 __m128 Mix2(const double k[3], __m128d rl, __m128d gl, __m128d bl)
{
    return _mm_cvtpd_ps(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(k[0]), rl), _mm_mul_pd(_mm_set1_pd(k[1]), gl)),
                   _mm_mul_pd(_mm_set1_pd(k[2]), bl)));
}

TVRK_SSE41 __m128 Cube4(const std::vector<float>& table, __m128 v)
{
    const __m128 scaled =
        _mm_add_ps(_mm_div_ps(_mm_mul_ps(v, _mm_set1_ps(65535.0f)), _mm_set1_ps(100.0f)), _mm_set1_ps(0.5f));
    const __m128i index = _mm_max_epi32(
        _mm_min_epi32(_mm_cvttps_epi32(scaled), _mm_set1_epi32(kCubeEntries - 1)), _mm_setzero_si128());
    const float* f = table.data();
    return _mm_set_ps(f[_mm_extract_epi32(index, 3)], f[_mm_extract_epi32(index, 2)],
                      f[_mm_extract_epi32(index, 1)], f[_mm_extract_epi32(index, 0)]);
}

// Derive8 on four colours.
TVRK_SSE41 void Derive4(const Tables& t, __m128i r, __m128i g, __m128i b, __m128i out[7])
{
    const double* lin = t.m_linear;
    const __m128d rl0 = _mm_set_pd(lin[_mm_extract_epi32(r, 1)], lin[_mm_extract_epi32(r, 0)]);
    const __m128d rl1 = _mm_set_pd(lin[_mm_extract_epi32(r, 3)], lin[_mm_extract_epi32(r, 2)]);
    const __m128d gl0 = _mm_set_pd(lin[_mm_extract_epi32(g, 1)], lin[_mm_extract_epi32(g, 0)]);
    const __m128d gl1 = _mm_set_pd(lin[_mm_extract_epi32(g, 3)], lin[_mm_extract_epi32(g, 2)]);
    const __m128d bl0 = _mm_set_pd(lin[_mm_extract_epi32(b, 1)], lin[_mm_extract_epi32(b, 0)]);
    const __m128d bl1 = _mm_set_pd(lin[_mm_extract_epi32(b, 3)], lin[_mm_extract_epi32(b, 2)]);
    __m128 xyz[3];
    for (int32_t c = 0; c < 3; ++c)
        xyz[c] = _mm_movelh_ps(Mix2(kToXyz[c], rl0, gl0, bl0), Mix2(kToXyz[c], rl1, gl1, bl1));
    const __m128 fx = Cube4(t.m_tx, xyz[0]), fy = Cube4(t.m_ty, xyz[1]), fz = Cube4(t.m_tz, xyz[2]);
    LabOf4(fx, fy, fz, out);
    HsbOf4(r, g, b, out + 3);
}

// The values of sixteen pixels worked out, four lanes at a time.
__attribute__((target("sse4.1"))) void Sse41Sixteen(const Tables& t, __m128i r, __m128i g, __m128i b,
                                                    const Row& row, int32_t x)
{
    __m128i quarters[4][7];
    Derive4(t, _mm_cvtepu8_epi32(r), _mm_cvtepu8_epi32(g), _mm_cvtepu8_epi32(b), quarters[0]);
    Derive4(t, _mm_cvtepu8_epi32(_mm_srli_si128(r, 4)), _mm_cvtepu8_epi32(_mm_srli_si128(g, 4)),
            _mm_cvtepu8_epi32(_mm_srli_si128(b, 4)), quarters[1]);
    Derive4(t, _mm_cvtepu8_epi32(_mm_srli_si128(r, 8)), _mm_cvtepu8_epi32(_mm_srli_si128(g, 8)),
            _mm_cvtepu8_epi32(_mm_srli_si128(b, 8)), quarters[2]);
    Derive4(t, _mm_cvtepu8_epi32(_mm_srli_si128(r, 12)), _mm_cvtepu8_epi32(_mm_srli_si128(g, 12)),
            _mm_cvtepu8_epi32(_mm_srli_si128(b, 12)), quarters[3]);
    const __m128i byte = _mm_set1_epi32(0xFF);
    for (int32_t k = 0; k < 7; ++k) {
        const __m128i low =
            _mm_packus_epi32(_mm_and_si128(quarters[0][k], byte), _mm_and_si128(quarters[1][k], byte));
        const __m128i high =
            _mm_packus_epi32(_mm_and_si128(quarters[2][k], byte), _mm_and_si128(quarters[3][k], byte));
        Store16(row.out[k] + x, _mm_packus_epi16(low, high));
    }
}

using SixteenFn = void (*)(const Tables& t, __m128i r, __m128i g, __m128i b, const Row& row, int32_t x);

// The vector rows: sixteen pixels at a time, those whose values are not known worked out
// by work; rows with other steps, and each row's last pixels short of sixteen, go to the
// plain rows.
TVRK_SSE41 void VectorRows(const Tables& t, ColourCache& cache, const Row& row, SixteenFn work)
{
    if (row.step != 1 || row.outStep != 1) {
        PlainExpansionRows(t, cache, row);
        return;
    }
    RunValues run;
    int32_t x = 0;
    for (; x + 16 <= row.count; x += 16) {
        const __m128i r = Load16(row.r + x), g = Load16(row.g + x), b = Load16(row.b + x);
        if (!KnownSixteen(t, cache, row, x, r, g, b, run))
            work(t, r, g, b, row, x);
    }
    RestOfRow(t, cache, row, x);
}

__attribute__((target("sse4.1"))) void Sse41ExpansionRows(const Tables& t, ColourCache& cache, const Row& row)
{
    VectorRows(t, cache, row, Sse41Sixteen);
}

__attribute__((target("avx2"))) void Avx2ExpansionRows(const Tables& t, ColourCache& cache, const Row& row)
{
    VectorRows(t, cache, row, Avx2Sixteen);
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
    static const CConvertRGBLABHSBIF::RowFn fastest =
        tvrk::base::FastestCpuPath(CConvertRGBLABHSBIF::RowPaths());
    return fastest;
}

} // namespace

std::vector<CConvertRGBLABHSBIF::RowPath> CConvertRGBLABHSBIF::RowPaths()
{
    using tvrk::base::CpuPath;
    return tvrk::base::CpuPathsOf<RowFn>({
        {CpuPath::Scalar, PlainExpansionRows},
#ifdef TVRK_EXPANSION_VECTORS
        {CpuPath::Sse41, Sse41ExpansionRows},
        {CpuPath::Avx2, Avx2ExpansionRows},
#endif
    });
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
