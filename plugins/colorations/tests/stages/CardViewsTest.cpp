// A card's cells over chains: the renderers flag reaches every filter item's chain (and
// so its stages) and every envelope's renderer; cells that show the same picture through
// one chain whose stage combines outputs share the first cell's view, and nothing is
// shared through a chain without such a stage or for cells of other chains.
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/StageOutputCombiner.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/core/CPILayerLayout.h"
#include "plugins/colorations/tests/stages/OriginMarker.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tvrk::porttest {
namespace {

// Stands in for a layout layer and notes each flag it is given, without passing it on to the base
// class. It doesn't implement StageOutputCombiner, so sharing must refuse it.
class RecordingStage : public CPILayerLayout
{
public:
    using CPILayerLayout::CPILayerLayout;
    void SetStageFlag(bool flag) override { flags.push_back(flag); }
    std::vector<bool> flags;
};

// The same recorder with the StageOutputCombiner interface, which makes it a stage whose views can
// be shared. It keeps the pairs of view and reference view in the order of the calls.
class CombiningStage final : public RecordingStage, public StageOutputCombiner
{
public:
    using RecordingStage::RecordingStage;
    void ShareView(int32_t view, int32_t reference) override { shared.emplace_back(view, reference); }
    std::vector<std::pair<int32_t, int32_t>> shared;
};

class CardViewsTest : public LayerPortsFixture
{
protected:
    CardViewsTest()
        : combining(m_suite, &m_controller), plain(m_suite, &m_controller), renderer(m_suite, &m_controller),
          chain(m_suite, &m_controller, &defaults), other(m_suite, &m_controller, &defaults),
          card(&m_controller, nullptr)
    {
        // AddStage returns the stage's index in the chain: the plain stage is 0 and the combining
        // one is 1, the numbers that the sharing test passes to ShareViews.
        EXPECT_EQ(chain.AddStage(&plain), 0);
        EXPECT_EQ(chain.AddStage(&combining), 1);
        EXPECT_EQ(other.AddStage(&plain), 0);
    }

    // Members are destroyed in reverse order of declaration: the card goes first, then the chains,
    // then the stages they point to. Keep the stages above the chains and the card last.
    ChannelSelection defaults = RgbWithTransparency();
    CombiningStage combining;
    RecordingStage plain;
    RecordingStage renderer;
    CPILayerFilterCTNR chain;
    CPILayerFilterCTNR other;
    CCard card;
};

TEST_F(CardViewsTest, TheRenderersFlagReachesChainsAndEnvelopeRenderers)
{
    card.AddFilterItem(nullptr, &chain, 1);
    // A filter item without a chain, and below it an envelope without a renderer: the flag has to
    // pass over both without a fault.
    card.AddFilterItem(nullptr, nullptr, -1);
    card.AddEnvelopeItem(nullptr, nullptr, &renderer, nullptr);
    card.AddEnvelopeItem(nullptr, nullptr, nullptr, nullptr);
    // Both values are sent, so a flag that was stuck at one of them would fail.
    for (const bool flag : {true, false}) {
        card.SetRenderersFlag(flag);
        EXPECT_EQ(combining.flags.back(), flag);
        EXPECT_EQ(plain.flags.back(), flag) << "every stage of the chain";
        EXPECT_EQ(renderer.flags.back(), flag);
    }
    EXPECT_EQ(combining.flags.size(), 2u) << "once per call";
    EXPECT_EQ(renderer.flags.size(), 2u);
}

TEST_F(CardViewsTest, CellsOfOneChainShareTheFirstCellsView)
{
    constexpr int32_t kKey = 7;
    CLayoutFilterRectItem* first = card.AddFilterItem(nullptr, &chain, 1);
    CLayoutFilterRectItem* elsewhere = card.AddFilterItem(nullptr, &other, 0);
    CLayoutFilterRectItem* second = card.AddFilterItem(nullptr, &chain, 1);
    CLayoutFilterRectItem* third = card.AddFilterItem(nullptr, &chain, 1);
    // The view is made before any sharing, so ShareViews finds one cell that has a view under the
    // key and two that don't.
    const int32_t own = third->AddView(0, kKey); // a view it already had is kept
    ASSERT_NE(own, -1);

    struct Case
    {
        const char* what;
        CPILayerFilterCTNR* chain;
        int32_t stageIndex;
    };
    // Index 0 is the plain stage and index 2 lies past the chain's two stages. In each case
    // ShareViews must return without even giving the first cell a view.
    const Case nothing[] = {{"a stage that combines nothing", &chain, 0},
                            {"no stage at the index", &chain, 2},
                            {"no chain", nullptr, 1}};
    for (const Case& c : nothing) {
        SCOPED_TRACE(c.what);
        card.ShareViews(c.chain, c.stageIndex, 0, kKey);
        EXPECT_FALSE(first->HasView(kKey));
        EXPECT_TRUE(combining.shared.empty());
    }

    card.ShareViews(&chain, 1, 0, kKey);
    const int32_t reference = first->FindView(kKey);
    ASSERT_NE(reference, -1) << "the first cell of the chain got a view";
    ASSERT_NE(second->FindView(kKey), -1);
    EXPECT_EQ(third->FindView(kKey), own);
    // One pair for each later cell of the chain, in the card's order. The first cell is the
    // reference and is not paired with itself; the third appears with the view it already had.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{second->FindView(kKey), reference},
                                                               {own, reference}};
    EXPECT_EQ(combining.shared, expected);
    EXPECT_FALSE(elsewhere->HasView(kKey)) << "a cell of another chain is left alone";
}

} // namespace
} // namespace tvrk::porttest
