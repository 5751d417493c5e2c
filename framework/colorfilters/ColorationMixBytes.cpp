#include "framework/colorfilters/ColorationMixBytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace colorationmix {

#if defined(__x86_64__)

namespace {

constexpr int kRun = 64;
// Pixels of at most this many bytes: a run is at most 16 vectors, 8 pairs.
constexpr int kMaxPixelBytes = 16;

#define TVRK_BYTES_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define TVRK_BYTES_INLINE TVRK_BYTES_TARGET inline __attribute__((always_inline))

// One channel filter as the byte rows run it, with everything it reads laid out for
// them: where its sample lies in the run's bytes, its read map and its colour table a
// sample, each as 256 bytes.
struct alignas(64) Prepared
{
    uint8_t read[256]; // the level the curve reads for every sample
    uint8_t colour[3][256];
    uint8_t index[kRun]; // lane i: byte (i x pixel bytes + sample) of its pair of vectors
    uint64_t pairs[8];   // lanes whose byte lies in pair p
    int pairCount;
    bool hasRead;
    int inkCode;
    ByteMethod method;
    uint32_t fullValue;
};

// Where sample `sample` of each of a run's pixels lies in the run's bytes.
void PlaceSample(int pixelBytes, int sample, Prepared& p)
{
    std::fill(std::begin(p.pairs), std::end(p.pairs), uint64_t{0});
    p.pairCount = 0;
    for (int i = 0; i < kRun; ++i) {
        const int byte = i * pixelBytes + sample;
        p.index[i] = static_cast<uint8_t>(byte & 127);
        p.pairs[byte >> 7] |= uint64_t{1} << i;
        p.pairCount = std::max(p.pairCount, (byte >> 7) + 1);
    }
}

// The level a curve gives each 8-bit sample, as the rows read it; false when a level
// would not be a byte.
bool ReadMap(const RowChannel& g, uint8_t* map)
{
    for (uint32_t v = 0; v < 256; ++v) {
        const uint32_t entry = static_cast<uint32_t>(g.lut[g.readCode == 1 ? v * 257u : v]);
        const uint32_t level = 255u - (entry >> 8);
        if (level > 255u)
            return false;
        map[v] = static_cast<uint8_t>(level);
    }
    return true;
}

TVRK_BYTES_INLINE __m512i Lookup(const uint8_t* table, __m512i index)
{
    const __m512i low =
        _mm512_permutex2var_epi8(_mm512_load_si512(table), index, _mm512_load_si512(table + 64));
    const __m512i high =
        _mm512_permutex2var_epi8(_mm512_load_si512(table + 128), index, _mm512_load_si512(table + 192));
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// Sample p of every pixel of the run, out of the run's vectors.
TVRK_BYTES_INLINE __m512i Extract(const __m512i* run, const Prepared& p)
{
    const __m512i index = _mm512_load_si512(p.index);
    __m512i samples = _mm512_setzero_si512();
    for (int pair = 0; pair < p.pairCount; ++pair)
        samples = _mm512_mask_mov_epi8(samples, p.pairs[pair],
                                       _mm512_permutex2var_epi8(run[2 * pair], index, run[2 * pair + 1]));
    return samples;
}

// A run's bytes on 16-bit lanes, in two halves that Bytes puts back in their places
// (each 128-bit lane's low and high eight bytes).
TVRK_BYTES_INLINE __m512i Low16(__m512i bytes)
{
    return _mm512_unpacklo_epi8(bytes, _mm512_setzero_si512());
}

TVRK_BYTES_INLINE __m512i High16(__m512i bytes)
{
    return _mm512_unpackhi_epi8(bytes, _mm512_setzero_si512());
}

// Values of at most 255.
TVRK_BYTES_INLINE __m512i Bytes(__m512i low, __m512i high)
{
    return _mm512_packus_epi16(low, high);
}

// (a x b + 255) >> 8 on 16-bit lanes.
TVRK_BYTES_INLINE __m512i Product(__m512i a, __m512i b)
{
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, b), _mm512_set1_epi16(255)), 8);
}

struct Limits
{
    uint32_t support;
    uint32_t maxInk;
};

