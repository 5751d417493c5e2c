// The coverage and thumbnail stages in their chains over the host's channel ports: a
// first stage paints a known picture into three colour channels and one alpha channel
// of a document that crosses the 128-pixel tile grid both ways; the coverage stage
// counts every tile once into figures that match the picture, and the thumbnail stage
// shows the channel of the entry it is given, again when it is given another.
#include "plugins/inkovar/CPILayerInkovar.h"
#include "plugins/inkovar/CPILayerSplitChannel.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "plugins/inkovar/CChnlViewItem.h"
#include "plugins/inkovar/tests/InkovarTestPlanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace tvrk::porttest {
namespace {

constexpr VRect kDocument{0, 0, 130, 140};
constexpr int32_t kWidth = 140, kHeight = 130;

// Colour channel 0 full ink on the left half, 1 at 128, 2 without ink; the alpha
// channel (position 3) full ink on the first 13 rows.
uint8_t Picture(int32_t x, int32_t y, int32_t plane)
{
    switch (plane) {
    case 0:
        return x < kWidth / 2 ? 0 : 255;
    case 1:
        return 128;
    case 2:
        return 255;
    default:
        return y < 13 ? 0 : uint8_t(40 + x);
    }
}

// Paints value(x, y, plane) of the document into every pixel, in place.
class PictureFilter : public CImageFilter
{
public:
    explicit PictureFilter(uint8_t (*value)(int32_t x, int32_t y, int32_t plane) = Picture) : m_value(value)
    {
    }
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const VRect& b = destination->Bounds;
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel; ++k)
                    *At(*destination, r, c, k) = m_value(b.left + c, b.top + r, k);
        return 0;
    }

private:
    uint8_t (*m_value)(int32_t x, int32_t y, int32_t plane);
};

// The document: three colour channels and one alpha channel.
ChannelSelection DocumentRecord()
{
    ChannelSelection s = EmptyChannelSelection();
    s.mode = kRgb;
    s.mask[kChannelListComposite] = 0b111;
    s.mask[kChannelListAlpha] = 0b1;
    // What the helper reports beside them is left out of both stages' requests.
    s.mask[kChannelListTransparency] = 0b1;
    return s;
}

ChannelSelection Inherited()
{
    ChannelSelection s = EmptyChannelSelection();
    s.mode = kRgb;
    s.mask[kChannelListComposite] = InheritMask;
    s.mask[kChannelListAlpha] = InheritMask;
    return s;
}

template <class Stage> struct Chain
{
    explicit Chain(LayerPortsFixture& t, const PSChannelPortsSuite3* suite, CNewDataController* controller)
        : source(suite, controller, &picture), stage(suite, controller), chain(suite, controller, &defaults)
    {
        EXPECT_EQ(chain.AddStage(&source), 0);
        EXPECT_EQ(chain.AddStage(&stage), 1);
        (void)t;
    }
    int16_t Render(const ChannelSelection& request, int32_t mode, int32_t view)
    {
        bool changed = false, computed = false;
        if (const int16_t result =
                chain.PullPixels(kDocument, kDocument, request, mode, 1.0, &defaults, 8, &changed, view))
            return result;
        return chain.ProcessViewRect(nullptr, kDocument, &defaults, &computed, nullptr, nullptr, view);
    }

    ChannelSelection defaults = DocumentRecord();
    PictureFilter picture;
    InPlaceSourceStage source;
    Stage stage;
    CPILayerFilterCTNR chain;
};

class InkovarStagesTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
    }
};

