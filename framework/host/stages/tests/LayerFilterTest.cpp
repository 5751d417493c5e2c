// Layer filter stages and chains over the host's channel-ports suite: the tile loop of a
// stage (whole tiles, valid tiles skipped, failures part-way, progress, messages), the
// one-tile walks, the chain's backward and forward passes with inactive stages, the
// invalidations that follow a change, a whole-document render of a two-stage chain and
// the pull of a stage's source into caller memory.

#include "framework/cms/CStProgress.h"
#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerBandFilterItem.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/stages/tests/ProgressCounter.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

// Pattern(seed 1) into every plane of the destination's area, by document position.
void PaintPattern(const TImageRect& destination, const VRect& area)
{
    const VRect& b = destination.Bounds;
    for (int32_t r = area.top; r < area.bottom; ++r)
        for (int32_t c = area.left; c < area.right; ++c)
            for (int32_t k = 0; k <= destination.LastChannel; ++k)
                *At(destination, r, c, k) = uint8_t(Pattern(b.left + c, b.top + r, k, 1));
}

// Operations on 8-bit RGB tiles by document position: a reader writes the pattern, the
// others invert or add to what they read. One call per tile (no bands), recorded.
class TileFilter : public CImageFilter
{
public:
    enum Kind { kPattern, kInvert, kAddOne };
    explicit TileFilter(Kind kind) : m_kind(kind) {}

    std::vector<VRect> tiles; // document rectangles handed over
    int failOnCall = -1;
    std::function<void()> raise; // thrown instead of the failing call's code when set
    std::vector<uint8_t> parameters;

    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const VRect& b = destination->Bounds;
        tiles.push_back(
            VRect{b.top + area->top, b.left + area->left, b.top + area->bottom, b.left + area->right});
        if (int(tiles.size()) - 1 == failOnCall) {
            if (raise)
                raise();
            return -4321;
        }
        if (m_kind == kPattern) {
            PaintPattern(*destination, *area);
            return 0;
        }
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel; ++k) {
                    uint8_t* d = At(*destination, r, c, k);
                    const uint8_t s = source ? *At(*source, r, c, k) : 0;
                    *d = m_kind == kInvert ? uint8_t(~s) : uint8_t(s + 1);
                }
        return 0;
    }
    bool CanFilterInBands() override { return false; }
    void SetParameters(const void* params) override
    {
        const auto* bytes = static_cast<const uint8_t*>(params);
        parameters.assign(bytes, bytes + 4);
    }

private:
    Kind m_kind;
};

// A reader: its source is not the stage before it, so it answers an empty source.
class ReaderStage : public InPlaceSourceStage
{
public:
    using InPlaceSourceStage::InPlaceSourceStage;
    int16_t GetOutputColorType() const override { return colorType; }
    int16_t colorType = -1;
};

ChannelSelection Request()
{
    // The render's request: composite and transparency inherited, the rest none.
    ChannelSelection s = EmptyChannelSelection();
    s.mask[kChannelListComposite] = InheritMask;
    s.mask[kChannelListTransparency] = InheritMask;
    return s;
}

class LayerFilterTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    }

    // A view of the stage over rect, prepared for RGB.
    int32_t Prepare(CPILayerFilter& stage, const VRect& rect)
    {
        const int32_t id = stage.AddView(nullptr, -2);
        bool changed = false;
        const ChannelSelection rgb = Composite(0b111);
        EXPECT_EQ(stage.PullPixels(rect, rect, rgb, kRgb, 1.0, &rgb, 8, &changed, id), 0);
        return id;
    }

    std::vector<uint8_t> Expected(const VRect& rect, int kind) const
    {
        const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        std::vector<uint8_t> out(size_t(w) * size_t(h) * 3);
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const auto p = uint8_t(Pattern(x + rect.left, y + rect.top, k, 1));
                    out[size_t(k) * size_t(w) * size_t(h) + size_t(y) * size_t(w) + size_t(x)] =
                        kind == 0   ? p
                        : kind == 1 ? uint8_t(~p)
                        : kind == 2 ? uint8_t(p + 1)
                                    : uint8_t(~p + 1);
                }
        return out;
    }

    ChannelSelection m_rgb = Composite(0b111);
};

