// The two combination stages over the host's channel ports: the pre-combination stage's
// request and analysis planes, and the combination stage's item planes, composite copy,
// transparency and inversion computed from test separations, its requests, its messages
// and the invalidation of the items that read a changed one.

#include "framework/filters/StripRunners.h"
#include "framework/host/stages/CPILayerKalidor.h"
#include "framework/host/stages/CPILayerPreKalidor.h"
#include "framework/host/stages/CPILayerViewPlus.h"
#include "framework/host/stages/tests/SeparationStageSupport.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace tvrk::porttest {
namespace {

constexpr VRect kDocument{0, 0, 130, 140}; // crosses a tile edge both ways

class CombinationStagesTest : public SeparationStageFixture
{
protected:
    // A pattern source of the given composite planes followed by a combination stage.
    struct Chain
    {
        Chain(CombinationStagesTest& t, CSeparation* separation)
            : source(t.m_suite, &t.m_controller, &pattern), kalidor(t.m_suite, &t.m_controller, separation),
              chain(t.m_suite, &t.m_controller, nullptr)
        {
            EXPECT_EQ(chain.AddStage(&source), 0);
            EXPECT_EQ(chain.AddStage(&kalidor), 1);
            id = chain.AddView(nullptr, -2);
        }
        CPILayerPort& Port() const { return *kalidor.GetViewPort(id); }
        CPILayerViewPlus& View() const
        {
            return static_cast<CPILayerViewPlus&>(*kalidor.GetViewList()->GetView(id));
        }

        PatternFilter pattern;
        InPlaceSourceStage source;
        CPILayerKalidor kalidor;
        CPILayerFilterCTNR chain;
        int32_t id = -1;
    };

    static ChannelSelection AlphaPlane(int32_t i) { return ListMask(kChannelListAlpha, uint64_t{1} << i); }
    // A separation of count items whose first takes channel 0 of the analysis image (its
    // plane 7) through a channel filter; null when the filter cannot be added.
    std::unique_ptr<CSeparation> FirstItemReadsChannel0(int32_t count)
    {
        auto separation = MakeSeparation(count);
        auto* channel = static_cast<CSepFilterChannel*>(
            separation->GetSepItem(0)->AddNewFilter(CSepFilterChannel::kType));
        if (!channel)
            return nullptr;
        channel->SetChannel(0);
        return separation;
    }
};

TEST_F(CombinationStagesTest, WithoutItemsTheCompositeComesWithAWhiteTransparencyAndPlaneZero)
{
    const auto empty = MakeSeparation(0);
    for (CSeparation* separation : {static_cast<CSeparation*>(nullptr), empty.get()}) {
        SCOPED_TRACE(separation ? "empty separation" : "no separation");
        Chain c(*this, separation);
        ASSERT_EQ(Render(c.chain, c.id, kDocument, Composite(0b111)), 0);
        const ChannelSelection held = *c.View().GetSelection();
        EXPECT_EQ(held.mask[kChannelListComposite], 0b111u);
        EXPECT_EQ(held.mask[kChannelListTransparency], 1u);
        EXPECT_EQ(held.mask[kChannelListAlpha], 1u);
        EXPECT_EQ(Dump(c.Port(), Composite(0b111), kDocument),
                  Dump(*c.source.GetViewPort(c.id), Composite(0b111), kDocument));
        const std::vector<uint8_t> white(size_t(130 * 140), 255);
        EXPECT_EQ(Plane(c.Port(), kChannelListTransparency, 0, kDocument), white);
        EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, 0, kDocument), white);
        EXPECT_FALSE(c.kalidor.ViewNeedsRect(c.id, nullptr)) << "every tile computed";
    }
}

