/*
 * Mixes a colour preview from ink planes into three destination planes. FilterTile hands its
 * arguments to FilterByMode, which picks the variant with or without lookup tables; both end in
 * the one private Filter. That checks the records, gathers the channels that can change a pixel
 * and then blends them pixel by pixel. SetParameters has to come first, as Filter reads its
 * settings from the stored record.
 */
#include "framework/colorfilters/CColorationIF.h"

#include "framework/filters/ImageRecords.h"
#include "platform/psapi/ImageModes.h"

#include <algorithm>
#include <cstring>

// Copies the bytes of the record, not what it points to: the ramps and lookup tables stay the
// caller's and must live as long as tiles are filtered. Null keeps the earlier parameters.
void CColorationIF::SetParameters(const void* params)
{
    if (params != nullptr)
        std::memcpy(&m_params, params, sizeof(m_params));
}

int16_t CColorationIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                        int32_t& sourceMode, const VRect& bounds,
                                        const ChannelSelection& channels, int32_t mode)
{
    return RequestGivenWithCompositeAndAlpha(sourceBounds, sourceChannels, sourceMode, bounds, channels,
                                             mode);
}

int16_t CColorationIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                  const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterByMode(source, destination, sourceArea, destinationArea);
}

int16_t CColorationIF::FilterByMode(const TImageRect* source, const TImageRect* destination,
                                    const VRect* sourceArea, const VRect* destinationArea)
{
    // Just the value 2 turns the lookup tables on; other modes go the direct way.
    if (m_params.mode == 2)
        return FilterWithLookup(source, destination, sourceArea, destinationArea);
    return FilterDirect(source, destination, sourceArea, destinationArea);
}

int16_t CColorationIF::FilterDirect(const TImageRect* source, const TImageRect* destination,
                                    const VRect* sourceArea, const VRect* destinationArea)
{
    return Filter(source, destination, sourceArea, destinationArea, false);
}

int16_t CColorationIF::FilterWithLookup(const TImageRect* source, const TImageRect* destination,
                                        const VRect* sourceArea, const VRect* destinationArea)
{
    return Filter(source, destination, sourceArea, destinationArea, true);
}

namespace {

// m_plane keeps the source plane number, since skipped channels make it differ from the index in
// the array. A null m_lookup means that the sample is used as it is.
struct ActiveChannel
{
    int32_t m_plane;
    int32_t m_method;
    int32_t m_opacity;
    const uint8_t* m_ramp;
    const uint8_t* m_lookup;
};

} // namespace

int16_t CColorationIF::Filter(const TImageRect* source, const TImageRect* destination,
                              const VRect* sourceArea, const VRect* destinationArea, bool withLookup)
{
    if (source == nullptr || destination == nullptr || sourceArea == nullptr || destinationArea == nullptr)
        return -1;
    // The clamp also bounds the fixed-size array filled below.
    const int32_t count = std::clamp(m_params.channelCount, 0, psapi::kMaxDocumentChannels);
    const int32_t rows = AreaRows(*destinationArea);
    const int32_t columns = AreaColumns(*destinationArea);
    // Zero channels are accepted: the working colour is then written out unmixed.
    if (ImageSampleBits(*source) != 8 || ImageSampleBits(*destination) != 8 ||
        ImagePlaneCount(*destination) < 3 || (count > 0 && ImagePlaneCount(*source) < count) ||
        AreaRows(*sourceArea) < rows || AreaColumns(*sourceArea) < columns)
        return -1;

    // The channels that can change a pixel, built once per call.
    ActiveChannel active[psapi::kMaxDocumentChannels];
    int32_t activeCount = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t method = m_params.method[k];
        if ((method != 2 && method != 3) || m_params.ramp[k] == nullptr)
            continue;
        active[activeCount++] = {k, method, std::clamp(m_params.opacity[k], 0, 255), m_params.ramp[k],
                                 withLookup ? m_params.lookup[k] : nullptr};
    }

    const uint8_t* sourceBase = source->Data;
    uint8_t* destinationBase = destination->Data;
    for (int32_t row = 0; row < rows; ++row) {
        // The row and column numbers are widened before multiplying, so that on 64-bit platforms
        // offsets in large images do not overflow 32 bits.
        const uint8_t* sourceRow = sourceBase +
                                   static_cast<ptrdiff_t>(sourceArea->top + row) * source->RowStep +
                                   static_cast<ptrdiff_t>(sourceArea->left) * source->ColumnStep;
        uint8_t* destinationRow = destinationBase +
                                  static_cast<ptrdiff_t>(destinationArea->top + row) * destination->RowStep +
                                  static_cast<ptrdiff_t>(destinationArea->left) * destination->ColumnStep;
        for (int32_t column = 0; column < columns; ++column) {
            const uint8_t* sample = sourceRow + static_cast<ptrdiff_t>(column) * source->ColumnStep;
            uint8_t* pixel = destinationRow + static_cast<ptrdiff_t>(column) * destination->ColumnStep;
            int32_t b[3];
            for (int32_t i = 0; i < 3; ++i)
                b[i] = m_params.fixedBase != 0 ? m_params.baseColor[i] : pixel[i * destination->PlaneStep];
            for (int32_t a = 0; a < activeCount; ++a) {
                const ActiveChannel& channel = active[a];
                int32_t v = sample[static_cast<ptrdiff_t>(channel.m_plane) * source->PlaneStep];
                if (channel.m_lookup != nullptr)
                    v = channel.m_lookup[v];
                // A sample of 0 gives t = 0 at opacity 255 and 255 - (32895 >> 8) = 127 at opacity
                // 128. A sample of 255 gives t = 255 at every opacity and is skipped, so ramp
                // entry 255 is never used.
                const int32_t t = 255 - (((255 - v) * channel.m_opacity + 255) >> 8);
                if (t == 255)
                    continue;
                const uint8_t* r = channel.m_ramp + 4 * t;
                if (channel.m_method == 2) {
                    // With b = 200 and r = 100 the result is 45; with 100 and 100 it would be -55
                    // and is held at 0.
                    for (int32_t i = 0; i < 3; ++i)
                        b[i] = std::max(0, b[i] + r[i] - 255);
                } else {
                    // Adding 255 before the shift lets white pass a ramp value through unchanged:
                    // b = 255 and r = 128 give 32895 >> 8 = 128.
                    for (int32_t i = 0; i < 3; ++i)
                        b[i] = (b[i] * r[i] + 255) >> 8;
                }
            }
            for (int32_t i = 0; i < 3; ++i)
                pixel[i * destination->PlaneStep] = static_cast<uint8_t>(b[i]);
        }
    }
    return 0;
}