TEST_F(LayerFilterTest, StageProcessesWholeTilesClippedToTheView)
{
    TileFilter pattern(TileFilter::kPattern);
    ReaderStage stage(m_suite, &m_controller, &pattern);
    const int32_t id = Prepare(stage, VRect{0, 0, 300, 300});
    bool computed = false;
    // Parts of four tiles: the four whole tiles.
    ASSERT_EQ(
        stage.ProcessViewRect(nullptr, VRect{100, 100, 200, 200}, nullptr, &computed, nullptr, nullptr, id),
        0);
    EXPECT_TRUE(computed);
    ASSERT_EQ(pattern.tiles.size(), 4u);
    EXPECT_TRUE(VRectEquals(pattern.tiles[0], VRect{0, 0, 128, 128}));
    EXPECT_TRUE(VRectEquals(pattern.tiles[1], VRect{0, 128, 128, 256}));
    EXPECT_TRUE(VRectEquals(pattern.tiles[3], VRect{128, 128, 256, 256}));
    EXPECT_FALSE(stage.IsViewTileDirty(1, 1, id));
    EXPECT_TRUE(stage.IsViewTileDirty(2, 1, id));
    EXPECT_FALSE(stage.IsBusy());

    // The corner tile is clipped to the view.
    pattern.tiles.clear();
    ASSERT_EQ(
        stage.ProcessViewRect(nullptr, VRect{290, 290, 300, 300}, nullptr, &computed, nullptr, nullptr, id),
        0);
    ASSERT_EQ(pattern.tiles.size(), 1u);
    EXPECT_TRUE(VRectEquals(pattern.tiles[0], VRect{256, 256, 300, 300}));
    EXPECT_EQ(Sample(*stage.GetViewPort(id), 299, 298, 2), uint8_t(Pattern(299, 298, 2, 1)));

    // Everything valid: nothing computed, progress still reported for every tile.
    stage.SetViewRectDirty(false, id, nullptr);
    pattern.tiles.clear();
    ProgressCounter progress;
    double count = 0, total = 90000;
    ASSERT_EQ(stage.ProcessViewRect(nullptr, VRect{0, 0, 300, 300}, nullptr, &computed, &count, &total, id),
              0);
    EXPECT_FALSE(computed);
    EXPECT_TRUE(pattern.tiles.empty());
    ASSERT_EQ(progress.reports.size(), 9u);
    EXPECT_EQ(progress.reports.back().first, 90000);
    EXPECT_EQ(count, 90000);
}

TEST_F(LayerFilterTest, StageRefusalsAndFailuresPartWay)
{
    TileFilter pattern(TileFilter::kPattern);
    ReaderStage stage(m_suite, &m_controller, &pattern);
    bool computed = false, changed = false;
    VRect r{};
    ChannelSelection s{};
    int32_t m = 0;
    double sc = 0, n = 0;
    EXPECT_EQ(stage.ProcessViewRect(nullptr, VRect{0, 0, 10, 10}, nullptr, &computed, nullptr, nullptr, 999),
              -109);
    EXPECT_EQ(stage.PullPixels(r, r, m_rgb, kRgb, 1.0, nullptr, 8, &changed, 999), -109);
    EXPECT_EQ(stage.DescribeSource(&r, &s, &m, &sc, &n, r, m_rgb, kRgb, 1.0, m_rgb, 999), -109);
    EXPECT_EQ(stage.GetViewPort(999), nullptr);
    EXPECT_FALSE(stage.IsViewTileDirty(0, 0, 999));

    // A view without a rectangle.
    const int32_t empty = stage.AddView(nullptr, -2);
    EXPECT_EQ(
        stage.ProcessViewRect(nullptr, VRect{0, 0, 10, 10}, nullptr, &computed, nullptr, nullptr, empty),
        -2036);
    EXPECT_FALSE(stage.IsBusy());

    // The third tile fails: the first two stay valid, the failing one dirty.
    const int32_t id = Prepare(stage, VRect{0, 0, 256, 384});
    pattern.failOnCall = 2;
    EXPECT_EQ(stage.ProcessViewRect(nullptr, VRect{0, 0, 256, 384}, nullptr, &computed, nullptr, nullptr, id),
              -4321);
    EXPECT_FALSE(stage.IsViewTileDirty(0, 0, id));
    EXPECT_FALSE(stage.IsViewTileDirty(1, 0, id));
    EXPECT_TRUE(stage.IsViewTileDirty(2, 0, id));
    EXPECT_TRUE(stage.IsViewTileDirty(0, 1, id));
    EXPECT_FALSE(stage.IsBusy());
}