TEST_F(CombinationStagesTest, OnlyEnabledItemsHavePlanesAndItemsPastTheLastChannelNone)
{
    struct Case
    {
        int32_t items;
        std::vector<int32_t> disabled;
        uint64_t mask;
    };
    const Case cases[] = {
        {3, {1}, 0b101},
        {3, {0, 1, 2}, 0},
        {40, {}, (uint64_t{1} << 40) - 1},
        // Items 56 to 59 have no alpha channel to own: no bit, no shift past 63.
        {60, {}, (uint64_t{1} << 56) - 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.items << " items");
        const auto separation = MakeSeparation(k.items);
        for (int32_t i : k.disabled)
            separation->GetSepItem(i)->SetEnabled(false);
        Chain c(*this, separation.get());
        const VRect small{0, 0, 4, 4};
        bool changed = false;
        ASSERT_EQ(
            c.chain.PullPixels(small, small, Composite(InheritMask), kRgb, 1.0, nullptr, 8, &changed, c.id),
            0);
        EXPECT_EQ(c.View().GetSelection()->mask[kChannelListAlpha], k.mask);
        EXPECT_EQ(c.View().GetDepth(), 8);
        if (k.mask == 0b101) {
            // Plane 1 has a channel (the list runs to the highest plane) without storage:
            // nothing is ever written into it.
            bool computed = false;
            ASSERT_EQ(c.chain.ProcessViewRect(nullptr, small, nullptr, &computed, nullptr, nullptr, c.id), 0);
            ASSERT_NE(c.Port().GetAlphaChannelAt(1), nullptr);
            EXPECT_EQ(c.Port().GetAlphaChannelAt(1)->GetHostPort(), nullptr);
            EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, 0, small), std::vector<uint8_t>(16, 255));
            EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, 2, small), std::vector<uint8_t>(16, 255));
        } else if (k.items == 60) {
            bool computed = false;
            ASSERT_EQ(c.chain.ProcessViewRect(nullptr, small, nullptr, &computed, nullptr, nullptr, c.id), 0);
            EXPECT_EQ(ChannelCount(c.Port(), kChannelListAlpha), 56);
        }
    }
    EXPECT_EQ(CPILayerKalidor::ItemBit(55), uint64_t{1} << 55);
    EXPECT_EQ(CPILayerKalidor::ItemBit(56), 0u);
    EXPECT_EQ(CPILayerKalidor::ItemBit(-1), 0u);
}

TEST_F(CombinationStagesTest, ItemPlanesComeFromTheirFiltersAndMakeTheTransparency)
{
    // Item 0 takes analysis plane 7 through a channel filter, item 1 has no filter (all
    // white), item 2 takes item 0's plane through a separation filter.
    const auto separation = FirstItemReadsChannel0(3);
    ASSERT_NE(separation, nullptr);
    auto* reads = static_cast<CSepFilterSeparation*>(
        separation->GetSepItem(2)->AddNewFilter(CSepFilterSeparation::kType));
    ASSERT_NE(reads, nullptr);
    reads->SetSourceItem(0);

    const ChannelSelection analysis = Composite(CPILayerPreKalidor::kAnalysisPlanes);
    for (const bool invert : {false, true}) {
        SCOPED_TRACE(invert ? "inverted" : "plain");
        Chain c(*this, separation.get());
        int32_t id = c.id;
        c.kalidor.ListenToMessage(invert ? 16127 : 16126, &id);
        EXPECT_EQ(c.kalidor.GetInvert(), invert);
        ASSERT_EQ(Render(c.chain, c.id, kDocument, analysis), 0);

        std::vector<uint8_t> plane7(size_t(130 * 140)), transparency(plane7.size());
        for (int32_t y = 0; y < 130; ++y)
            for (int32_t x = 0; x < 140; ++x) {
                const auto v = uint8_t(Pattern(x, y, 7, 0));
                plane7[size_t(y * 140 + x)] = v;
                const uint8_t opaque = v == 255 ? 255 : 0;
                transparency[size_t(y * 140 + x)] = invert ? uint8_t(255 - opaque) : opaque;
            }
        EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, 0, kDocument), plane7);
        EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, 1, kDocument), std::vector<uint8_t>(plane7.size(), 255));
        EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, 2, kDocument), plane7);
        EXPECT_EQ(Plane(c.Port(), kChannelListTransparency, 0, kDocument), transparency);
        EXPECT_EQ(Dump(c.Port(), analysis, kDocument),
                  Dump(*c.source.GetViewPort(c.id), analysis, kDocument));
    }
}

// An item that reads an earlier item's plane renders whatever lies between them: a disabled
// item has a channel but no plane, and an item may read a disabled one, which gives white.
TEST_F(CombinationStagesTest, AnItemReadingAnotherRendersPastDisabledItems)
{
    struct Case
    {
        const char* name;
        int32_t disabled;
        int32_t reads;
        bool median; // a median after the read, over all item planes
    };
    for (const Case& k :
         {Case{"disabled between", 1, 0, false}, Case{"reads the disabled one", 1, 1, false},
          Case{"disabled first", 0, 1, false}, Case{"median past a disabled item", 1, 0, true}}) {
        SCOPED_TRACE(k.name);
        auto separation = MakeSeparation(3);
        if (k.disabled != 0) {
            static_cast<CSepFilterChannel*>(separation->GetSepItem(0)->AddNewFilter(CSepFilterChannel::kType))
                ->SetChannel(0);
        } else {
            static_cast<CSepFilterChannel*>(separation->GetSepItem(1)->AddNewFilter(CSepFilterChannel::kType))
                ->SetChannel(0);
        }
        separation->GetSepItem(k.disabled)->SetEnabled(false);
        static_cast<CSepFilterSeparation*>(
            separation->GetSepItem(2)->AddNewFilter(CSepFilterSeparation::kType))
            ->SetSourceItem(k.reads);
        if (k.median) {
            ASSERT_NE(separation->GetSepItem(2)->AddNewFilter(CSepFilterMedian::kType), nullptr);
        }
        for (const int32_t workers : {1, 4}) {
            Workers fixed(workers);
            Chain c(*this, separation.get());
            ASSERT_EQ(Render(c.chain, c.id, kDocument, Composite(CPILayerPreKalidor::kAnalysisPlanes)), 0)
                << workers << " workers";
            std::vector<uint8_t> expected(size_t(130 * 140), 255);
            if (k.reads != k.disabled)
                for (int32_t y = 0; y < 130; ++y)
                    for (int32_t x = 0; x < 140; ++x)
                        expected[size_t(y * 140 + x)] = uint8_t(Pattern(x, y, 7, 0));
            if (!k.median) {
                EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, 2, kDocument), expected)
                    << workers << " workers";
            }
        }
    }
}

