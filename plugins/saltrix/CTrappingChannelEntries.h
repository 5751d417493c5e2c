#pragma once
// What the trapping stage keeps per document channel (0 to 55): the trap
// parameter block of that target channel and, per element position, the shape
// mask drawn for it. A mask is redrawn only when its element's shape, hardness,
// window or method changed, or when the scale or the tolerance did (then every
// mask of the channel is).
//
// Masks live in handles of the data controller: A rows of A words for a window
// of A = 2r + 1 pixels, r the element's size at the scale rounded half away from
// zero. Each row is copied from the shape painter's image with the shorter of
// the two row lengths, the rest of the row filled with white (0x00FFFFFF).
//
// Host thread only: the masks are written by the kernel while it runs.

#include "libs/utilities/CMemoryController.h"
#include "platform/psapi/ImageModes.h"
#include "plugins/saltrix/CPIHalftonePatternDrawerGW.h"
#include "plugins/saltrix/TrappingParams.h"

#include <array>
#include <cstdint>
#include <memory>

class CNewDataController;
class CTrapping;

class CTrappingChannelEntries
{
public:
    static constexpr int32_t kChannels = psapi::kMaxDocumentChannels;

    explicit CTrappingChannelEntries(CNewDataController* controller);
    ~CTrappingChannelEntries();
    CTrappingChannelEntries(const CTrappingChannelEntries&) = delete;
    CTrappingChannelEntries& operator=(const CTrappingChannelEntries&) = delete;

    // The margin every tile is read with: the set's largest element size at the
    // scale, rounded half away from zero; 0 without a set.
    static int32_t SourceMargin(const CTrapping* set, double scale);
    // Whether the channel is trapped: the set's item at list position channel
    // exists, names that channel, is active and has an element of size above 0.
    // Any other channel is copied unchanged.
    static bool IsTrapped(const CTrapping* set, int32_t channel);

    // Fills the channel's block for the scale and draws the masks that need it;
    // block receives it. 0; -109 without a set, an item at list position channel
    // or elements; -50 for a channel outside 0..55; -108 when a mask cannot be had.
    int16_t PrepareChannel(const CTrapping* set, int32_t channel, double scale, const TrappingParams** block);

    // How many masks were drawn so far.
    int64_t GetRedrawCount() const { return m_redraws; }

private:
    struct Mask
    {
        MemoryHandle handle = nullptr;
        uint32_t* words = nullptr;
        int32_t side = 0;
        int32_t shape = 0;
        int32_t hardness = 0;
        int32_t method = 0;
    };
    struct Entry
    {
        double scale = 0;
        TrappingParams block{};
        std::array<Mask, kTrapEntries> masks{};
    };

    int16_t Redraw(Mask& mask, int32_t side, int32_t shape, int32_t hardness);
    void Release(Mask& mask);

    CNewDataController* m_controller;
    std::unique_ptr<Entry[]> m_entries;
    CPIHalftonePatternDrawerGW m_drawer;
    int64_t m_redraws = 0;
};