// What a filter throws ends the stage's walk with one code, its reason logged once by
// the boundary that caught it; the tiles made before it stay valid.
TEST_F(LayerFilterTest, WhatAFilterThrowsIsOneCodeAndOneLoggedReason)
{
    struct Case
    {
        const char* what;
        std::function<void()> raise;
        int16_t status;
        const char* reason;
    };
    const Case cases[] = {
        {"a coded exception", [] { throw NException("the tile's curve is gone", -4322); }, -4322,
         "NException:the tile's curve is gone Code:-4322"},
        {"memory", [] { throw std::bad_alloc(); }, -108, "out of memory"},
        // Not "memory full": the runner's own code for anything else.
        {"a logic error", [] { throw std::logic_error("index past the tile"); }, -1, "index past the tile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TileFilter pattern(TileFilter::kPattern);
        ReaderStage stage(m_suite, &m_controller, &pattern);
        bool computed = false;
        const int32_t id = Prepare(stage, VRect{0, 0, 256, 384});
        pattern.failOnCall = 1;
        pattern.raise = c.raise;
        std::vector<std::string> reasons;
        {
            const BoundaryListener listener([&](const std::string& text) { reasons.push_back(text); });
            EXPECT_EQ(stage.ProcessViewRect(nullptr, VRect{0, 0, 256, 384}, nullptr, &computed, nullptr,
                                            nullptr, id),
                      c.status);
        }
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_EQ(reasons[0], std::string("strip runner: ") + c.reason);
        EXPECT_FALSE(stage.IsViewTileDirty(0, 0, id));
        EXPECT_TRUE(stage.IsViewTileDirty(1, 0, id));
        EXPECT_FALSE(stage.IsBusy());
    }
}

// A reader's filter that takes its tiles in turn: each tile writes the pattern and notes
// its document rectangle, into the turn open on its thread (if any) or at once; a commit
// appends its turn's notes. The notes are what the order of the tiles decided.
class TurnFilter : public CImageFilter
{
public:
    std::vector<VRect> notes;
    int commits = 0;
    int failOnCommit = -1;
    size_t dropped = 0;

    bool CanFilterInBands() override { return false; }
    bool FiltersTilesInTurn() override { return true; }
    void OpenTurn(int64_t ticket) override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_open[std::this_thread::get_id()] = ticket;
        m_turns[ticket];
    }
    void CloseTurn() override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_open.erase(std::this_thread::get_id());
    }
    int16_t CommitTurn(int64_t ticket) override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (commits++ == failOnCommit)
            return -4323;
        std::vector<VRect>& turn = m_turns.at(ticket);
        notes.insert(notes.end(), turn.begin(), turn.end());
        m_turns.erase(ticket);
        return 0;
    }
    void DropTurns() override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        dropped += m_turns.size();
        m_turns.clear();
    }
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        PaintPattern(*destination, *area);
        const VRect& b = destination->Bounds;
        const VRect rect{b.top + area->top, b.left + area->left, b.top + area->bottom, b.left + area->right};
        const std::lock_guard<std::mutex> hold(m_lock);
        const auto open = m_open.find(std::this_thread::get_id());
        (open == m_open.end() ? notes : m_turns.at(open->second)).push_back(rect);
        return 0;
    }

private:
    std::mutex m_lock;
    std::map<std::thread::id, int64_t> m_open;
    std::map<int64_t, std::vector<VRect>> m_turns;
};

std::vector<std::array<int32_t, 4>> Rects(const std::vector<VRect>& rects)
{
    std::vector<std::array<int32_t, 4>> out;
    for (const VRect& r : rects)
        out.push_back({r.top, r.left, r.bottom, r.right});
    return out;
}