// A view may leave out the composite copy and the combined plane: its item planes are
// those of a view that carries everything, what it left out is never written yet counts
// as made, and carrying it again makes it dirty so that the next render fills it. A view
// deleted forgets what it left out.
TEST_F(CombinationStagesTest, AViewLeavesOutTheCompositeAndTheCombinedPlaneUntilAskedAgain)
{
    const auto separation = FirstItemReadsChannel0(2);
    ASSERT_NE(separation, nullptr);
    const ChannelSelection analysis = Composite(CPILayerPreKalidor::kAnalysisPlanes);
    Chain whole(*this, separation.get());
    ASSERT_EQ(Render(whole.chain, whole.id, kDocument, analysis), 0);
    const std::vector<uint8_t> none(size_t(130 * 140), 0);

    const std::vector<std::vector<int32_t>> cases = {{kChannelListComposite},
                                                     {kChannelListTransparency},
                                                     {kChannelListComposite, kChannelListTransparency}};
    for (const auto& lists : cases) {
        SCOPED_TRACE(lists.size() == 2                   ? "both"
                     : lists[0] == kChannelListComposite ? "composite"
                                                         : "combined");
        Chain c(*this, separation.get());
        for (const int32_t list : lists)
            c.kalidor.SetCarriesList(c.id, list, false);
        c.kalidor.SetCarriesList(c.id, kChannelListAlpha, false); // item planes are always made
        ASSERT_EQ(Render(c.chain, c.id, kDocument, analysis), 0);
        for (int32_t item = 0; item < 2; ++item)
            EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, item, kDocument),
                      Plane(whole.Port(), kChannelListAlpha, item, kDocument));
        for (const int32_t list : {kChannelListComposite, kChannelListTransparency}) {
            const bool left = std::find(lists.begin(), lists.end(), list) != lists.end();
            EXPECT_EQ(c.kalidor.CarriesList(c.id, list), !left);
            EXPECT_EQ(Plane(c.Port(), list, 0, kDocument) == none, left) << "list " << list;
        }
        EXPECT_FALSE(c.kalidor.ViewNeedsRect(c.id, nullptr));

        for (const int32_t list : lists)
            c.kalidor.SetCarriesList(c.id, list, true);
        EXPECT_TRUE(c.kalidor.ViewNeedsRect(c.id, nullptr));
        ASSERT_EQ(Render(c.chain, c.id, kDocument, analysis), 0);
        EXPECT_EQ(Plane(c.Port(), kChannelListTransparency, 0, kDocument),
                  Plane(whole.Port(), kChannelListTransparency, 0, kDocument));
        EXPECT_EQ(Dump(c.Port(), analysis, kDocument), Dump(whole.Port(), analysis, kDocument));

        c.kalidor.SetCarriesList(c.id, lists[0], false);
        c.kalidor.DeleteView(c.id);
        EXPECT_GE(c.kalidor.AddView(nullptr, c.id), 0);
        EXPECT_TRUE(c.kalidor.CarriesList(c.id, lists[0])) << "a view of the same id starts afresh";
    }
}

