#pragma once
// The separation a document keeps for the combinations plug-in: its stream record as
// the document resource 'Sep ' 1, read and written through the resources helper.
//
// The stored record is outside input: it is read through the separation model's
// bounded reader over the resource's own size, which refuses counts and lengths beyond
// it (-36). The record is read into a separation of its own first and taken over only
// when it read completely, so a truncated or crafted record leaves the caller's
// separation as it was. Channel filters are bound again to the document's channels (by
// name, else by their stored index) and separation-driven filters that name their own or
// a later item are reset, so no filter can loop or index past the list.

#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/PSCodes.h"

#include <cstdint>
#include <string>
#include <vector>

class CSeparation;
struct PSDocumentInfo;

class KalidorSeparationStorage
{
public:
    static constexpr ResType kType = FourCC("Sep ");
    static constexpr int32_t kIndex = 1;
    // The largest repeat the command reads from a document.
    static constexpr int32_t kRepeatLimit = 300000;

    // 0 when the document holds no separation (the separation stays as it is) or when
    // the stored one was taken over; else the helper's or the reader's code, the
    // separation as it was: kSepStreamUnknownVersion for a separation a later version
    // stored (tvrk::base::LastRefusedRecord names the record and its version), which is not the
    // same as none. The channel names are the document's, in order; skipIndex is passed
    // over when channels are numbered (-1: none).
    static int32_t Read(CSeparation& separation, const std::vector<std::string>& channelNames,
                        int32_t skipIndex);
    // The repeat description (scaled to the document) and the repeat display settings in
    // the document's mode; the first failing code (psapi::kPSRecordVersionErr, already
    // said by the resources caller, for display settings of a later version).
    static int32_t ReadRepeats(const PSDocumentInfo& document, VRapport& repeat, Repeat& display);
    // What a command reads of the target document before it separates: ReadRepeats, then
    // the stored separation. The first failing code.
    static int32_t ReadDocument(const PSDocumentInfo& document, VRapport& repeat, Repeat& display,
                                CSeparation& separation, const std::vector<std::string>& channelNames,
                                int32_t skipIndex);
    // Removes every stored separation, then stores this one as the only one. 0 with
    // nothing written when no handle can be made; else the helper's code.
    static int32_t Store(const CSeparation& separation);
};