// The tiles of a filter that takes them in turn, computed a row at once on several
// workers, reach it in walk order as one tile at a time does, with the same pixels; a
// failing commit ends the walk there, the tiles before it valid and the rest dirty.
TEST_F(LayerFilterTest, TilesInTurnReachTheFilterInWalkOrder)
{
    // 5 x 3 tiles of 128, the last column and row short.
    const VRect document{0, 0, 300, 520};
    std::vector<VRect> walk;
    for (int32_t top = 0; top < document.bottom; top += 128)
        for (int32_t left = 0; left < document.right; left += 128)
            walk.push_back(
                VRect{top, left, std::min(top + 128, document.bottom), std::min(left + 128, document.right)});
    for (const int32_t workers : {1, 2, 8}) {
        SCOPED_TRACE(workers);
        SetStripWorkerCountForTesting(workers);
        TurnFilter filter;
        ReaderStage stage(m_suite, &m_controller, &filter);
        bool computed = false;
        const int32_t id = Prepare(stage, document);
        ASSERT_EQ(stage.ProcessViewRect(nullptr, document, nullptr, &computed, nullptr, nullptr, id), 0);
        EXPECT_TRUE(computed);
        EXPECT_EQ(Rects(filter.notes), Rects(walk));
        // One worker takes the tiles one at a time, without turns.
        EXPECT_EQ(filter.commits, workers == 1 ? 0 : int(walk.size()));
        EXPECT_EQ(Dump(*stage.GetViewPort(id), m_rgb, document), Expected(document, 0));
        if (workers == 1)
            continue;

        // The seventh commit fails: six tiles valid, the rest dirty and computed again.
        TurnFilter failing;
        ReaderStage again(m_suite, &m_controller, &failing);
        const int32_t other = Prepare(again, document);
        failing.failOnCommit = 6;
        EXPECT_EQ(again.ProcessViewRect(nullptr, document, nullptr, &computed, nullptr, nullptr, other),
                  -4323);
        EXPECT_EQ(Rects(failing.notes), Rects({walk.begin(), walk.begin() + 6}));
        for (size_t i = 0; i < walk.size(); ++i)
            EXPECT_EQ(again.IsViewTileDirty(int32_t(i % 5), int32_t(i / 5), other), i >= 6) << "tile " << i;
        // The failing row's turns from the failing one on are dropped; no later row is computed.
        EXPECT_EQ(failing.dropped, 4u);
        failing.failOnCommit = -1;
        ASSERT_EQ(again.ProcessViewRect(nullptr, document, nullptr, &computed, nullptr, nullptr, other), 0);
        EXPECT_EQ(Rects(failing.notes), Rects(walk));
        EXPECT_EQ(Dump(*again.GetViewPort(other), m_rgb, document), Expected(document, 0));
        EXPECT_FALSE(again.IsBusy());
    }
    SetStripWorkerCountForTesting(0);
}

// A reader whose tiles are computed at once: its filter writes the pattern in bands
// from any thread and fails on the tile at one document position.
class BandPatternFilter : public CImageFilter
{
public:
    VPoint failAt{-1, -1}; // the failing tile's top-left (v, h)

    bool CanFilterInBands() override { return true; }
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const VRect& b = destination->Bounds;
        if (b.top + area->top == failAt.v && b.left + area->left == failAt.h)
            return -4321;
        PaintPattern(*destination, *area);
        return 0;
    }
};

class AtOnceReaderStage : public InPlaceSourceStage
{
public:
    using InPlaceSourceStage::InPlaceSourceStage;

protected:
    bool TransfersTilesAtOnce() const override { return true; }
};

// The dirty tiles of several rows go to the workers together; a failing tile anywhere in
// them ends the walk with its code, the tiles before it in walk order valid and it and
// every later one dirty, to be made on the next walk, as one tile at a time leaves them.
TEST_F(LayerFilterTest, TilesAtOnceEndAtAFailingTileInWalkOrder)
{
    // 5 x 3 tiles of 128, the last column and row short.
    const VRect document{0, 0, 300, 520};
    const int32_t across = 5, tiles = 15;
    for (const int32_t workers : {1, 2, 8}) {
        for (const int32_t failing : {0, 3, 7, 14}) {
            SCOPED_TRACE(testing::Message() << workers << " workers, tile " << failing << " fails");
            SetStripWorkerCountForTesting(workers);
            BandPatternFilter filter;
            filter.failAt = VPoint{(failing / across) * 128, (failing % across) * 128};
            AtOnceReaderStage stage(m_suite, &m_controller, &filter);
            bool computed = false;
            const int32_t id = Prepare(stage, document);
            EXPECT_EQ(stage.ProcessViewRect(nullptr, document, nullptr, &computed, nullptr, nullptr, id),
                      -4321);
            for (int32_t i = 0; i < tiles; ++i)
                EXPECT_EQ(stage.IsViewTileDirty(i % across, i / across, id), i >= failing) << "tile " << i;
            EXPECT_FALSE(stage.IsBusy());
            filter.failAt = VPoint{-1, -1};
            ASSERT_EQ(stage.ProcessViewRect(nullptr, document, nullptr, &computed, nullptr, nullptr, id), 0);
            EXPECT_TRUE(computed);
            EXPECT_EQ(Dump(*stage.GetViewPort(id), m_rgb, document), Expected(document, 0));
        }
    }
    SetStripWorkerCountForTesting(0);
}