// The median's window reaches past the view wherever its tile touches the view's edge:
// beyond it the nearest edge pixel stands in, as for a median over the view's whole
// image. Each view fits in one tile, so that tile lies on every border and corner.
TEST_F(CombinationStagesTest, AMedianItemSeesTheNearestEdgePixelPastTheViewsBorder)
{
    struct Case
    {
        VRect view;
        int32_t radius;
    };
    const Case cases[] = {
        {{0, 0, 40, 50}, 1},
        {{0, 0, 40, 50}, 3},
        {{100, 90, 128, 128}, 2}, // a view away from the document's origin
        {{5, 7, 7, 10}, 3},       // a window larger than the whole view
    };
    const auto separation = MakeSeparation(2);
    auto* channel =
        static_cast<CSepFilterChannel*>(separation->GetSepItem(0)->AddNewFilter(CSepFilterChannel::kType));
    ASSERT_NE(channel, nullptr);
    channel->SetChannel(0);
    auto* median =
        static_cast<CSepFilterMedian*>(separation->GetSepItem(1)->AddNewFilter(CSepFilterMedian::kType));
    ASSERT_NE(median, nullptr);
    median->SetPlane(0);

    const ChannelSelection analysis = Composite(CPILayerPreKalidor::kAnalysisPlanes);
    for (const Case& k : cases)
        for (const bool interleaved : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "view " << k.view.top << "," << k.view.left << ","
                                              << k.view.bottom << "," << k.view.right << " radius "
                                              << k.radius << (interleaved ? " interleaved" : " planar"));
            median->SetRadius(k.radius);
            Chain c(*this, separation.get());
            c.kalidor.SetLayoutFlags(interleaved, interleaved);
            ASSERT_EQ(Render(c.chain, c.id, k.view, analysis), 0);

            const int32_t rows = k.view.bottom - k.view.top, columns = k.view.right - k.view.left;
            const std::vector<uint8_t> plane = Plane(c.Port(), kChannelListAlpha, 0, k.view);
            std::vector<uint8_t> expected;
            for (int32_t y = 0; y < rows; ++y)
                for (int32_t x = 0; x < columns; ++x) {
                    std::vector<uint8_t> window;
                    for (int32_t i = -k.radius; i <= k.radius; ++i)
                        for (int32_t j = -k.radius; j <= k.radius; ++j)
                            window.push_back(plane[size_t(std::clamp(y + i, 0, rows - 1) * columns +
                                                          std::clamp(x + j, 0, columns - 1))]);
                    std::nth_element(window.begin(), window.begin() + ptrdiff_t(window.size() / 2),
                                     window.end());
                    expected.push_back(window[window.size() / 2]);
                }
            EXPECT_EQ(Plane(c.Port(), kChannelListAlpha, 1, k.view), expected);
        }
}

// The dirty tiles of a row are computed at once on several workers: every plane is the
// one a single worker makes, after the first render and after a change that recomputes
// an item and the item that reads it; with a median (its window reaches into the tiles
// around its own) the walk keeps to one tile at a time and still gives the same planes.
TEST_F(CombinationStagesTest, TilesComputedAtOnceGiveWhatOneWorkerGives)
{
    constexpr VRect kLarge{0, 0, 600, 700}; // 5 x 6 tiles of 128, the last row and column short
    const ChannelSelection analysis = Composite(CPILayerPreKalidor::kAnalysisPlanes);
    const auto render = [&](int32_t workers, bool median, bool invert) {
        Workers fixed(workers);
        // Items 0 and 1 take a channel each, item 2 reads item 0, item 3 has no filter
        // or a median, item 4 is disabled.
        const auto separation = MakeSeparation(5);
        auto* channel = static_cast<CSepFilterChannel*>(
            separation->GetSepItem(0)->AddNewFilter(CSepFilterChannel::kType));
        channel->SetChannel(2);
        static_cast<CSepFilterChannel*>(separation->GetSepItem(1)->AddNewFilter(CSepFilterChannel::kType))
            ->SetChannel(7);
        static_cast<CSepFilterSeparation*>(
            separation->GetSepItem(2)->AddNewFilter(CSepFilterSeparation::kType))
            ->SetSourceItem(0);
        separation->GetSepItem(4)->SetEnabled(false);
        if (median) {
            EXPECT_NE(separation->GetSepItem(3)->AddNewFilter(CSepFilterMedian::kType), nullptr);
        }
        Chain c(*this, separation.get());
        int32_t id = c.id;
        c.kalidor.ListenToMessage(invert ? 16127 : 16126, &id);
        std::vector<std::vector<uint8_t>> planes;
        const auto keep = [&] {
            for (const int32_t i : {0, 1, 2, 3})
                planes.push_back(Plane(c.Port(), kChannelListAlpha, i, kLarge));
            planes.push_back(Plane(c.Port(), kChannelListTransparency, 0, kLarge));
            planes.push_back(Dump(c.Port(), analysis, kLarge));
        };
        EXPECT_EQ(Render(c.chain, c.id, kLarge, analysis), 0);
        keep();
        channel->SetChannel(5);
        c.kalidor.ListenToMessage(16120, separation->GetSepItem(0));
        EXPECT_EQ(Render(c.chain, c.id, kLarge, analysis), 0);
        keep();
        EXPECT_FALSE(c.View().RectHasDirtyChannels(Composite(InheritMask, 1), nullptr));
        return planes;
    };
    for (const bool median : {false, true})
        for (const bool invert : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << (median ? "median" : "no median") << (invert ? ", inverted" : ""));
            const auto one = render(1, median, invert);
            ASSERT_EQ(one.size(), 12u);
            EXPECT_NE(one[0], one[6]) << "the change recomputes item 0";
            for (const int32_t workers : {2, 8}) {
                const auto many = render(workers, median, invert);
                ASSERT_EQ(many.size(), one.size());
                for (size_t i = 0; i < one.size(); ++i)
                    EXPECT_EQ(many[i], one[i]) << workers << " workers, plane " << i;
            }
        }
}