TEST_F(InkovarStagesTest, CoverageCountsEveryTileOnceInChannelOrder)
{
    Chain<CPILayerInkovar> c(*this, m_suite, &m_controller);
    EXPECT_EQ(c.stage.GetFilterType(), CPILayerFilterItem::kFilterType);
    EXPECT_EQ(c.stage.GetInkAmount(0), -1.0) << "nothing counted yet";

    const int32_t view = c.chain.AddView(nullptr, -2);
    ASSERT_GE(view, 0);
    ASSERT_EQ(c.Render(Inherited(), kRgb, view), 0);
    EXPECT_EQ(c.stage.Counter().GetPixelCount(), double(kWidth) * kHeight) << "four tiles, each once";

    // The alpha channel: 13 of 130 rows at 0, the rest at 40 + x (none of it 255).
    double alphaSum = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            alphaSum += Picture(x, y, 3);
    const double alphaAmount =
        std::round((100.0 - alphaSum / (double(kWidth) * kHeight) * 100.0 / 255.0) * 100.0) / 100.0;
    struct Expected
    {
        int32_t position;
        double amount, coverage;
    };
    const Expected expected[] = {
        {0, 50.00, 50.00}, {1, 49.80, 100.00}, {2, 0.00, 0.00}, {3, alphaAmount, 100.00}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.position);
        EXPECT_DOUBLE_EQ(c.stage.GetInkAmount(e.position), e.amount);
        EXPECT_DOUBLE_EQ(c.stage.GetAreaCoverage(e.position), e.coverage);
    }
    // The transparency the document record carries is not a counted position.
    EXPECT_DOUBLE_EQ(c.stage.Counter().GetHistogram(4)[255], 0.0);

    // A walk over valid tiles counts nothing more; a reset and a fresh view count again.
    ASSERT_EQ(c.Render(Inherited(), kRgb, view), 0);
    EXPECT_EQ(c.stage.Counter().GetPixelCount(), double(kWidth) * kHeight);
    c.chain.DeleteView(view);
    c.stage.Reset();
    const int32_t again = c.chain.AddView(nullptr, -2);
    ASSERT_EQ(c.Render(Inherited(), kRgb, again), 0);
    EXPECT_DOUBLE_EQ(c.stage.GetInkAmount(0), 50.00);
    EXPECT_EQ(c.stage.Counter().GetPixelCount(), double(kWidth) * kHeight);
}

// The coverage stage counts the tiles of a row at once, each in a turn of its own, and
// gives bin for bin what one worker counting tile after tile gives: a document of 5 x 3
// tiles with a short last row and column, on 1, 2, 8 and 16 workers.
TEST_F(InkovarStagesTest, TilesCountedAtOnceGiveTheHistogramsOfOneWorker)
{
    constexpr VRect kWide{0, 0, 300, 600};
    const auto count = [&](int32_t workers) {
        const Workers fixed(workers);
        ChannelSelection defaults = DocumentRecord();
        PictureFilter place(
            [](int32_t x, int32_t y, int32_t k) { return uint8_t(Pattern(x, y, k, 3) ^ (x * y)); });
        InPlaceSourceStage source(m_suite, &m_controller, &place);
        CPILayerInkovar stage(m_suite, &m_controller);
        CPILayerFilterCTNR chain(m_suite, &m_controller, &defaults);
        EXPECT_EQ(chain.AddStage(&source), 0);
        EXPECT_EQ(chain.AddStage(&stage), 1);
        const int32_t view = chain.AddView(nullptr, -2);
        bool changed = false, computed = false;
        EXPECT_EQ(chain.PullPixels(kWide, kWide, Inherited(), kRgb, 1.0, &defaults, 8, &changed, view), 0);
        EXPECT_EQ(chain.ProcessViewRect(nullptr, kWide, &defaults, &computed, nullptr, nullptr, view), 0);
        const CInkovarIF& counter = stage.Counter();
        std::vector<double> counts{counter.GetPixelCount()};
        for (int32_t k = 0; k < 4; ++k)
            counts.insert(counts.end(), counter.GetHistogram(k), counter.GetHistogram(k) + 256);
        return counts;
    };
    const auto one = count(1);
    ASSERT_EQ(one[0], 300.0 * 600.0);
    for (const int32_t workers : {2, 8, 16})
        EXPECT_EQ(count(workers), one) << workers << " workers";
}