TEST_F(LayerFilterTest, OneTileWalksEndWithAZeroCursor)
{
    TileFilter pattern(TileFilter::kPattern);
    ReaderStage stage(m_suite, &m_controller, &pattern);
    const VRect area{0, 0, 256, 256};
    const int32_t id = Prepare(stage, area);
    VRect unused{};
    EXPECT_EQ(stage.ProcessNextDirtyTile(area, &unused, nullptr, 999), -109);
    EXPECT_EQ(stage.ProcessNextTile(area, &unused, nullptr, 999), -108);

    // ProcessNextTile visits each tile once, row by row.
    VRect cursor{};
    std::vector<VRect> visited;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(stage.ProcessNextTile(area, &cursor, nullptr, id), 0);
        visited.push_back(cursor);
    }
    EXPECT_TRUE(VRectEquals(visited[1], VRect{0, 128, 128, 256}));
    EXPECT_TRUE(VRectEquals(visited[2], VRect{128, 0, 256, 128}));
    EXPECT_EQ(pattern.tiles.size(), 4u);
    ASSERT_EQ(stage.ProcessNextTile(area, &cursor, nullptr, id), 0);
    EXPECT_TRUE(VRectEquals(cursor, VRect{}));

    // ProcessNextDirtyTile passes over valid tiles to the dirty one.
    stage.SetTileDirty(true, 1, 1, id);
    pattern.tiles.clear();
    ASSERT_EQ(stage.ProcessNextDirtyTile(area, &cursor, nullptr, id), 0);
    EXPECT_TRUE(VRectEquals(cursor, VRect{128, 128, 256, 256}));
    ASSERT_EQ(pattern.tiles.size(), 1u);
    ASSERT_EQ(stage.ProcessNextDirtyTile(area, &cursor, nullptr, id), 0);
    EXPECT_TRUE(VRectEquals(cursor, VRect{}));
    // All valid from an empty cursor: 0, cursor zero, nothing computed.
    ASSERT_EQ(stage.ProcessNextDirtyTile(area, &cursor, nullptr, id), 0);
    EXPECT_TRUE(VRectEquals(cursor, VRect{}));
    EXPECT_EQ(pattern.tiles.size(), 1u);
}