// The items whose planes come from the analysis image alone are made in one transfer
// together: every plane is the one the item makes when it is the only such item enabled
// (each through its own transfers), for hue, channel, CMY, black, white and Lab filters,
// chains of two, a disabled filter, an item between them reading an earlier one, one
// with no filter, a disabled item, and a median elsewhere (which keeps the walk to one
// tile at a time, the filters prepared tile by tile); on one and several workers, planar
// and interleaved.
TEST_F(CombinationStagesTest, ItemsMadeInOnePassAreThoseEachItemMakesAlone)
{
    constexpr VRect kLarge{0, 0, 300, 270}; // 3 x 3 tiles of 128, the last row and column short
    const ChannelSelection analysis = Composite(CPILayerPreKalidor::kAnalysisPlanes);
    constexpr int32_t kItems = 10;
    const auto make = [&](bool median) {
        auto separation = MakeSeparation(kItems);
        for (int32_t i = 0; i < kItems; ++i) {
            const uint8_t colour[4] = {uint8_t(200 - 19 * i), uint8_t(30 + 23 * i), uint8_t(90 + 11 * i), 0};
            separation->GetSepItem(i)->SetColor(colour, 0);
        }
        const auto add = [&](int32_t item, uint32_t kind) {
            CSeparationFilter* filter = separation->GetSepItem(item)->AddNewFilter(kind);
            EXPECT_NE(filter, nullptr) << item;
            return filter;
        };
        add(0, CSepFilterHSL::kType);
        add(1, CSepFilterHSB::kType);
        static_cast<CSepFilterChannel*>(add(1, CSepFilterChannel::kType))->SetChannel(0);
        static_cast<CSepFilterChannel*>(add(2, CSepFilterChannel::kType))->SetChannel(7);
        separation->GetSepItem(2)->SetEnabled(false);
        static_cast<CSepFilterSeparation*>(add(3, CSepFilterSeparation::kType))->SetSourceItem(0);
        add(4, CSepFilterCMY::kType);
        add(4, CSepFilterHSL::kType)->SetEnabled(false);
        add(5, CSepFilterK::kType);
        // Item 6 has no filter.
        add(7, CSepFilterW::kType);
        add(8, CSepFilterLAB::kType);
        static_cast<CSepFilterChannel*>(add(9, CSepFilterChannel::kType))->SetChannel(1);
        if (median) {
            EXPECT_NE(add(9, CSepFilterMedian::kType), nullptr);
        }
        return separation;
    };
    // The planes of every item with all enabled; or of item `only` (and item 0, which item 3
    // reads) with the others disabled.
    const auto render = [&](bool median, int32_t workers, bool interleaved, int32_t only) {
        Workers fixed(workers);
        const auto separation = make(median);
        if (only >= 0)
            for (int32_t i = 0; i < kItems; ++i)
                if (i != only && !(only == 3 && i == 0))
                    separation->GetSepItem(i)->SetEnabled(false);
        Chain c(*this, separation.get());
        c.kalidor.SetLayoutFlags(interleaved, interleaved);
        EXPECT_EQ(Render(c.chain, c.id, kLarge, analysis), 0);
        std::vector<std::vector<uint8_t>> planes;
        for (int32_t i = 0; i < kItems; ++i)
            planes.push_back(separation->GetSepItem(i)->IsEnabled()
                                 ? Plane(c.Port(), kChannelListAlpha, i, kLarge)
                                 : std::vector<uint8_t>{});
        planes.push_back(Plane(c.Port(), kChannelListTransparency, 0, kLarge));
        return planes;
    };
    for (const bool median : {false, true})
        for (const bool interleaved : {false, true}) {
            std::vector<std::vector<uint8_t>> alone;
            for (int32_t i = 0; i < kItems; ++i)
                alone.push_back(i == 2 ? std::vector<uint8_t>{}
                                       : render(median, 1, interleaved, i)[size_t(i)]);
            EXPECT_NE(alone[0], alone[1]);
            for (const int32_t workers : {1, 8}) {
                SCOPED_TRACE(::testing::Message()
                             << (median ? "median, " : "") << (interleaved ? "interleaved, " : "") << workers
                             << " workers");
                const auto all = render(median, workers, interleaved, -1);
                for (int32_t i = 0; i < kItems; ++i)
                    EXPECT_EQ(all[size_t(i)], alone[size_t(i)]) << "item " << i;
                if (workers == 1)
                    continue;
                EXPECT_EQ(all.back(), render(median, 1, interleaved, -1).back()) << "the combined plane";
            }
        }
}