// Turns count into histograms of their own: only committed turns reach the counter, in
// whatever order they are committed, and a dropped turn leaves nothing behind.
TEST_F(InkovarStagesTest, CounterTurnsAddUpToTheTilesCountedInOrder)
{
    std::vector<uint8_t> bytes;
    const TImageRect image = PlanarRect(bytes, 2, 64, 64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + i / 64);
    const VRect quarters[] = {{0, 0, 32, 32}, {0, 32, 32, 64}, {32, 0, 64, 32}, {32, 32, 64, 64}};
    CInkovarIF inOrder;
    for (const VRect& q : quarters)
        ASSERT_EQ(inOrder.Accumulate(image, q), 0);
    const auto same = [&](const CInkovarIF& counter) {
        if (counter.GetPixelCount() != inOrder.GetPixelCount())
            return false;
        for (int32_t k = 0; k < 2; ++k)
            if (!std::equal(counter.GetHistogram(k), counter.GetHistogram(k) + 256, inOrder.GetHistogram(k)))
                return false;
        return true;
    };
    struct Case
    {
        const char* name;
        std::vector<int64_t> commits; // tickets committed, in this order; the rest dropped
        bool whole;
    };
    const Case cases[] = {
        {"in walk order", {0, 1, 2, 3}, true},
        {"in reverse", {3, 2, 1, 0}, true},
        {"a ticket twice", {0, 1, 1, 2, 3}, true},
        {"one dropped", {0, 1, 3}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInkovarIF counter;
        std::vector<std::thread> threads;
        for (int64_t t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                counter.OpenTurn(t);
                EXPECT_EQ(counter.Accumulate(image, quarters[t]), 0);
                counter.CloseTurn();
            });
        for (std::thread& t : threads)
            t.join();
        EXPECT_EQ(counter.GetPixelCount(), 0.0) << "nothing counted before a commit";
        for (const int64_t ticket : c.commits)
            EXPECT_EQ(counter.CommitTurn(ticket), 0);
        counter.DropTurns();
        EXPECT_EQ(same(counter), c.whole);
        // After the turns, counting goes to the counter itself again.
        counter.Reset();
        for (const VRect& q : quarters)
            ASSERT_EQ(counter.Accumulate(image, q), 0);
        EXPECT_TRUE(same(counter));
    }
}

TEST_F(InkovarStagesTest, CoverageWithoutItsViewAnswersMinus109)
{
    Chain<CPILayerInkovar> c(*this, m_suite, &m_controller);
    bool computed = true;
    EXPECT_EQ(c.stage.ProcessViewRect(nullptr, kDocument, &c.defaults, &computed, nullptr, nullptr, 7), -109);
    VRect rect{};
    ChannelSelection selection{};
    int32_t mode = 0;
    double scale = 0, count = 0;
    EXPECT_EQ(c.stage.DescribeSource(&rect, &selection, &mode, &scale, &count, kDocument, Inherited(), kRgb,
                                     1.0, c.defaults, 7),
              -109);
}

TEST_F(InkovarStagesTest, ThumbnailShowsTheChannelOfTheEntryItIsGiven)
{
    Chain<CPILayerSplitChannel> c(*this, m_suite, &m_controller);
    EXPECT_EQ(c.stage.GetColorModeCode(), 4);
    c.stage.SetImageSize(kWidth, kHeight);
    double w = 0, h = 0;
    c.stage.GetImageSize(w, h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);

    ChannelSelection grey = EmptyChannelSelection();
    grey.mode = 1;
    grey.mask[kChannelListComposite] = 0b1;
    const int32_t view = c.chain.AddView(nullptr, -2);
    ASSERT_GE(view, 0);
    // Entries in the order the list shows them; the last repeats the first's channel
    // after another one, so a cached picture of the channel before would show.
    const int32_t channels[] = {1, 3, 0, 2, 1};
    std::vector<CChnlViewItem> entries(std::size(channels));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(channels[i]);
        entries[i].SetChannelIndex(channels[i]);
        c.stage.SetSourceReference(uint64_t(reinterpret_cast<uintptr_t>(&entries[i])));
        EXPECT_EQ(c.stage.GetUserData(), &entries[i]);
        EXPECT_EQ(c.stage.GetChannel(), channels[i]);
        ASSERT_EQ(c.Render(grey, 1, view), 0);
        const std::vector<uint8_t> plane = Dump(*c.stage.GetViewPort(view), grey, kDocument);
        std::vector<uint8_t> expected;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                expected.push_back(Picture(x, y, channels[i]));
        ASSERT_EQ(plane.size(), expected.size());
        EXPECT_TRUE(plane == expected);
    }
    // No entry keeps the channel shown.
    c.stage.SetUserData(nullptr);
    EXPECT_EQ(c.stage.GetChannel(), 1);
}

} // namespace
} // namespace tvrk::porttest