TEST_F(LayerFilterTest, ActivationAndMessages)
{
    TileFilter pattern(TileFilter::kPattern);
    ReaderStage stage(m_suite, &m_controller, &pattern);
    const int32_t id = Prepare(stage, VRect{0, 0, 256, 256});
    stage.SetActive(false);
    EXPECT_FALSE(stage.IsViewActive(id));
    stage.SetViewActive(false, id);
    EXPECT_FALSE(stage.IsActive());
    stage.SetViewActive(true, id);
    EXPECT_TRUE(stage.IsActive());
    stage.SetViewActive(false, id);
    EXPECT_TRUE(stage.IsActive()); // false leaves the stage's flag
    EXPECT_FALSE(stage.IsViewActive(id));

    uint8_t clean = 0;
    stage.ListenToMessage(CPILayerFilter::kInvalidateViews, &clean);
    EXPECT_FALSE(stage.ViewNeedsRect(id, nullptr));
    uint8_t params[4] = {1, 2, 3, 4};
    stage.ListenToMessage(CPILayerFilter::kParametersChanged, params);
    EXPECT_EQ(pattern.parameters, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_TRUE(stage.ViewNeedsRect(id, nullptr));
}

TEST_F(LayerFilterTest, EmptyChain)
{
    CPILayerFilterCTNR chain(m_suite, &m_controller, nullptr);
    EXPECT_EQ(chain.GetFilterType(), CPILayerFilterCTNR::kFilterType);
    EXPECT_EQ(chain.AddView(nullptr, -2), -2);
    EXPECT_EQ(chain.GetViewPort(-2), nullptr);
    bool computed = true;
    EXPECT_EQ(chain.ProcessViewRect(nullptr, VRect{0, 0, 10, 10}, nullptr, &computed, nullptr, nullptr, -2),
              0);
    EXPECT_FALSE(computed);
    EXPECT_EQ(chain.GetOutputColorTypeBefore(0), -1);
}

class ChainTest : public LayerFilterTest
{
protected:
    ChainTest()
        : m_reader(m_suite, &m_controller, &m_pattern), m_invert(m_suite, &m_controller, &m_invertFilter),
          m_addOne(m_suite, &m_controller, &m_addFilter), m_chain(m_suite, &m_controller, &m_rgb)
    {
    }

    // The render a command makes of a whole document at a scale.
    int16_t Render(int32_t id, const VRect& document, double* total = nullptr)
    {
        bool changed = false, computed = false;
        if (const int16_t result =
                m_chain.PullPixels(document, document, Request(), kRgb, 0.5, &m_rgb, 8, &changed, id))
            return result;
        double count = 0, zero = 0;
        return m_chain.ProcessViewRect(nullptr, document, &m_rgb, &computed, &count, total ? total : &zero,
                                       id);
    }

    TileFilter m_pattern{TileFilter::kPattern}, m_invertFilter{TileFilter::kInvert},
        m_addFilter{TileFilter::kAddOne};
    ReaderStage m_reader;
    CPILayerFilterItem m_invert, m_addOne;
    CPILayerFilterCTNR m_chain;
};

TEST_F(ChainTest, WholeDocumentRenderOfTwoStages)
{
    ASSERT_EQ(m_chain.AddStage(&m_reader), 0);
    ASSERT_EQ(m_chain.AddStage(&m_invert), 1);
    EXPECT_EQ(m_invert.GetContainer(), &m_chain);
    const int32_t id = m_chain.AddView(nullptr, -2);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(m_reader.HasView(id));
    EXPECT_TRUE(m_invert.HasView(id));

    const VRect document{0, 0, 200, 300};
    double total = 0;
    ASSERT_EQ(Render(id, document, &total), 0);
    // The total was summed before processing: each stage's aligned, clipped area.
    EXPECT_EQ(total, 2.0 * 200 * 300);
    EXPECT_EQ(m_chain.GetViewPort(id), m_invert.GetViewPort(id));
    EXPECT_EQ(Dump(*m_chain.GetViewPort(id), m_rgb, document), Expected(document, 1));
    EXPECT_FALSE(m_chain.IsBusy());

    // Up to date: a second pass computes nothing.
    m_pattern.tiles.clear();
    m_invertFilter.tiles.clear();
    bool computed = true;
    double count = 0, given = 7;
    ASSERT_EQ(m_chain.ProcessViewRect(nullptr, document, nullptr, &computed, &count, &given, id), 0);
    EXPECT_FALSE(computed);
    EXPECT_EQ(given, 7); // a non-zero total is left as given
    EXPECT_TRUE(m_pattern.tiles.empty());
    EXPECT_TRUE(m_invertFilter.tiles.empty());

    // A tile made dirty in the reader only: the later stage recomputes too, tile by tile.
    m_reader.SetTileDirty(true, 1, 0, id);
    m_invert.SetTileDirty(true, 1, 0, id);
    ASSERT_EQ(m_chain.ProcessViewRect(nullptr, document, nullptr, &computed, &count, &given, id), 0);
    EXPECT_TRUE(computed);
    EXPECT_EQ(m_pattern.tiles.size(), 1u);
    EXPECT_EQ(m_invertFilter.tiles.size(), 1u);

    m_chain.DeleteView(id);
    EXPECT_FALSE(m_chain.HasView(id));
}

// An inversion that may take several tiles at once as it takes bands: it counts its calls
// and adds up what it writes, in any order.
class CountingInvertFilter : public CImageFilter
{
public:
    std::atomic<int> calls{0};
    std::atomic<uint64_t> sum{0};

    bool CanFilterInBands() override { return true; }
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        ++calls;
        uint64_t added = 0;
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel; ++k) {
                    const auto value = uint8_t(~*At(*source, r, c, k));
                    *At(*destination, r, c, k) = value;
                    added += value;
                }
        sum += added;
        return 0;
    }
};

