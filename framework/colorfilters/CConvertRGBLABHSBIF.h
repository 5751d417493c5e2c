#pragma once
// Expands 8-bit RGB into RGB, Lab and HSB planes: destination planes 0-2 the source's R,
// G, B; 3-5 L, a, b (sRGB, D65, L scaled to 0..255, a and b offset by 128); 6-9 hue,
// saturation, brightness and (max + min) / 2; 10 on the source's planes 3 on. The
// destination must hold the source's planes + 7, else -1 and nothing is written.
//
// Every power, cube root, division and hue mapping comes from tables (about 1.1 MB) that
// are built once per process, on first use and thread-safely, and shared read-only by
// every filter object. Tiles go by rows. The plain rows keep the values of the colours a
// call has met in a small cache of its own (a design's few hundred colours are worked out
// once per tile); the SSE4.1 and AVX2 rows take sixteen pixels at a time: a run of one colour is
// written from that colour's values, sixteen pixels the same as the sixteen above them
// take those pixels' values, any other sixteen are worked out together with the same
// arithmetic, so every way gives the same bytes.

#include "framework/filters/CImageFilter.h"
#include "platform/base/CpuPaths.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CConvertRGBLABHSBIF : public CImageFilter
{
public:
    struct Tables;
    struct ColourCache;

    // One row: the source's R, G and B, the destination's copies of them and the seven
    // derived planes written (L, a, b, hue, saturation, brightness, lightness), each with
    // its own column step; and the row above it in the same call (null for the first),
    // whose values are written already.
    struct Row
    {
        const uint8_t* r;
        const uint8_t* g;
        const uint8_t* b;
        ptrdiff_t step;
        uint8_t* copy[3];
        uint8_t* out[7];
        ptrdiff_t outStep;
        int32_t count;
        const uint8_t* above[3];
        const uint8_t* outAbove[7];
    };
    using RowFn = void (*)(const Tables& tables, ColourCache& cache, const Row& row);
    // The paths this process runs rows by: the scalar one first, then SSE4.1 and AVX2
    // where they run. The vector ones take rows whose steps are all 1 and hand any other
    // row to the scalar one.
    using RowPath = tvrk::base::CpuPathOf<RowFn>;
    static std::vector<RowPath> RowPaths();

    CConvertRGBLABHSBIF();
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    // FilterTile through the given way of running rows (null: the fastest).
    int16_t FilterTileRows(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                           const VRect* destinationArea, RowFn rows);

private:
    const Tables& m_tables;
};
