#pragma once
// The passes in which a card's page goes from the dialog's chain into a host document,
// shared by the card output and the multicoloration sheet's run: the page rendered whole
// into a fresh view of the chain, that view's pixels written through the host's helper,
// and the host's document calls of such a run.

#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/colorations/dialogs/CardOutputRun.h"

#include <cstdint>
#include <functional>

class CPILayerFilterCTNR;
struct CardDialogHost;
struct CardDocumentRequest;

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

// The document side of a run of card documents over the host: whether an open document
// has a name (never when findOpen is false), closing it, the replace question, the save
// (document set to 0 once saved), closing the half-made document (document, then 0) and
// the source made the target again. The caller adds makeCard, placeNext and defaultName.
CardOutputCalls CardHostDocumentCalls(const CardDialogHost& host, int32_t& document,
                                      const int32_t& sourceIndex, std::function<bool()> confirmReplace,
                                      bool findOpen = true);
// Makes the document of the request through the host, which must then have its profile:
// 0 with document set (its 1-based index, 0 when the host made none), the host's code, or
// kCardProfileRefused once showMessage had the string and the document was closed.
int32_t MakeProfiledCardDocument(const CardDialogHost& host, const CardDocumentRequest& request,
                                 int32_t& document, const std::function<void(int32_t stringID)>& showMessage);