// The analysis planes of a row's dirty tiles are made at once on several workers, each
// plane the one a single worker makes, after the first render and after the source
// changed under part of the document; a lone small tile is made on the calling thread.
TEST_F(CombinationStagesTest, AnalysisTilesMadeAtOnceGiveWhatOneWorkerGives)
{
    constexpr VRect kLarge{0, 0, 600, 700}; // 5 x 6 tiles of 128, the last row and column short
    const ChannelSelection analysis = Composite(CPILayerPreKalidor::kAnalysisPlanes, 1);
    const auto render = [&](int32_t workers) {
        Workers fixed(workers);
        CPILayerPreKalidor stage(m_suite, &m_controller);
        PatternChain c(m_suite, &m_controller, stage);
        auto& [pattern, source, chain, id] = c;
        ChannelSelection defaults = Composite(0b111, 1);
        defaults.mode = psapi::kImageModeRGB;
        std::vector<std::vector<uint8_t>> planes;
        EXPECT_EQ(Render(chain, id, kLarge, defaults), 0);
        planes.push_back(Dump(*stage.GetViewPort(id), analysis, kLarge));
        // A new pattern under a part of the document: its tiles are made again.
        const VRect part{100, 200, 400, 650};
        pattern.SetSeed(77);
        source.SetViewRectDirty(true, id, &part);
        stage.SetViewRectDirty(true, id, &part);
        EXPECT_EQ(Render(chain, id, kLarge, defaults), 0);
        planes.push_back(Dump(*stage.GetViewPort(id), analysis, kLarge));
        EXPECT_FALSE(stage.ViewNeedsRect(id, nullptr));
        const VRect small{0, 0, 8, 8};
        stage.SetViewRectDirty(true, id, &small);
        pattern.SetSeed(5);
        source.SetViewRectDirty(true, id, &small);
        EXPECT_EQ(Render(chain, id, kLarge, defaults), 0);
        planes.push_back(Dump(*stage.GetViewPort(id), analysis, kLarge));
        return planes;
    };
    const auto one = render(1);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_NE(one[0], one[1]) << "the new pattern reaches the analysis planes";
    for (const int32_t workers : {2, 8}) {
        const auto many = render(workers);
        ASSERT_EQ(many.size(), one.size());
        for (size_t i = 0; i < one.size(); ++i)
            EXPECT_EQ(many[i], one[i]) << workers << " workers, render " << i;
    }
}

TEST_F(CombinationStagesTest, ViewMessagesSetActivationViewValuesAndTheInvertFlag)
{
    const auto separation = MakeSeparation(1);
    CPILayerKalidor stage(m_suite, &m_controller, separation.get());
    for (int32_t id : {3, 1024, 2000})
        ASSERT_EQ(stage.AddView(nullptr, id), id);
    auto send = [&](int32_t message, int32_t id) { stage.ListenToMessage(message, &id); };

    send(16125, 3);
    EXPECT_FALSE(stage.IsViewActive(3));
    send(16127, 3);
    EXPECT_TRUE(stage.IsViewActive(3));
    EXPECT_TRUE(stage.GetInvert());
    EXPECT_EQ(stage.GetViewValue(3), 0);
    send(16131, 1024);
    EXPECT_EQ(stage.GetViewValue(1024), 1);
    EXPECT_FALSE(stage.GetInvert()) << "any other message of the range clears it";
    send(16127, 3);
    // An id past 1024 is activated but stores nothing.
    send(16125, 2000);
    send(16131, 2000);
    EXPECT_TRUE(stage.IsViewActive(2000));
    EXPECT_EQ(stage.GetViewValue(2000), 0);
    EXPECT_TRUE(stage.GetInvert());
    send(16126, 1024);
    EXPECT_FALSE(stage.GetInvert());
    EXPECT_EQ(stage.GetViewValue(1024), 0);

    // A null parameter names no view; the current item is whatever 16113 names.
    stage.ListenToMessage(16126, nullptr);
    stage.ListenToMessage(16113, separation->GetSepItem(0));
    EXPECT_EQ(stage.GetCurrentItem(), separation->GetSepItem(0));
}

