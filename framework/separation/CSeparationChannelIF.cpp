/*
 * Turns one plane of the source tile into ink, either added to the destination or used to mask the
 * ink already there. FilterTile passes straight to FilterTileChannel, which finds the plane,
 * prepares the tile's values and ink tables, and picks one pixel operation by source kind and mode
 * before the walk starts, so no pixel has to test the mode. The destination is read and written in
 * place, which makes the result depend on what earlier filters left in it.
 */
#include "framework/separation/CSeparationChannelIF.h"

#include "framework/filters/ImageRecords.h"
#include "framework/separation/SeparationPixels.h"

#include <cstring>

CSeparationChannelIF::CSeparationChannelIF()
{
    // Until parameters name a channel, the kernel leaves tiles as they are.
    m_params.channel = -1;
}

CSeparationChannelIF::~CSeparationChannelIF() = default;

int16_t CSeparationChannelIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                               int32_t& sourceMode, const VRect& bounds,
                                               const ChannelSelection&, int32_t)
{
    return RequestSameArea(sourceBounds, sourceChannels, sourceMode, bounds, true);
}

int16_t CSeparationChannelIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                         const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterTileChannel(source, destination, sourceArea, destinationArea);
}

// FilterTileChannel takes the same result from tables, so a change to this formula has to be made
// in SepTileInks as well or the two will differ.
int32_t CSeparationChannelIF::EvaluateFull(int32_t s, int32_t value, int32_t mask, int32_t range,
                                           int32_t half, int32_t amount, int32_t sign, int32_t step) const
{
    const int32_t index = LevelIndex(255 - s, range, half);
    const int32_t ink = Scale255(255 - m_params.levels[index], amount);
    return ApplyInk(value, ink, mask, sign, step);
}

int32_t CSeparationChannelIF::EvaluatePlain(int32_t s, int32_t value, int32_t mask, int32_t amount,
                                            int32_t sign) const
{
    return ApplyInk(value, Scale255(s, amount), mask, sign, 1);
}

int16_t CSeparationChannelIF::FilterTileChannel(const TImageRect* source, const TImageRect* destination,
                                                const VRect* sourceArea, const VRect* destinationArea) const
{
    // A missing argument counts as nothing to do, not as an error.
    if (!source || !destination || !sourceArea || !destinationArea)
        return 0;
    const SepChannelParams& p = m_params;
    // Held in 64 bits so that adding 7 to a large channel number cannot overflow. A negative
    // channel is not shifted: -1 + 7 = 6 could be a plane that the source does hold.
    int64_t plane = p.channel;
    if (p.channel >= 0 && p.documentChannel)
        plane += 7;
    if (plane < source->FirstChannel || plane > source->LastChannel)
        return 0;
    const ptrdiff_t offset = PlaneOffset(*source, static_cast<int32_t>(plane));
    const SepTileValues t = MakeTileValues(p.amount, p.mode, p.contrast, p.plainInk);
    const int32_t amount = t.amount;
    const auto walk = [&](auto op) {
        WalkSeparationTile(*source, *destination, *sourceArea, *destinationArea, op);
    };
    // Mode 1 and its variants: the channel keeps ink in proportion to this
    // filter's ink for the (transformed) sample.
    // EvaluateFull with its levels look-up and division taken from a table
    // built once per tile, by the darkness 255 - s.
    const SepTileInks inks(p.levels, t);
    const auto maskBy = [&](auto sample) {
        walk([&](const uint8_t* px, int32_t m, uint8_t* d) {
            // The filter's ink is first laid on an empty 255 with sign 1, so 255 - r is its
            // strength alone. The ink already in *d is then scaled by it: *d = 55 holds 200, and r
            // = 155 gives strength 100, leaving about 78 and a new byte near 177. An empty *d of
            // 255 stays empty.
            const int32_t r = ApplyInk(255, inks.plain255[255 - sample(px[offset])], m, 1, t.step);
            *d = static_cast<uint8_t>(255 - Scale255(255 - *d, 255 - r));
        });
    };
    const auto maskPlainBy = [&](auto sample) {
        walk([&](const uint8_t* px, int32_t m, uint8_t* d) {
            const int32_t r = EvaluatePlain(sample(px[offset]), 255, m, amount, 1);
            *d = static_cast<uint8_t>(255 - Scale255(255 - *d, 255 - r));
        });
    };
    const auto same = [](int32_t s) { return s; };
    const auto inverted = [](int32_t s) { return 255 - s; };
    // A sample of 1 masks as strongly as one of 255; only 0 differs.
    const auto anyInk = [](int32_t s) { return s != 0 ? 255 : 0; };
    if (p.sourceKind == 0) {
        switch (t.mode) {
        case 0:
            // Adding works on the destination byte itself and follows the sign of the tile, where
            // the masks start from 255 with sign 1.
            walk([&](const uint8_t* px, int32_t m, uint8_t* d) {
                *d = static_cast<uint8_t>(ApplyInk(*d, inks.item[255 - px[offset]], m, t.sign, t.step));
            });
            break;
        case 1:
            maskBy(same);
            break;
        case 4:
            maskBy(anyInk);
            break;
        case 2:
        case 5:
            // The mirrored sample swaps the parts that are kept and removed: 30 masks here as 225
            // does in mode 1.
            maskBy(inverted);
            break;
        default:
            break;
        }
    } else if (p.sourceKind == 1) {
        switch (t.mode) {
        case 0:
            // No table is needed, since the sample is only scaled by the amount.
            walk([&](const uint8_t* px, int32_t m, uint8_t* d) {
                *d = static_cast<uint8_t>(EvaluatePlain(px[offset], *d, m, amount, t.sign));
            });
            break;
        case 1:
            maskPlainBy(same);
            break;
        case 2:
            maskPlainBy(inverted);
            break;
        default:
            break;
        }
    }
    return 0;
}