// A stage for such a filter computes its dirty tiles at once, each whole on one worker
// (no bands, where a tile at a time cuts each tile into a band a worker), with the pixels
// and the filter's totals of one worker.
TEST_F(ChainTest, ABandFilterStageComputesItsTilesAtOnce)
{
    // 5 x 3 tiles of 128 in the view, the last column and row short.
    const VRect document{0, 0, 600, 1040};
    uint64_t first = 0;
    for (const int32_t workers : {1, 2, 8}) {
        SCOPED_TRACE(workers);
        SetStripWorkerCountForTesting(workers);
        CountingInvertFilter filter;
        CPILayerBandFilterItem invert(m_suite, &m_controller, &filter);
        CPILayerFilterCTNR chain(m_suite, &m_controller, nullptr);
        ASSERT_EQ(chain.AddStage(&m_reader), 0);
        ASSERT_EQ(chain.AddStage(&invert), 1);
        const int32_t id = chain.AddView(nullptr, -2);
        bool changed = false, computed = false;
        ASSERT_EQ(chain.PullPixels(document, document, Request(), kRgb, 0.5, &m_rgb, 8, &changed, id), 0);
        double count = 0, total = 0;
        ASSERT_EQ(chain.ProcessViewRect(nullptr, document, &m_rgb, &computed, &count, &total, id), 0);
        const VRect view{0, 0, 300, 520};
        EXPECT_EQ(Dump(*chain.GetViewPort(id), m_rgb, view), Expected(view, 1));
        EXPECT_EQ(filter.calls, 15 * 3); // a call a plane of each tile
        if (workers == 1)
            first = filter.sum;
        EXPECT_EQ(filter.sum, first);
        chain.DeleteView(id);
        chain.RemoveStage(1);
        chain.RemoveStage(0);
    }
    SetStripWorkerCountForTesting(0);
}

TEST_F(ChainTest, InactiveStageIsBypassed)
{
    m_chain.AddStage(&m_reader);
    m_chain.AddStage(&m_invert);
    m_chain.AddStage(&m_addOne);
    const int32_t id = m_chain.AddView(nullptr, -2);
    const VRect document{0, 0, 130, 140};
    ASSERT_EQ(Render(id, document), 0);
    EXPECT_EQ(Dump(*m_chain.GetViewPort(id), m_rgb, document), Expected(document, 3));

    m_chain.SetStageViewActive(false, &m_invert, id);
    EXPECT_TRUE(m_addOne.ViewNeedsRect(id, nullptr));
    ASSERT_EQ(Render(id, document), 0);
    EXPECT_EQ(Dump(*m_chain.GetViewPort(id), m_rgb, document), Expected(document, 2));
}

TEST_F(ChainTest, ChangesInvalidateTheStagesAfter)
{
    m_chain.AddStage(&m_reader);
    m_chain.AddStage(&m_invert);
    m_chain.AddStage(&m_addOne);
    const int32_t id = m_chain.AddView(nullptr, -2);
    const VRect document{0, 0, 256, 256};
    ASSERT_EQ(Render(id, document), 0);

    // After the last stage: nothing.
    m_chain.SetTileDirtyAfter(true, &m_addOne, 0, 0, id);
    for (CPILayerFilter* s :
         {(CPILayerFilter*)&m_reader, (CPILayerFilter*)&m_invert, (CPILayerFilter*)&m_addOne})
        EXPECT_FALSE(s->ViewNeedsRect(id, nullptr));
    m_chain.InvalidateViewsAfter(true, &m_reader, nullptr);
    EXPECT_FALSE(m_reader.ViewNeedsRect(id, nullptr));
    EXPECT_TRUE(m_invert.ViewNeedsRect(id, nullptr));
    EXPECT_TRUE(m_addOne.ViewNeedsRect(id, nullptr));
    ASSERT_EQ(Render(id, document), 0);

    // Removing the second of three invalidates the former third.
    EXPECT_EQ(m_chain.RemoveStage(1), &m_invert);
    EXPECT_EQ(m_chain.RemoveStage(5), nullptr);
    EXPECT_EQ(m_chain.GetStageCount(), 2);
    EXPECT_FALSE(m_reader.ViewNeedsRect(id, nullptr));
    EXPECT_TRUE(m_addOne.ViewNeedsRect(id, nullptr));
    EXPECT_EQ(m_chain.GetNextStage(&m_reader), &m_addOne);
    EXPECT_EQ(m_chain.GetPreviousStage(&m_reader), nullptr);
    EXPECT_EQ(m_chain.GetNextStage(&m_invert), nullptr);
}

