/*
 * Replaces each pixel by the median of a square window in one source plane. GetSourceRequest says
 * how much source that takes; FilterTile passes on to FilterTileMedian, which checks its input,
 * works out the window size and row addresses and lets SlideMedian fill the rows.
 * RunMedianInStrips cuts the destination area into bands, each of which calls FilterTileMedian
 * with the matching part of the source area. The kernel's parameters must stay unchanged while
 * bands run, since they all read them.
 */
#include "framework/separation/CMedianIF.h"

#include "framework/filters/StripRunners.h"
#include "framework/separation/SeparationPixels.h"

#include <algorithm>

namespace {

// The medians of one tile row after another by a histogram of the window that
// slides along the row: a column of w samples leaves and one enters, and the
// median moves from where it was (the same value as selecting it from the
// window's samples). Needs no memory beyond the 256 counts.
template <class WindowRow, class DestinationRow>
int16_t SlideMedian(WindowRow windowRow, DestinationRow destinationRow, int32_t rows, int32_t columns,
                    int32_t w, int32_t n, ptrdiff_t sourceColumn, ptrdiff_t sourceRow,
                    ptrdiff_t destinationColumn)
{
    // Zero-based rank of the middle sample: radius 1 gives w = 3, n = 9 and rank 4, the fifth
    // smallest.
    const int32_t rank = (n - 1) / 2;
    for (int32_t y = 0; y < rows; ++y) {
        int32_t counts[256] = {};
        const uint8_t* top = windowRow(y);
        for (int32_t i = 0; i < w; ++i)
            for (int32_t j = 0; j < w; ++j)
                ++counts[top[i * sourceRow + j * sourceColumn]];
        // median: the value m with below(m) <= rank < below(m) + counts[m].
        int32_t median = 0;
        // below is the number of window samples smaller than median; every later step has to keep
        // it so.
        int32_t below = 0;
        while (below + counts[median] <= rank)
            below += counts[median++];
        uint8_t* d = destinationRow(y);
        *d = static_cast<uint8_t>(median);
        for (int32_t x = 1; x < columns; ++x) {
            // Going from x - 1 to x drops the window's first column and adds the one just past its
            // end. That touches 2w samples instead of w x w: 6 instead of 9 for radius 1.
            const uint8_t* leaving = top + (x - 1) * sourceColumn;
            const uint8_t* entering = top + (x - 1 + w) * sourceColumn;
            for (int32_t i = 0; i < w; ++i) {
                const int32_t out = leaving[i * sourceRow];
                const int32_t in = entering[i * sourceRow];
                --counts[out];
                ++counts[in];
                // Samples equal to the median alter counts but not below. With median 10, losing a
                // 7 and gaining a 12 lowers below by 1.
                below += (in < median) - (out < median);
            }
            // Too many smaller samples: step down. This ends at value 0 at the latest, where below
            // is 0. The next loop steps up and stays under 256, because the counts add up to n,
            // which is more than rank.
            while (below > rank)
                below -= counts[--median];
            while (below + counts[median] <= rank)
                below += counts[median++];
            d += destinationColumn;
            *d = static_cast<uint8_t>(median);
        }
    }
    return 0;
}

} // namespace

CMedianIF::CMedianIF()
{
    m_params.amount = 255;
    m_params.plane = -1;
    m_params.radius = 1;
}

CMedianIF::~CMedianIF() = default;

int16_t CMedianIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t&,
                                    const VRect& bounds, const ChannelSelection& channels, int32_t)
{
    // A stored radius may hold any number: the grown area stays inside 32 bits.
    const int64_t r = std::max<int64_t>(m_params.radius, 0);
    const auto grown = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // The 64-bit sums are clamped before narrowing, so a huge radius stops at the 32-bit limits
    // instead of wrapping. A negative radius counts as 0.
    sourceBounds = VRect{grown(bounds.top - r), grown(bounds.left - r), grown(bounds.bottom + r),
                         grown(bounds.right + r)};
    sourceChannels = channels;
    return 0;
}

int16_t CMedianIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                              const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterTileMedian(source, destination, sourceArea, destinationArea);
}

int32_t CMedianIF::CombineAdd(int32_t a, int32_t b)
{
    // For example, 200 and 100 give 45, while 100 and 100 fall below zero and give 0.
    return std::clamp(a + b - 255, 0, 255);
}

int32_t CMedianIF::CombineScaled(int32_t a, int32_t b, int32_t mask, int32_t d, int32_t e)
{
    const int32_t v = b - e * Scale255(a, d);
    // Returns before mask is applied, so mask has no effect on a v of 256 or more. Below, a
    // negative v counts as 0.
    if (v >= 256)
        return 255;
    return 255 - Scale255(255 - std::max(v, 0), mask);
}

