// The colour modes of the source-less paper stages (card and layout layers) and the host
// request they pull their views with.
#pragma once

#include "platform/psapi/ChannelSelection.h"

#include <cstdint>

namespace tvrk::colorations {

constexpr int16_t kPaperModeRGB = 0;
constexpr int16_t kPaperModeCMYK = 2;
constexpr int16_t kPaperModeLab = 3;

// The mode's colour planes and transparency, plus `extraPlanes` more composite planes (the
// layout layer fills one beyond the mode's colours); a mode of no kind asks host mode -1.
inline ChannelSelection PaperRequest(int16_t mode, int extraPlanes)
{
    ChannelSelection request = EmptyChannelSelection();
    request.mode = -1;
    const struct
    {
        int16_t mode;
        int32_t hostMode;
        int planes;
    } kinds[] = {{kPaperModeRGB, 3, 3}, {kPaperModeCMYK, 4, 4}, {kPaperModeLab, 9, 3}};
    for (const auto& k : kinds)
        if (k.mode == mode) {
            request.mode = k.hostMode;
            request.mask[kChannelListComposite] = (uint64_t{1} << (k.planes + extraPlanes)) - 1;
            request.mask[kChannelListTransparency] = 1;
        }
    return request;
}

} // namespace tvrk::colorations