TEST_F(CombinationStagesTest, AViewAddedLaterTakesTheStagesActivityAndTileSize)
{
    const auto separation = MakeSeparation(1);
    CPILayerKalidor stage(m_suite, &m_controller, separation.get());
    stage.SetTileSize(VPoint{32, 64});
    stage.SetActive(false);
    ASSERT_EQ(stage.AddView(nullptr, 5), 5);
    EXPECT_FALSE(stage.IsViewActive(5)) << "a stage switched off stays off for its new views";
    VPoint size{};
    stage.GetViewList()->GetView(5)->GetTileSize(&size);
    EXPECT_EQ(size.v, 32);
    EXPECT_EQ(size.h, 64);
}

TEST_F(CombinationStagesTest, AChangedItemInvalidatesTheItemsThatReadIt)
{
    // Item 2 reads item 0, item 4 reads item 2, item 3 reads item 1.
    const auto separation = MakeSeparation(5);
    const std::array<std::pair<int32_t, int32_t>, 3> links{{{2, 0}, {4, 2}, {3, 1}}};
    for (const auto& [item, reads] : links)
        static_cast<CSepFilterSeparation*>(
            separation->GetSepItem(item)->AddNewFilter(CSepFilterSeparation::kType))
            ->SetSourceItem(reads);
    Chain c(*this, separation.get());
    CPILayerFilterItem after(m_suite, &m_controller, nullptr);
    ASSERT_EQ(c.chain.AddStage(&after), 2);
    ASSERT_EQ(after.AddView(nullptr, c.id), c.id);
    const VRect small{0, 0, 8, 8};

    struct Case
    {
        const char* what;
        int32_t message;
        int32_t item; // the parameter; -1 null
        int32_t current;
        std::array<bool, 5> dirty;
    };
    const Case cases[] = {
        {"item 0 changed", 16120, 0, -1, {true, false, true, false, true}},
        {"item 2 changed", 16123, 2, -1, {false, false, true, false, true}},
        {"current item 1 edited", 16301, -1, 1, {false, true, false, true, false}},
        {"no current item", 16692, -1, -1, {false, false, false, false, false}},
        {"current item 4 changed, nothing reads it", 16120, -1, 4, {false, false, false, false, true}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(Render(c.chain, c.id, small, Composite(0b111)), 0);
        ASSERT_FALSE(after.ViewNeedsRect(c.id, nullptr));
        c.kalidor.ListenToMessage(16113, k.current < 0 ? nullptr : separation->GetSepItem(k.current));
        c.kalidor.ListenToMessage(k.message, k.item < 0 ? nullptr : separation->GetSepItem(k.item));
        bool any = false;
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(c.View().TileHasDirtyChannels(0, 0, AlphaPlane(i)), k.dirty[size_t(i)]) << "item " << i;
            any = any || k.dirty[size_t(i)];
        }
        EXPECT_EQ(after.ViewNeedsRect(c.id, nullptr), any) << "the chain is told after a change";
        EXPECT_FALSE(c.View().TileHasDirtyChannels(0, 0, Composite(InheritMask)));
    }
    // An item of another separation is no item of this stage.
    const auto other = MakeSeparation(1);
    ASSERT_EQ(Render(c.chain, c.id, small, Composite(0b111)), 0);
    c.kalidor.ListenToMessage(16120, other->GetSepItem(0));
    EXPECT_FALSE(after.ViewNeedsRect(c.id, nullptr));
}

TEST_F(CombinationStagesTest, ItemMessagesAddAndRemoveChannelsAndInvalidateEverything)
{
    const auto separation = MakeSeparation(2);
    Chain c(*this, separation.get());
    const VRect small{0, 0, 8, 8};
    ASSERT_EQ(Render(c.chain, c.id, small, Composite(0b111)), 0);
    c.kalidor.ListenToMessage(16116, separation->GetSepItem(1));
    EXPECT_EQ(c.View().GetSelection()->mask[kChannelListAlpha], 0b1u);
    EXPECT_TRUE(c.View().TileHasDirtyChannels(0, 0, ListMask(kChannelListTransparency, 1)));
    c.kalidor.ListenToMessage(16117, separation->GetSepItem(1));
    EXPECT_EQ(c.View().GetSelection()->mask[kChannelListAlpha], 0b11u);
    EXPECT_TRUE(c.View().TileHasDirtyChannels(0, 0, AlphaPlane(1)));
    ASSERT_EQ(Render(c.chain, c.id, small, Composite(0b111)), 0);
    c.kalidor.ListenToMessage(16115, nullptr);
    EXPECT_TRUE(c.kalidor.ViewNeedsRect(c.id, nullptr));
}

