/*
 * Turns one item of a trapping set, at a given scale, into a parameter block with one drawn mask
 * per element. PrepareChannel compares each element with the mask cached for that channel and
 * position and has Redraw render only those that differ, or all of them after a scale or tolerance
 * change. The masks live in locked controller handles owned by this object, and the block merely
 * points into them, so a later PrepareChannel for the same channel can change or free what an
 * earlier block refers to.
 */
#include "plugins/saltrix/CTrappingChannelEntries.h"

#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NLine.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "plugins/saltrix/CTrapping.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;
// The largest radius whose window (2r + 1 words a side) a 32-bit handle size holds.
constexpr double kMaxRadius = 11584;

// size x scale rounded half away from zero, kept between 0 and what a mask can have.
int32_t ScaledRadius(int32_t size, double scale)
{
    const double radius = double(size) * scale;
    // Written as a negation so that NaN also gives 0.
    if (!(radius > 0))
        return 0;
    // Clamping comes before the conversion, so a huge product cannot overflow the integer.
    return RoundToInt(std::min(radius, kMaxRadius));
}

} // namespace

CTrappingChannelEntries::CTrappingChannelEntries(CNewDataController* controller)
    : m_controller(controller), m_entries(new Entry[kChannels])
{
    for (int32_t c = 0; c < kChannels; ++c) {
        // Only the layout shared by all masks is set here; bounds, row step and data follow in
        // PrepareChannel.
        for (TImageRect& mask : m_entries[c].block.masks) {
            mask.Kind = 2;
            mask.LastChannel = 3;
            mask.ColumnStep = 4;
            mask.PlaneStep = 1;
            for (int16_t k = 0; k < kImageRectChannels; ++k)
                mask.ChannelTable[k] = k;
        }
    }
}

// The controller must still be alive here, since the handles go back to it.
CTrappingChannelEntries::~CTrappingChannelEntries()
{
    for (int32_t c = 0; c < kChannels; ++c)
        for (Mask& mask : m_entries[c].masks)
            Release(mask);
}

void CTrappingChannelEntries::Release(Mask& mask)
{
    if (mask.handle) {
        m_controller->UnlockHandle(mask.handle);
        m_controller->DisposeHandle(mask.handle);
    }
    // Clearing the handle makes a second call harmless and forces a redraw on next use.
    mask = Mask{};
}

// Uses the largest element of the whole set, so at one scale every channel gets the same margin.
int32_t CTrappingChannelEntries::SourceMargin(const CTrapping* set, double scale)
{
    return set ? ScaledRadius(set->GetMaxElementSize(), scale) : 0;
}

bool CTrappingChannelEntries::IsTrapped(const CTrapping* set, int32_t channel)
{
    const CTrappingItem* item = set && channel >= 0 ? set->GetItem(channel) : nullptr;
    if (!item)
        return false;
    // Multichannel documents start their sets at channel 0, so the item at list
    // position c is channel c's.
    assert(item->GetChannel() == channel);
    // Repeats the asserted comparison because the assert vanishes in builds with NDEBUG.
    return item->GetChannel() == channel && item->IsActive() && item->GetMaxElementSize() != 0;
}

int16_t CTrappingChannelEntries::Redraw(Mask& mask, int32_t side, int32_t shape, int32_t hardness)
{
    // Hardness goes from percent to a 0 to 255 range: 50 gives 127.5, rounded to 128.
    const HalftonePatternParams params{shape, RoundToInt(double(hardness) * 255.0 / 100.0)};
    // Rendering first means a failure leaves the cached mask untouched.
    if (const int16_t result = m_drawer.Render(VRect{0, 0, side, side}, &params, nullptr); result != 0)
        return result;
    ++m_redraws;
    if (mask.handle && mask.side != side)
        Release(mask);
    const int32_t rowBytes = side * 4;
    if (!mask.handle) {
        mask.handle = m_controller->NewHandle(rowBytes * side);
        mask.words = mask.handle ? static_cast<uint32_t*>(m_controller->LockHandle(mask.handle, 0)) : nullptr;
        if (!mask.words) {
            Release(mask);
            return -108;
        }
        mask.side = side;
    }
    NOffscreen* image = m_drawer.GetOffscreen();
    const uint8_t* pixels = image->LockPixels();
    const int32_t imageRowBytes = image->GetRowBytes();
    // The image's row length may differ from the mask's, so only the words both have are copied
    // and the rest of the row is filled white.
    const int32_t copied = std::min(rowBytes, imageRowBytes) / 4;
    for (int32_t y = 0; y < side; ++y) {
        uint32_t* row = mask.words + int64_t(y) * side;
        std::memcpy(row, pixels + int64_t(y) * imageRowBytes, size_t(copied) * 4);
        std::fill(row + copied, row + side, kWhite);
    }
    image->UnlockPixels();
    return 0;
}

int16_t CTrappingChannelEntries::PrepareChannel(const CTrapping* set, int32_t channel, double scale,
                                                const TrappingParams** block)
{
    if (!set)
        return -109;
    if (channel < 0 || channel >= kChannels)
        return -50;
    const CTrappingItem* item = set->GetItem(channel);
    if (!item || item->GetElementCount() == 0)
        return -109;
    Entry& entry = m_entries[channel];
    const int32_t tolerance = set->GetTolerance();
    // Must be computed before the new scale and tolerance overwrite the stored ones.
    const bool rebuild = scale != entry.scale || tolerance != entry.block.tolerance;
    entry.scale = scale;
    TrappingParams& p = entry.block;
    p.margin = SourceMargin(set, scale);
    p.targetChannel = channel;
    p.tolerance = tolerance;
    p.entryCount = std::min(item->GetElementCount(), kTrapEntries);
    for (int32_t i = 0; i < p.entryCount; ++i) {
        const CTrappingItemElement* element = item->GetElement(i);
        // Always odd, so the mask has a centre pixel: size 5 at scale 0.5 gives radius 3, side 7
        // and a row step of 28 bytes.
        const int32_t side = 2 * ScaledRadius(element->GetSize(), scale) + 1;
        Mask& mask = entry.masks[i];
        const bool keep = !rebuild && mask.handle && mask.shape == element->GetShape() &&
                          mask.hardness == element->GetHardness() && mask.side == side &&
                          mask.method == element->GetMethod();
        if (!keep) {
            if (const int16_t result = Redraw(mask, side, element->GetShape(), element->GetHardness());
                result != 0)
                return result;
            // Recorded only after Redraw succeeds, as it may reset the whole mask record.
            mask.shape = element->GetShape();
            mask.hardness = element->GetHardness();
            mask.method = element->GetMethod();
        }
        p.thresholds[i] = tolerance;
        p.sourceChannels[i] = element->GetChannel();
        p.masks[i].Bounds = VRect{0, 0, side, side};
        p.masks[i].RowStep = side * 4;
        // Set again on each call because a redraw may have replaced the handle.
        p.masks[i].Data = reinterpret_cast<uint8_t*>(mask.words);
        p.methods[i] = element->GetMethod();
    }
    *block = &p;
    return 0;
}
