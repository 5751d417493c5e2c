#pragma once
// The channel kernel: passes one 8-bit plane of the analysis image into an ink
// channel, through the owner item's contrast, a levels table and an amount, and
// combines it with what the channel holds by mode. The channel filter addresses
// a document channel (plane c + 7); the separation-driven filter addresses a
// plane directly (the document-channel flag cleared).
//
// Source kind 0 (full evaluation) acts on modes 0 add, 1 mask, 2 select, 4
// (mask of any non-zero sample), 5 (as 2); source kind 1 (plain evaluation, the
// sample itself as ink) on modes 0, 1 and 2. Any other kind or mode, a channel
// of -1 or a plane the source does not hold leaves the tile as it is.

#include "framework/separation/CSeparationIF.h"

#include <cstdint>

struct SepChannelParams
{
    int32_t sourceKind; // 0 full, 1 plain
    int32_t amount;     // intensity x 255 / 100, rounded
    int32_t mode;
    int32_t channel;     // -1 none
    uint8_t levels[256]; // levels[255 - i] = level sample i
    double contrast;     // owner's contrast, 255 without owner
    bool plainInk;
    bool documentChannel; // channel c reads plane c + 7
};
static_assert(sizeof(SepChannelParams) == 288);

class CSeparationChannelIF : public TSeparationKernel<SepChannelParams>
{
public:
    CSeparationChannelIF();
    ~CSeparationChannelIF() override;

    // The source area is the destination area; planes: mode -1, the composite,
    // transparency and alpha masks set, count 3.
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;

    // The full evaluation of one sample s against value (the byte it replaces,
    // or 255).
    int32_t EvaluateFull(int32_t s, int32_t value, int32_t mask, int32_t range, int32_t half, int32_t amount,
                         int32_t sign, int32_t step) const;
    // The plain evaluation: the sample itself is the ink measure.
    int32_t EvaluatePlain(int32_t s, int32_t value, int32_t mask, int32_t amount, int32_t sign) const;
    int32_t NoOperation() const { return 0; }
    int16_t FilterTileChannel(const TImageRect* source, const TImageRect* destination,
                              const VRect* sourceArea, const VRect* destinationArea) const;
};