// The ink of a run's levels (16-bit lanes), as the mixer's ink codes give it.
TVRK_BYTES_INLINE __m512i Ink(int code, __m512i level, __m512i& sum, uint32_t full, const Limits& limits)
{
    const __m512i white = _mm512_set1_epi16(255);
    switch (code) {
    case 1:
    case 6:
        return _mm512_setzero_si512();
    case 4:
        return white;
    case 2: {
        const uint32_t amount = (limits.support * (((full + 1u) * 255u) >> 8) + 255u) >> 8;
        const __m512i room = _mm512_sub_epi16(_mm512_set1_epi16(static_cast<int16_t>(limits.maxInk)), sum);
        return _mm512_sub_epi16(white,
                                _mm512_min_epu16(room, _mm512_set1_epi16(static_cast<int16_t>(amount))));
    }
    case 3: {
        const __m512i amount =
            Product(_mm512_set1_epi16(static_cast<int16_t>(limits.support)),
                    Product(_mm512_sub_epi16(white, level), _mm512_set1_epi16(static_cast<int16_t>(full))));
        const __m512i room = _mm512_sub_epi16(_mm512_set1_epi16(static_cast<int16_t>(limits.maxInk)), sum);
        const __m512i q = _mm512_min_epu16(room, amount);
        const __mmask32 none = _mm512_cmpeq_epi16_mask(level, white);
        sum = _mm512_mask_blend_epi16(none, _mm512_add_epi16(sum, q), sum);
        return _mm512_mask_blend_epi16(none, _mm512_sub_epi16(white, q), level);
    }
    default:
        return level;
    }
}

TVRK_BYTES_TARGET void Run(bool copyBase, const Limits& limits, const Prepared* channels, size_t count,
                           const Prepared* base, const NImageDesc& source, const NImageDesc& destination)
{
    const int pixelBytes = source.columnStep;
    const size_t lastPixel = static_cast<size_t>(source.channels);
    const std::ptrdiff_t destinationColumn = destination.columnStep;
    const std::ptrdiff_t step = destination.sampleStep;
    alignas(64) uint8_t bytes[kMaxPixelBytes * kRun] = {};
    alignas(64) uint8_t out[3][kRun];
    __m512i run[kMaxPixelBytes];
    // Whole pairs of vectors: the last pair's second vector may hold no pixel's sample.
    const int vectors = (pixelBytes + 1) & ~1;
    for (int32_t row = 0; row < destination.height; ++row) {
        const uint8_t* sourceRow =
            static_cast<const uint8_t*>(source.data) + static_cast<std::ptrdiff_t>(row) * source.rowStep;
        uint8_t* destinationRow =
            static_cast<uint8_t*>(destination.data) + static_cast<std::ptrdiff_t>(row) * destination.rowStep;
        for (int32_t first = 0; first < destination.width; first += kRun) {
            const int n = std::min(kRun, destination.width - first);
            // The run's pixels up to the last one's own samples.
            std::memcpy(bytes, sourceRow + static_cast<std::ptrdiff_t>(first) * pixelBytes,
                        static_cast<size_t>(n - 1) * static_cast<size_t>(pixelBytes) + lastPixel);
            for (int v = 0; v < vectors; ++v)
                run[v] = _mm512_load_si512(bytes + 64 * v);
            __m512i colour[3];
            for (int k = 0; k < 3; ++k)
                colour[k] = copyBase ? Extract(run, base[k]) : _mm512_set1_epi8(static_cast<char>(0xFF));
            __m512i sumLow = _mm512_setzero_si512();
            __m512i sumHigh = _mm512_setzero_si512();
            for (size_t c = 0; c < count; ++c) {
                const Prepared& p = channels[c];
                __m512i level = Extract(run, p);
                if (p.hasRead)
                    level = Lookup(p.read, level);
                if (p.inkCode != 0 && p.inkCode != 5)
                    level = Bytes(Ink(p.inkCode, Low16(level), sumLow, p.fullValue, limits),
                                  Ink(p.inkCode, High16(level), sumHigh, p.fullValue, limits));
                level = _mm512_min_epu8(level, _mm512_set1_epi8(static_cast<char>(p.fullValue)));
                if (p.method == ByteMethod::None)
                    continue;
                const __mmask64 inked =
                    _mm512_cmpneq_epi8_mask(level, _mm512_set1_epi8(static_cast<char>(0xFF)));
                for (int k = 0; k < 3; ++k) {
                    const __m512i c8 = Lookup(p.colour[k], level);
                    __m512i mixed;
                    if (p.method == ByteMethod::Multiply)
                        mixed = Bytes(Product(Low16(colour[k]), Low16(c8)),
                                      Product(High16(colour[k]), High16(c8)));
                    else if (p.method == ByteMethod::Add)
                        mixed = _mm512_subs_epu8(
                            colour[k], _mm512_sub_epi8(_mm512_set1_epi8(static_cast<char>(0xFF)), c8));
                    else
                        mixed = c8;
                    colour[k] = _mm512_mask_blend_epi8(inked, colour[k], mixed);
                }
            }
            for (int k = 0; k < 3; ++k)
                _mm512_store_si512(out[k], colour[k]);
            uint8_t* pixel = destinationRow + static_cast<std::ptrdiff_t>(first) * destinationColumn;
            for (int i = 0; i < n; ++i, pixel += destinationColumn) {
                pixel[0] = out[0][i];
                pixel[step] = out[1][i];
                pixel[2 * step] = out[2][i];
            }
        }
    }
}

} // namespace