TEST_F(CombinationStagesTest, RefusalsOfTheCombinationStage)
{
    CPILayerKalidor stage(m_suite, &m_controller, nullptr);
    bool computed = true;
    EXPECT_EQ(stage.ProcessViewRect(nullptr, kDocument, nullptr, &computed, nullptr, nullptr, 7), -109)
        << "no view";
    const int32_t id = stage.AddView(nullptr, -2);
    EXPECT_EQ(stage.ProcessViewRect(nullptr, kDocument, nullptr, &computed, nullptr, nullptr, id), -2036)
        << "a view never prepared";
    bool changed = false;
    const ChannelSelection defaults = Composite(0b111);
    ASSERT_EQ(
        stage.PullPixels(kDocument, kDocument, Composite(InheritMask), kRgb, 1.0, &defaults, 8, &changed, id),
        0);
    EXPECT_EQ(stage.ProcessViewRect(nullptr, kDocument, nullptr, &computed, nullptr, nullptr, id), -109)
        << "no source port";
    EXPECT_EQ(stage.GetOutputColorType(), 0);

    // A failing host read ends the render with the host's code; the tile stays dirty.
    Chain c(*this, nullptr);
    host::ChannelPorts::FailCall("ReadPixelsFromLevel", 1, -25);
    EXPECT_EQ(Render(c.chain, c.id, VRect{0, 0, 8, 8}, Composite(0b111)), -25);
    EXPECT_TRUE(c.kalidor.ViewNeedsRect(c.id, nullptr));
}

TEST_F(CombinationStagesTest, PreCombinationAsksForThePlanesOfTheDefaultsImageMode)
{
    // The defaults hold the host's image mode, as the helper's information record does.
    struct Case
    {
        int32_t imageMode;
        int32_t mode;
        uint64_t mask;
    };
    const Case cases[] = {{3, 3, 7},  {4, 4, 15}, {9, 9, 7},   {1, 1, 1},        {0, -1, 0},  {2, -1, 0},
                          {6, -1, 0}, {5, -1, 0}, {-1, -1, 0}, {0x10003, -1, 0}, {13, -1, 0}, {7, -1, 0}};
    CPILayerPreKalidor stage(m_suite, &m_controller);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "image mode " << k.imageMode);
        ChannelSelection defaults = Composite(0b1111, 1);
        defaults.mode = k.imageMode;
        VRect sourceRect{};
        ChannelSelection sourceSelection = Composite(5, 5);
        int32_t sourceMode = 0;
        double scale = 0, count = 0;
        ASSERT_EQ(stage.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &scale, &count,
                                       VRect{10, 10, 20, 30}, Composite(1), 3, 0.5, defaults, 99),
                  0);
        EXPECT_TRUE(VRectEquals(sourceRect, VRect{10, 10, 20, 30}));
        EXPECT_EQ(count, 200.0);
        EXPECT_EQ(scale, 0.5);
        EXPECT_EQ(sourceMode, k.imageMode);
        EXPECT_EQ(sourceSelection.mode, k.mode);
        EXPECT_EQ(sourceSelection.mask[kChannelListComposite], k.mask);
        EXPECT_EQ(sourceSelection.mask[kChannelListTransparency], InheritMask);
        EXPECT_EQ(sourceSelection.mask[kChannelListAlpha], InheritMask);
        EXPECT_EQ(sourceSelection.mask[kChannelListLayerMask], 0u);
    }

    // Rendered after an RGB source: ten planes, the first three the source's.
    PatternFilter pattern;
    InPlaceSourceStage source(m_suite, &m_controller, &pattern);
    CPILayerFilterCTNR chain(m_suite, &m_controller, nullptr);
    ASSERT_EQ(chain.AddStage(&source), 0);
    ASSERT_EQ(chain.AddStage(&stage), 1);
    const int32_t id = chain.AddView(nullptr, -2);
    ChannelSelection defaults = Composite(0b111);
    defaults.mode = psapi::kImageModeRGB;
    defaults.mask[kChannelListAlpha] = 0b1;
    ASSERT_EQ(Render(chain, id, kDocument, defaults), 0);
    const ChannelSelection held = *stage.GetViewList()->GetView(id)->GetSelection();
    EXPECT_EQ(held.mask[kChannelListComposite], CPILayerPreKalidor::kAnalysisPlanes);
    EXPECT_EQ(held.mask[kChannelListAlpha], 0b1u);
    EXPECT_EQ(Dump(*stage.GetViewPort(id), Composite(0b111), kDocument),
              Dump(*source.GetViewPort(id), Composite(0b111), kDocument));

    // View messages only.
    int32_t view = id;
    stage.ListenToMessage(16125, &view);
    EXPECT_FALSE(stage.IsViewActive(id));
    stage.ListenToMessage(16129, &view);
    EXPECT_TRUE(stage.IsViewActive(id));
}

} // namespace
} // namespace tvrk::porttest