TEST_F(ChainTest, OutputColorTypes)
{
    m_reader.colorType = 3;
    m_chain.AddStage(&m_reader);
    m_chain.AddStage(&m_invert);
    EXPECT_EQ(m_chain.GetOutputColorTypeBefore(0), -1);
    EXPECT_EQ(m_chain.GetOutputColorTypeBefore(1), 3);
    EXPECT_EQ(m_chain.GetOutputColorTypeBefore(m_chain.GetStageCount()), 3);
    EXPECT_EQ(m_chain.GetOutputColorType(), 3);
    m_reader.SetActive(false);
    EXPECT_EQ(m_chain.GetOutputColorType(), -1);
}

// Tries to grow its chain while the chain walks its stages.
class GrowingStage : public CPILayerFilterItem
{
public:
    using CPILayerFilterItem::CPILayerFilterItem;
    int16_t Finish(int32_t) override
    {
        added = GetContainer()->AddStage(this);
        removed = GetContainer()->RemoveStage(0);
        return 0;
    }
    int32_t added = 0;
    CPILayerFilter* removed = this;
};

TEST_F(ChainTest, StagesCannotBeAddedDuringAWalk)
{
    GrowingStage growing(m_suite, &m_controller, &m_invertFilter);
    m_chain.AddStage(&m_reader);
    m_chain.AddStage(&growing);
    const int32_t id = m_chain.AddView(nullptr, -2);
    ASSERT_EQ(Render(id, VRect{0, 0, 64, 64}), 0);
    EXPECT_EQ(growing.added, -1);
    EXPECT_EQ(growing.removed, nullptr);
    EXPECT_EQ(m_chain.GetStageCount(), 2);
    EXPECT_EQ(m_chain.AddStage(&m_addOne), 2); // after the walk
}

TEST_F(ChainTest, PullFromSourceReadsWhatTheStagesBeforeDeliver)
{
    m_chain.AddStage(&m_reader);
    m_chain.AddStage(&m_invert);
    const int32_t id = m_chain.AddView(nullptr, -2);
    const VRect document{0, 0, 150, 170};
    ASSERT_EQ(Render(id, document), 0);

    // Into caller memory: the reader's output, not the inverting stage's.
    const VRect rect{10, 20, 140, 160};
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    std::vector<uint8_t> memory(size_t(w) * size_t(h) * 3, 0);
    TImageRect target{};
    target.Kind = 3;
    target.Depth = 8;
    target.Bounds = VRect{0, 0, h, w};
    target.LastChannel = 2;
    target.ColumnStep = 1;
    target.RowStep = w;
    target.PlaneStep = w * h;
    target.Data = memory.data();
    ChannelSelection request = Request();
    request.mask[kChannelListTransparency] = 0;
    ASSERT_EQ(m_invert.PullFromSource(target, rect, request, id), 0);
    EXPECT_EQ(memory, Expected(rect, 0));

    // The first stage has no source; a stage outside a chain, or an unknown view, neither.
    EXPECT_EQ(m_reader.PullFromSource(target, rect, request, id), -109);
    EXPECT_EQ(m_invert.PullFromSource(target, rect, request, 999), -109);
    m_reader.SetViewActive(false, id);
    EXPECT_EQ(m_invert.PullFromSource(target, rect, request, id), -109);
    CPILayerFilterItem alone(m_suite, &m_controller, nullptr);
    const int32_t own = alone.AddView(nullptr, -2);
    EXPECT_EQ(alone.PullFromSource(target, rect, request, own), -109);
}

} // namespace
} // namespace tvrk::porttest