bool HasByteRows()
{
    return tvrk::base::CpuRunsPath(tvrk::base::CpuPath::Avx512Vbmi);
}

bool MixByteRows(const RowSettings& settings, const ByteRowChannel* channels, size_t count,
                 const NImageDesc& source, const NImageDesc& destination)
{
    static const bool has = HasByteRows();
    if (!has)
        return false;
    // 8-bit pixels of at most 16 samples side by side into 8-bit RGB.
    if (source.depth != 8 || source.sampleStep != 1 || source.channels < 1 ||
        source.columnStep < source.channels || source.columnStep > kMaxPixelBytes || destination.depth != 8 ||
        destination.width <= 0)
        return false;
    // A constant white or a copied base, no production, a finish that does nothing here.
    const bool copyBase = settings.baseCode == 4 || settings.baseCode == 6;
    if ((!copyBase && settings.baseCode != 1) || (copyBase && source.channels < 3) ||
        settings.productionMode != 0)
        return false;
    if (FinishHasItsOwnFormat(settings.finishCode))
        return false;
    // The ink limit's products and sums on 16-bit lanes.
    if (settings.supportDensity > 255u || settings.maxInk > 32767u)
        return false;
    std::vector<Prepared> prepared(count);
    for (size_t c = 0; c < count; ++c) {
        const RowChannel& g = *channels[c].channel;
        Prepared& p = prepared[c];
        if (g.fullValue > 255u || g.sourceOffset < 0 || g.sourceOffset >= source.channels)
            return false;
        switch (g.inkCode) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            break;
        default:
            return false;
        }
        p.inkCode = g.inkCode;
        p.fullValue = g.fullValue;
        p.method = channels[c].method;
        p.hasRead = g.lut != nullptr && (g.readCode == 1 || g.readCode == 5);
        if (g.lut != nullptr && (g.readCode == 3 || g.readCode == 4))
            return false;
        if (p.hasRead && !ReadMap(g, p.read))
            return false;
        if (p.method != ByteMethod::None) {
            if (g.table == nullptr || g.tableBytes < 256 * 3)
                return false;
            const auto* table = static_cast<const uint8_t*>(g.table);
            for (int v = 0; v < 256; ++v)
                for (int k = 0; k < 3; ++k)
                    p.colour[k][v] = table[v * 3 + k];
        }
        PlaceSample(source.columnStep, g.sourceOffset, p);
    }
    Prepared base[3];
    for (int k = 0; k < 3; ++k)
        PlaceSample(source.columnStep, k, base[k]);
    const Limits limits{settings.supportDensity, settings.maxInk};
    Run(copyBase, limits, prepared.data(), count, base, source, destination);
    return true;
}

#else

bool HasByteRows()
{
    return false;
}

bool MixByteRows(const RowSettings&, const ByteRowChannel*, size_t, const NImageDesc&, const NImageDesc&)
{
    return false;
}

#endif

} // namespace colorationmix
