#pragma once
// Repixa's plug-in object: one run of a repeat-pixels request on the target layer's
// channels. 'RpNO' rolls each selected channel's tile-sized area at the document
// origin by 'Ofst', wrapping through the repeat (its tile and its drop or brick shift);
// 'RpYO' brings the parts of each selected channel that lie inside the layer but
// outside that area back into it through the repeat, measured from the record's wrap
// offsets, and clears what it moved out of the transparency.

#include "libs/rapport/VRapport.h"
#include "platform/psapi/PSSuites.h"
#include "plugins/helperframe/HelperFrame.h"
#include "plugins/helperframe/HelperSuite.h"

#include <cstdint>
#include <memory>
#include <vector>

class RdWrRapportPixelsPlugin
{
public:
    RdWrRapportPixelsPlugin();
    virtual ~RdWrRapportPixelsPlugin();
    RdWrRapportPixelsPlugin(const RdWrRapportPixelsPlugin&) = delete;
    RdWrRapportPixelsPlugin& operator=(const RdWrRapportPixelsPlugin&) = delete;

    virtual void Run();

    // One piece of the roll: where it is read and where it is written (same size).
    struct Piece
    {
        VRect source;
        VRect destination;
    };

private:
    void ReadRequest(helper::HelperRequestReader& request);
    void Move();
    // The pieces of two tile-sized rectangles cut over the tile, paired by overlap.
    std::vector<Piece> Pieces(const VRect& a, const VRect& b, VPoint moveB) const;

    helper::HelperFrame m_frame;
    helper::HelperSuite<PSUIHooksSuite1> m_uiHooks;
    int64_t m_hostVersion = 0;
    VRapport m_repeat{};
    void* m_progress = nullptr;
    VPoint m_offset{};
    bool m_moveOrigin = false;
    std::unique_ptr<char[]> m_channelName;
    uint64_t m_masks[5] = {}; // composite, layer masks, transparency, alpha, selection
};
