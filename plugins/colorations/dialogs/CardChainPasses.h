#pragma once
// The passes in which a card's page goes from the dialog's chain into a host document,
// shared by the card dialog and the multicoloration sheet: the page rendered whole into a
// fresh view of the chain, and that view's pixels written through the host's helper.

#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CPILayerFilterCTNR;
struct CardDialogHost;

// The request of a pass in a card space: RGB and Lab three channels, CMYK four.
ChannelSelection CardPassSelection(int32_t space);
// Replaces view by a fresh view of the chain (the card layer then draws every tile) and
// renders the whole rectangle in it at the depth: 0, -108 without a view, or the chain's
// code.
int32_t RenderCardChainView(CPILayerFilterCTNR& chain, int32_t& view, const ChannelSelection& defaults,
                            const VRect& whole, int32_t depth);
// The view's pixels over the whole rectangle, every channel, written by the host (a layer
// write takes the channels' mask as transparency too): the host's code; -108 when the
// view has no port.
int32_t WriteCardChainView(const CardDialogHost& host, CPILayerFilterCTNR& chain, int32_t view,
                           const VRect& whole, bool layer);
