#pragma once
// Moves the content of the target layer's channels inside the repeat tile through the
// hidden repeat-pixels helper (Repixa, found by "TvrkRdWrRapportPixels_UniqueString"),
// which reads the repeat record at the address handed over. A mix-in without data: the
// rapport plug-in's application object derives from it.
//
// Every call returns the status of HelperRequest.h with the alert always shown: 0, -36
// while another repeat-pixels call of this module runs, -1 after the alert, the host's
// code of a failure while the request is built, or the helper's 'Errr'.

#include "platform/psapi/PSCodes.h"

#include <cstdint>

struct VRapport;

class TvrkRdWrRappPixCaller
{
public:
    static constexpr const char* kUniqueString = "TvrkRdWrRapportPixels_UniqueString";
    static constexpr const char* kHelperName = "Repixa";

    // Shift each selected channel's tile-sized area at the origin by the offset.
    static constexpr DescriptorEnumID kMoveInside = FourCC("RpNO");
    // Bring what lies outside the tile-sized area back into it through the repeat.
    static constexpr DescriptorEnumID kMoveOutside = FourCC("RpYO");

    // The offset pair as the helper takes it: horizontal in the high 32 bits, vertical in
    // the low 32 bits.
    static constexpr uint64_t PackOffset(int32_t horizontal, int32_t vertical)
    {
        return uint64_t(uint32_t(horizontal)) << 32 | uint32_t(vertical);
    }

    // 'Cmd ', 'Rapp', 'Prgs', 'Ofst' ('Hrzn', 'Vrtc'), 'DOrg', then the masks as 'CMCm',
    // 'CMLM', 'CMTr', 'CMAC', 'CMSl'. progress may be null.
    static int32_t CallRepixa(DescriptorEnumID command, VRapport* repeat, uint64_t offset,
                              bool documentOrigin, uint64_t composite, uint64_t layerMask,
                              uint64_t transparency, uint64_t alpha, uint64_t selection, void* progress);
    // The same for the one channel of that name ('ChnN' in place of the masks).
    static int32_t CallRepixaChannel(DescriptorEnumID command, VRapport* repeat, uint64_t offset,
                                     bool documentOrigin, const char* channelName, void* progress);
};
