#pragma once
// The hue masks of a recipe (HUEMASKnn=h0,h1,h2,h3;): one mask item per ink
// channel, kept by channel. The black-mask header key places an inactive item
// under the black channel. The entries survive Init and the recipe's Reset.

#include "framework/recipe/CChromuxIndexedContainer.h"
#include "framework/recipe/CChromuxMaskItem.h"

#include "libs/utilities/NLine.h"

#include <array>
#include <cstdint>
#include <vector>

class CChromuxMasksContainer : public CChromuxIndexedContainer
{
public:
    CChromuxMasksContainer();
    ~CChromuxMasksContainer() override;

    // Keeps the entries and the variables link.
    void Init() override;
    // Reads the HUEMASK entries: four hue angles each (plain decimal integers, no
    // variables). An existing item of the channel is updated; its active and
    // enabled flags are never touched. -1 for an entry with fewer than four
    // fields (the entries read before stay), else 0.
    virtual int32_t ParseMasks(const char* text, int32_t length);

    // The hue-mask step of one pixel: for every active item in ascending channel
    // order, the level of the mask at `hue` (degrees) scaled by 2 * (1 -
    // `lightness`) (0..1) becomes the item's channel value; other channels keep
    // theirs. `channels` values are in `out` (at most 16).
    void ApplyStep(double hue, double lightness, uint16_t* out, int channels);
    // The same with the caller's work line, so that separators on several
    // threads can share one recipe. Each thread keeps the prepared masks between
    // calls, made again whenever an item or the section changes.
    void ApplyStep(double hue, double lightness, uint16_t* out, int channels, NLine& workLine) const;

    // An active mask ready for a run of pixels.
    struct PreparedMask
    {
        int32_t channel = 0;
        std::array<CChromuxMaskItem::Edge, 3> edges;
    };
    // The active items whose channel lies within `channels`, in the step's order, so
    // that a run of pixels walks flat records instead of the items.
    void Prepare(int channels, std::vector<PreparedMask>& prepared) const;
    // The hue-mask step of one pixel from prepared masks (the same values as ApplyStep).
    static void ApplyPrepared(const PreparedMask* masks, size_t count, double hue, double lightness,
                              uint16_t* out)
    {
        const double weight = 2.0 * (1.0 - lightness);
        for (size_t i = 0; i < count; ++i)
            ApplyOne(masks[i].channel, masks[i].edges, hue, weight, out);
    }

private:
    // One mask's value at `hue`, its level scaled by weight = 2 * (1 - lightness): the
    // same operations in the same order as the line intersection, so the values agree
    // to the last bit.
    static void ApplyOne(int32_t channel, const std::array<CChromuxMaskItem::Edge, 3>& edges, double hue,
                         double weight, uint16_t* out)
    {
        double u = hue;
        double level = 0;
        for (const CChromuxMaskItem::Edge& edge : edges) {
            if (edge.wraps && u <= edge.turn)
                u += 360;
            if (edge.from <= u && u <= edge.to) {
                level = edge.crosses ? -(edge.c + u * edge.a) : 0;
                break;
            }
        }
        double f = weight * level / 65535.0;
        if (!(f > 0))
            f = 0;
        else if (f > 1)
            f = 1;
        out[channel] = static_cast<uint16_t>(65535 - static_cast<int32_t>(f * 65535.0));
    }
    // The item when the step uses it: active, its channel within the pixel (a channel
    // outside it would never be written).
    static const CChromuxMaskItem* Used(const CChromuxItem& entry, int channels)
    {
        const auto& item = static_cast<const CChromuxMaskItem&>(entry);
        return item.IsActiveMask() && item.GetChannel() >= 0 && item.GetChannel() < channels ? &item
                                                                                             : nullptr;
    }

    NLine m_workLine;
    // Tells this section's records from other sections' in each thread's keep.
    const uint64_t m_section;
};