void CMedianIF::SortValues(int32_t* values, int32_t n)
{
    QuickSortRange(values, 0, n - 1);
}

uint8_t CMedianIF::SelectMedian(uint8_t* values, int32_t n)
{
    // An even n takes the lower middle: n = 4 gives k = 1. n must be at least 1, as values[k] is
    // read.
    const int32_t k = (n - 1) / 2;
    std::nth_element(values, values + k, values + n);
    return values[k];
}

int32_t CMedianIF::QuickSortRange(int32_t* values, int32_t lo, int32_t hi)
{
    if (lo >= hi)
        return -50;
    // hi is inclusive, while std::sort wants one past the end.
    std::sort(values + lo, values + hi + 1);
    return 0;
}

int16_t CMedianIF::FilterTileMedian(const TImageRect* source, const TImageRect* destination,
                                    const VRect* sourceArea, const VRect* destinationArea) const
{
    if (!source || !destination || !sourceArea || !destinationArea)
        return 0;
    const int32_t k = m_params.plane;
    const int32_t r = m_params.radius;
    // A plane outside the source's channels or a radius below 1 returns 0 with the destination
    // untouched.
    if (k < source->FirstChannel || k > source->LastChannel || r <= 0)
        return 0;
    const int32_t rows = AreaRows(*destinationArea);
    const int32_t columns = AreaColumns(*destinationArea);
    if (rows == 0 || columns == 0)
        return 0;
    // Samples are read as bytes and used directly as indexes into the 256 counts.
    if (ImageSampleBits(*source) != 8)
        return kMedianDepthMismatch;
    const int64_t w = 2 * int64_t{r} + 1;
    // n has to fit in 32 bits: radius 23169 still passes, 23170 does not.
    if (w * w > INT32_MAX)
        return -108;
    const auto n = static_cast<int32_t>(w * w);
    const ptrdiff_t sourceColumn = source->ColumnStep;
    const ptrdiff_t sourceRow = source->RowStep;
    const uint8_t* plane = source->Data + PlaneOffset(*source, k);
    const ptrdiff_t destinationColumn = destination->ColumnStep;
    // Just the source area's top and left are used. The source must hold 2r more rows and columns
    // than the destination area, since the last window reaches that far.
    const auto windowRow = [&](int32_t y) {
        return plane + static_cast<ptrdiff_t>(sourceArea->top + y) * sourceRow +
               static_cast<ptrdiff_t>(sourceArea->left) * sourceColumn;
    };
    // No plane offset is added here, unlike for the source: output goes to the plane at which the
    // destination's Data points.
    const auto destinationRow = [&](int32_t y) {
        return destination->Data + static_cast<ptrdiff_t>(destinationArea->top + y) * destination->RowStep +
               static_cast<ptrdiff_t>(destinationArea->left) * destinationColumn;
    };
    return SlideMedian(windowRow, destinationRow, rows, columns, static_cast<int32_t>(w), n, sourceColumn,
                       sourceRow, destinationColumn);
}

namespace {

// Lives on the stack of RunMedianInStrips and is read, not changed, by the bands.
struct MedianBands
{
    CMedianIF* kernel;
    VRect sourceArea;
    VRect destinationArea;
};

int32_t MedianBand(const TImageRect* source, const TImageRect* destination, const VRect*, const VRect* band,
                   void* userData)
{
    const auto& bands = *static_cast<const MedianBands*>(userData);
    // With destination top 100, source top 99 and a band of rows 120 to 130, offset is 20 and the
    // source band runs from 119 to 129.
    const int32_t offset = band->top - bands.destinationArea.top;
    const VRect sourceBand{bands.sourceArea.top + offset, bands.sourceArea.left,
                           bands.sourceArea.top + offset + (band->bottom - band->top),
                           bands.sourceArea.right};
    return bands.kernel->FilterTileMedian(source, destination, &sourceBand, band);
}

} // namespace

int16_t RunMedianInStrips(CMedianIF& kernel, const TImageRect* source, const TImageRect* destination,
                          const VRect* sourceArea, const VRect* destinationArea)
{
    // The areas are copied below, so null ones go to FilterTileMedian, which returns 0 for them.
    if (!sourceArea || !destinationArea)
        return kernel.FilterTileMedian(source, destination, sourceArea, destinationArea);
    MedianBands bands{&kernel, *sourceArea, *destinationArea};
    return RunKernelInStrips(&MedianBand, source, destination, nullptr, destinationArea, &bands,
                             kernel.CanFilterInBands());
}
