#pragma once
// The coverage stage of the ink coverage chain (reader, then this): it counts every tile
// of the document the chain hands it into its CInkovarIF (the tiles of a row at once on
// the band threads, each in a turn of the counter, committed in walk order on the
// calling thread), and answers the ink amount and covered area of a channel. It asks
// the stage before it for the document's colour and alpha channels only (the request's
// masks of those two lists, taken from the chain's document record when inherited), so
// that counter position k is channel k of the document's channel list.
//
// A run covers the document once: Reset before a new run, or the counts add up.
//
// Host thread only.

#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/OwnedImageFilter.h"
#include "plugins/inkovar/CInkovarIF.h"

// The selection a thumbnail or coverage stage asks of the stage before it: the
// document's colour and alpha channels (the defaults' masks where the request inherits),
// in the defaults' mode; transparency, masks and merged channels left out.
ChannelSelection InkovarSourceSelection(const ChannelSelection& requested, const ChannelSelection& defaults);

class CPILayerInkovar : private OwnedImageFilter<CInkovarIF>, public CPILayerFilterItem
{
public:
    CPILayerInkovar(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerInkovar() override;

    // The aligned tile, the colour and alpha channels; -109 without the view.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;

    // Two decimals; -1.0 before anything was counted.
    double GetInkAmount(int32_t channel) const;
    double GetAreaCoverage(int32_t channel) const;
    const CInkovarIF& Counter() const { return *m_ownedFilter; }
    void Reset() { m_ownedFilter->Reset(); }
};
