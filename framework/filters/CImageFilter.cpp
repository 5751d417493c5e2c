/*
 * Gives every filter a working default: FilterTile copies pixels unchanged, the source request
 * asks for the output area itself, and the turn hooks do nothing. A derived class replaces the
 * parts it needs. Lock and Unlock share m_lock, so they exclude each other only on the same filter
 * object and have to be called in pairs.
 */
#include "framework/filters/CImageFilter.h"

#include "framework/filters/ImageRecords.h"

#include <cstring>

void CImageFilter::SetParameters(const void*) {}

void* CImageFilter::GetParameters()
{
    return nullptr;
}

int16_t CImageFilter::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                       int32_t& sourceMode, const VRect& bounds,
                                       const ChannelSelection& channels, int32_t mode)
{
    sourceBounds = bounds;
    sourceChannels = channels;
    sourceMode = mode;
    return 0;
}

int16_t CImageFilter::MapRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                                 const VRect& bounds, const ChannelSelection& channels, int32_t mode)
{
    // The qualified call bypasses virtual dispatch, so a derived GetSourceRequest has no effect on
    // MapRequest.
    return CImageFilter::GetSourceRequest(sourceBounds, sourceChannels, sourceMode, bounds, channels, mode);
}

int16_t CImageFilter::End()
{
    return 0;
}

bool CImageFilter::FiltersTilesInTurn()
{
    return false;
}

void CImageFilter::OpenTurn(int64_t) {}

void CImageFilter::CloseTurn() {}

int16_t CImageFilter::CommitTurn(int64_t)
{
    return 0;
}

void CImageFilter::DropTurns() {}

int16_t CImageFilter::FilterTile(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea)
{
    if (!source || !destination || !sourceArea || !destinationArea)
        return -1;
    const int32_t n = ImagePlaneCount(*destination);
    // Copying n bytes a pixel out of a record with fewer planes, or out of
    // wider samples, would read past the source's pixels.
    if (n == 0 || ImagePlaneCount(*source) != n || ImageSampleBits(*source) != 8 ||
        ImageSampleBits(*destination) != 8)
        return -1;
    // The extent comes from the destination area alone, so the source must hold that many rows and
    // columns from its starting corner. The layout was checked first: an empty area with an
    // unsupported layout gives -1, not 0.
    const int32_t rows = AreaRows(*destinationArea);
    const size_t rowLength = size_t(AreaColumns(*destinationArea)) * size_t(n);
    if (rows == 0 || rowLength == 0)
        return 0;
    // Interleaved pixels lie n bytes apart: with 3 planes, a left of 10 starts 30 bytes into the
    // row.
    const uint8_t* s =
        source->Data + ptrdiff_t(sourceArea->top) * source->RowStep + ptrdiff_t(sourceArea->left) * n;
    uint8_t* d = destination->Data + ptrdiff_t(destinationArea->top) * destination->RowStep +
                 ptrdiff_t(destinationArea->left) * n;
    for (int32_t y = 0; y < rows; ++y) {
        std::memcpy(d, s, rowLength);
        s += source->RowStep;
        d += destination->RowStep;
    }
    return 0;
}

bool CImageFilter::CanFilterInBands()
{
    return true;
}

CImageFilter::DestinationUse CImageFilter::GetDestinationUse(const TImageRect*, const TImageRect&)
{
    return DestinationUse::kReads;
}

void CImageFilter::Lock()
{
    // The exchange returns the previous value: 0 means this thread took the lock, 1 that it was
    // already held and the loop tries again.
    while (m_lock.exchange(1, std::memory_order_seq_cst) != 0) {
    }
}

void CImageFilter::Unlock()
{
    m_lock.exchange(0, std::memory_order_seq_cst);
}
