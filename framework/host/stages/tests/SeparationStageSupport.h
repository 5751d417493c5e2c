#pragma once
// What the separation and combination stage tests share: a fixture over the host's
// channel ports with a 128-pixel grid, a first stage that paints a known pattern into
// every plane it is asked for, test separations, and whole planes read back.

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace tvrk::porttest {

// Writes Pattern(x, y, plane, seed) into every plane of the destination, in place.
class PatternFilter : public CImageFilter
{
public:
    explicit PatternFilter(int32_t seed = 0) : m_seed(seed) {}
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const VRect& b = destination->Bounds;
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel; ++k)
                    *At(*destination, r, c, k) = uint8_t(Pattern(b.left + c, b.top + r, k, m_seed));
        return 0;
    }
    void SetSeed(int32_t seed) { m_seed = seed; }

private:
    int32_t m_seed;
};

// A pattern source followed by the stage under test, in a chain of their own with one
// view (id: the one asked for, or the chain's own for -2).
struct PatternChain
{
    PatternChain(const PSChannelPortsSuite3* suite, CNewDataController* controller, CPILayerFilter& stage,
                 int32_t wanted = -2)
        : source(suite, controller, &pattern), chain(suite, controller, nullptr)
    {
        EXPECT_EQ(chain.AddStage(&source), 0);
        EXPECT_EQ(chain.AddStage(&stage), 1);
        id = chain.AddView(nullptr, wanted);
    }
    PatternFilter pattern;
    InPlaceSourceStage source;
    CPILayerFilterCTNR chain;
    int32_t id = -1;
};

inline ChannelSelection ListMask(int32_t list, uint64_t mask)
{
    ChannelSelection s = EmptyChannelSelection();
    s.mask[list] = mask;
    return s;
}

class SeparationStageFixture : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    }

    // A separation of count default items (enabled, no filters).
    std::unique_ptr<CSeparation> MakeSeparation(int32_t count)
    {
        auto separation = std::make_unique<CSeparation>(&m_controller);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_NE(separation->AddItem(nullptr), nullptr);
        return separation;
    }

    // Prepares and computes the chain's view over the document.
    int16_t Render(CPILayerFilterCTNR& chain, int32_t id, const VRect& document,
                   const ChannelSelection& defaults, int32_t mode = kRgb,
                   const ChannelSelection& request = Composite(InheritMask))
    {
        bool changed = false, computed = false;
        if (const int16_t result =
                chain.PullPixels(document, document, request, mode, 1.0, &defaults, 8, &changed, id))
            return result;
        return chain.ProcessViewRect(nullptr, document, &defaults, &computed, nullptr, nullptr, id);
    }

    // One channel of a list over rect, row after row.
    std::vector<uint8_t> Plane(const CPILayerPort& port, int32_t list, int32_t position, const VRect& rect)
    {
        return Dump(port, ListMask(list, uint64_t{1} << position), rect);
    }

    int32_t ChannelCount(const CPILayerPort& port, int32_t list)
    {
        ChannelSelection held = EmptyChannelSelection();
        port.GetChannels(&held);
        int32_t n = 0;
        for (uint64_t m = held.mask[list]; m; m >>= 1)
            n += int32_t(m & 1);
        return n;
    }
};

} // namespace tvrk::porttest
