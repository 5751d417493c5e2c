#pragma once
// The median kernel: each pixel of the ink channel becomes the median of the
// (2r + 1) x (2r + 1) window around it in one plane of the source. Its source
// area is the destination area grown by r on every side; amount, mode, levels,
// contrast, plain ink and mask take no part in its output.
//
// A tile keeps its working state (a 256-count histogram of the window that
// slides along each row) in the call, never in the kernel object, so bands of
// one tile may run at once (RunMedianInStrips). The window is read from plane k
// only; samples of another depth than 8 bits give 30005 and a window of more
// than 2^31 samples -108, nothing written.

#include "framework/separation/CSeparationIF.h"

#include <cstdint>

struct SepMedianParams
{
    int32_t sourceKind;
    int32_t amount; // always 255
    int32_t mode;
    int32_t plane; // -1 none
    uint8_t levels[256];
    double contrast;
    bool plainInk;
    int32_t radius; // 0: nothing to do
};
static_assert(sizeof(SepMedianParams) == 288);

inline constexpr int16_t kMedianDepthMismatch = 30005;

class CMedianIF : public TSeparationKernel<SepMedianParams>
{
public:
    CMedianIF();
    ~CMedianIF() override;

    // The destination area grown by the radius on every side; the plane
    // selection as given; the count left as it is.
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;

    // clamp(a + b - 255, 0, 255).
    static int32_t CombineAdd(int32_t a, int32_t b);
    // v = b - e x scale255(a, d): 255 from 256 on, else 255 - scale255(255 -
    // max(v, 0), mask).
    static int32_t CombineScaled(int32_t a, int32_t b, int32_t mask, int32_t d, int32_t e);
    int32_t NoOperation() const { return 0; }
    int16_t FilterTileMedian(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea) const;
    static void SortValues(int32_t* values, int32_t n);
    // The element of rank (n - 1) / 2 (the values are reordered).
    static uint8_t SelectMedian(uint8_t* values, int32_t n);
    // Sorts values[lo..hi] ascending: 0, or -50 (nothing changed) when lo >= hi.
    static int32_t QuickSortRange(int32_t* values, int32_t lo, int32_t hi);
};

// The median kernel over bands of the destination area: each band reads the
// rows of the source area that its own rows need (the source area's top and
// left give where the destination area's window starts).
int16_t RunMedianInStrips(CMedianIF& kernel, const TImageRect* source, const TImageRect* destination,
                          const VRect* sourceArea, const VRect* destinationArea);
