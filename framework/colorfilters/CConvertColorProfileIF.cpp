#include "framework/colorfilters/CConvertColorProfileIF.h"

#include "framework/cms/ColorConversion.h"
#include "framework/filters/ImageRecords.h"
#include "libs/geometric/PixelRects.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int16_t kMaxSpace = 5;

int32_t SpaceChannels(int16_t space)
{
    return space == 2 ? 4 : space == 4 ? 1 : 3;
}

int32_t SpaceImageMode(int16_t space)
{
    static const int32_t modes[] = {3, 6, 4, 9, 1, 5};
    return modes[space];
}

// The record as CImageFilter addresses it (plane k at k plane bytes, rows and columns from
// the data origin), in the terms of the pixel copies: bounds from (0, 0), identity table.
TImageRect AsFilterSees(const TImageRect& image)
{
    TImageRect r = image;
    r.Bounds = VRect{0, 0, INT32_MAX, INT32_MAX};
    r.LastChannel = static_cast<int16_t>(r.LastChannel - r.FirstChannel);
    r.FirstChannel = 0;
    for (int16_t i = 0; i < kImageRectChannels; ++i)
        r.ChannelTable[i] = i;
    r.Kind = 3;
    r.Depth = static_cast<int16_t>(ImageSampleBits(image));
    return r;
}

} // namespace

void CConvertColorProfileIF::SetParameters(const void* params)
{
    if (!params)
        return;
    std::memcpy(&m_parameters, params, sizeof m_parameters);
    // The names are read as zero-terminated texts: a block without terminators stops at
    // the field's end.
    m_parameters.m_sourceProfile[sizeof m_parameters.m_sourceProfile - 1] = 0;
    m_parameters.m_destinationProfile[sizeof m_parameters.m_destinationProfile - 1] = 0;
}

int16_t CConvertColorProfileIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                                 int32_t& sourceMode, const VRect& bounds,
                                                 const ChannelSelection& channels, int32_t)
{
    const int16_t space = m_parameters.m_sourceSpace;
    if (space < 0 || space > kMaxSpace)
        return -50;
    sourceBounds = bounds;
    sourceChannels = channels;
    for (ChannelListIndex list : {kChannelListComposite, kChannelListMergedComposite})
        if (sourceChannels.mask[list] != 0)
            sourceChannels.mask[list] = InheritMask;
    sourceMode = SpaceImageMode(space);
    return 0;
}

int16_t CConvertColorProfileIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                           const VRect* sourceArea, const VRect* destinationArea)
{
    if (!source || !destination || !sourceArea || !destinationArea)
        return -1;
    const int32_t depth = ImageSampleBits(*source);
    if (depth != 8 && depth != 16)
        return -1;
    const Parameters& p = m_parameters;
    if (p.m_sourceSpace < 0 || p.m_sourceSpace > kMaxSpace || p.m_destinationSpace < 0 ||
        p.m_destinationSpace > kMaxSpace)
        return -108;
    const int32_t n = SpaceChannels(p.m_sourceSpace), m = SpaceChannels(p.m_destinationSpace);
    const int32_t sourcePlanes = ImagePlaneCount(*source), destinationPlanes = ImagePlaneCount(*destination);
    if (sourcePlanes < n || destinationPlanes < m)
        return -1;
    const int32_t rows = AreaRows(*sourceArea), columns = AreaColumns(*sourceArea);
    if (rows == 0 || columns == 0)
        return 0;

    // The scratch image: the source area, four samples a pixel, interleaved, cleared. Each
    // thread keeps its own from one call to the next: a tile's scratch is too large for
    // the allocator to keep, so a fresh one would be mapped and faulted in every time.
    const int32_t sampleBytes = depth / 8, pixelBytes = 4 * sampleBytes;
    const size_t bytes =
        static_cast<size_t>(rows) * static_cast<size_t>(columns) * static_cast<size_t>(pixelBytes);
    thread_local std::vector<uint8_t> buffer;
    if (const int32_t status = tvrk::AtBoundary("CConvertColorProfileIF scratch", -108, [&] {
            if (buffer.size() < bytes)
                buffer.resize(bytes);
        }))
        return static_cast<int16_t>(status);
    std::memset(buffer.data(), 0, bytes);
    TImageRect scratch{};
    scratch.Kind = 3;
    scratch.Bounds = VRect{0, 0, rows, columns};
    scratch.FirstChannel = 0;
    scratch.LastChannel = 3;
    scratch.ColumnStep = pixelBytes;
    scratch.RowStep = columns * pixelBytes;
    scratch.PlaneStep = sampleBytes;
    for (int16_t i = 0; i < kImageRectChannels; ++i)
        scratch.ChannelTable[i] = i;
    scratch.Data = buffer.data();
    scratch.Depth = static_cast<int16_t>(depth);

    const TImageRect from = AsFilterSees(*source), to = AsFilterSees(*destination);
    const VRect whole = scratch.Bounds;
    if (const int16_t code = CopyPixelRectChannels(from, scratch, *sourceArea, whole, 0, n - 1, 0, n - 1))
        return code;

    bool converted = false;
    if (const int32_t status = tvrk::AtBoundary("CConvertColorProfileIF::FilterTile", -1, [&] {
            // The parameters only change between runs (SetParameters), so every tile and
            // band of a run reads them as they are, without a lock; the converters keep
            // what they share to themselves, so tiles and bands convert at once.
            ColorConversionArgs args(p.m_sourceSpace, p.m_destinationSpace);
            args.m_sourceProfile = p.m_sourceProfile;
            args.m_destinationProfile = p.m_destinationProfile;
            args.m_intent = static_cast<int16_t>(p.m_intent);
            args.m_blackPoint = static_cast<int8_t>(p.m_blackPoint);
            converted = StConvertPixels(&scratch, args);
        }))
        return static_cast<int16_t>(status);
    if (!converted)
        return -108;

    if (const int16_t code = CopyPixelRectChannels(scratch, to, whole, *destinationArea, 0, m - 1, 0, m - 1))
        return code;
    const int32_t extra = std::min(sourcePlanes - n, destinationPlanes - m);
    if (extra > 0)
        return CopyPixelRectChannels(from, to, *sourceArea, *destinationArea, n, n + extra - 1, m,
                                     m + extra - 1);
    return 0;
}
