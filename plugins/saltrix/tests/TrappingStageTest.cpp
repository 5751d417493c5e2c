// The trapping stage in a chain over the host's channel ports: a first stage paints a
// known picture into the document's channels (alpha channels 0 and 1), the trapping
// stage traps channel 0 from channel 1 across the 128-pixel tile grid.
#include "plugins/saltrix/CPILayerTrapping.h"

#include "framework/cms/CStTestAbort.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerViewPlus.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "plugins/saltrix/CTrapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace tvrk::porttest {
namespace {

// The order is top, left, bottom, right, so this is 130 rows by 140 columns. With tiles of 128
// that makes four tiles: the right pair is 12 columns wide and the lower pair 2 rows high.
constexpr VRect kDocument{0, 0, 130, 140}; // crosses a tile edge both ways
constexpr int32_t kWidth = 140, kHeight = 130;

ChannelSelection Alpha(uint64_t mask)
{
    ChannelSelection s = EmptyChannelSelection();
    s.mask[kChannelListAlpha] = mask;
    return s;
}

// Channel 1 prints a bar over columns 120 to 127; channel 0 has ink 40 in column 128,
// across the tile edge from the bar's last column.
uint8_t Picture(int32_t x, int32_t, int32_t plane)
{
    // The value 0 is full ink and 255 is none. The row is ignored, so one row of expected values
    // holds for the whole height.
    if (plane == 1)
        return x >= 120 && x < 128 ? 0 : 255;
    return x == 128 ? 40 : 255;
}

class PictureFilter : public CImageFilter
{
public:
    // The area is counted from the destination's own corner, so the bounds are added before the
    // picture is looked up. Without that, a tile starting at column 128 would paint the picture's
    // column 0 again.
    int16_t FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        const VRect& b = destination->Bounds;
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel; ++k)
                    *At(*destination, r, c, k) = Picture(b.left + c, b.top + r, k);
        return 0;
    }
};

// It asks for a cancel at the first question. That one tile still gets finished depends on the
// stage asking after a tile, which the cancel test below checks.
class CancelAfterFirstTile : public CStTestAbort
{
public:
    bool TestAbort() override { return true; }
};

class TrappingStageTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
        Populate();
    }

    // Channel 0 trapped from channel 1 (a full-strength square of size 1); channel 1
    // from channel 0 with size 0, so copied.
    void Populate()
    {
        // The cases change the set in place, so it is emptied and rebuilt before it is used again.
        m_set.DeleteAllItems();
        for (int16_t c = 0; c < 2; ++c) {
            CTrappingItem* item = m_set.AddItem(nullptr);
            item->SetChannel(c);
            CTrappingItemElement* e = item->AddElement(nullptr);
            // Each item names the other channel: 1 - 0 is 1 and 1 - 1 is 0.
            e->SetChannel(int16_t(1 - c));
            e->SetShape(2);
            e->SetSize(c == 0 ? 1 : 0);
        }
    }

    // The members are built in declaration order and destroyed in reverse. The picture must
    // therefore come before the source that takes its address, and the container must come after
    // the stages it is given, so that it goes first. The stages' addresses are handed out in the
    // constructor, so a Chain must stay where it was built.
    struct Chain
    {
        Chain(TrappingStageTest& t)
            : source(t.m_suite, &t.m_controller, &picture), trapping(t.m_suite, &t.m_controller, Alpha(0b11)),
              chain(t.m_suite, &t.m_controller, nullptr)
        {
            // The returned number is the stage's place in the chain; the source has to come first
            // for trapping to have a picture to read.
            EXPECT_EQ(chain.AddStage(&source), 0);
            EXPECT_EQ(chain.AddStage(&trapping), 1);
            id = chain.AddView(nullptr, -2);
            // The stage works on the fixture's own set, not on a copy, so later edits of m_set
            // show in what the stage answers.
            trapping.SetTrappingSet(&t.m_set);
        }
        // Pulls the pixels first and then computes the view; the first result that is not 0 is
        // returned and ends the work there.
        int16_t Render()
        {
            const ChannelSelection defaults = Alpha(0b11);
            bool changed = false, computed = false;
            if (const int16_t result = chain.PullPixels(kDocument, kDocument, Alpha(0b11), kRgb, 1.0,
                                                        &defaults, 8, &changed, id))
                return result;
            return chain.ProcessViewRect(nullptr, kDocument, &defaults, &computed, nullptr, nullptr, id);
        }
        CPILayerViewPlus& View() const
        {
            return static_cast<CPILayerViewPlus&>(*trapping.GetViewList()->GetView(id));
        }

        PictureFilter picture;
        InPlaceSourceStage source;
        CPILayerTrapping trapping;
        CPILayerFilterCTNR chain;
        int32_t id = -1;
    };

    std::vector<uint8_t> Plane(Chain& c, int32_t channel)
    {
        return Dump(*c.trapping.GetViewPort(c.id), Alpha(uint64_t{1} << channel), kDocument);
    }
    // Trapping changes one column. The ink 40 of column 128 reaches one pixel left to column 127,
    // where the bar prints. Column 129 is just as near, but channel 1 prints nothing there, so it
    // stays 255.
    static std::vector<uint8_t> Expected(int32_t channel, bool trapped)
    {
        std::vector<uint8_t> plane;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                plane.push_back(trapped && channel == 0 && x == 127 ? 40 : Picture(x, y, channel));
        return plane;
    }

    CTrapping m_set{&m_controller, nullptr};
};

TEST_F(TrappingStageTest, TrapsAcrossTheTileEdgeAndCopiesWhatIsNotTrapped)
{
    struct Case
    {
        const char* what;
        void (*change)(CTrapping&);
        bool trapped;
        int64_t redraws;
    };
    // The last number is the count of mask redraws expected: one mask serves all four tiles, and
    // none is drawn when both channels are merely copied.
    const Case cases[] = {
        {"channel 0 trapped, channel 1 copied", [](CTrapping&) {}, true, 1},
        {"every size 0: both copied", [](CTrapping& s) { s.GetItem(0)->GetElement(0)->SetSize(0); }, false,
         0},
        {"an inactive item is copied", [](CTrapping& s) { s.GetItem(0)->SetActive(false); }, false, 0},
    };
    for (const Case& k : cases) {
        // The set is restored and changed before the new chain sees it, and the new chain starts
        // its redraw count from 0.
        Populate();
        k.change(m_set);
        Chain c(*this);
        ASSERT_EQ(c.Render(), 0) << k.what;
        EXPECT_EQ(Plane(c, 0), Expected(0, k.trapped)) << k.what;
        EXPECT_EQ(Plane(c, 1), Expected(1, k.trapped)) << k.what;
        EXPECT_EQ(c.trapping.GetRedrawCount(), k.redraws) << k.what << ": one mask for the four tiles";
        EXPECT_FALSE(c.trapping.ViewNeedsRect(c.id, nullptr)) << k.what;
    }
}

TEST_F(TrappingStageTest, MessagesChangeWhatTheyNameAndNothingElse)
{
    Chain c(*this);
    ASSERT_EQ(c.Render(), 0);
    ASSERT_EQ(c.trapping.GetRedrawCount(), 1);

    int32_t percent = 50;
    c.trapping.ListenToMessage(CPILayerTrapping::kMessageTolerance, &percent);
    EXPECT_EQ(m_set.GetTolerance(), 128) << "50 % of 255 is 127.5, rounded half away from zero";
    EXPECT_TRUE(c.trapping.ViewNeedsRect(c.id, nullptr));
    ASSERT_EQ(c.Render(), 0);
    EXPECT_EQ(c.trapping.GetRedrawCount(), 2) << "a new tolerance redraws the channel's masks";
    c.trapping.ListenToMessage(CPILayerTrapping::kMessageTolerance, &percent);
    EXPECT_FALSE(c.trapping.ViewNeedsRect(c.id, nullptr)) << "the same tolerance changes nothing";

    // Item 1 stands for channel 1, hence bit 0b10 becomes dirty while 0b01 stays as it was.
    c.trapping.ListenToMessage(CPILayerTrapping::kMessageItem, m_set.GetItem(1));
    EXPECT_TRUE(c.View().TileHasDirtyChannels(0, 0, Alpha(0b10)));
    EXPECT_FALSE(c.View().TileHasDirtyChannels(0, 0, Alpha(0b01))) << "only the item's channel";
    ASSERT_EQ(c.Render(), 0);
    // Channel 1 has size 0, so rendering it again is a copy and the count of masks does not move.
    EXPECT_EQ(c.trapping.GetRedrawCount(), 2);

    uint8_t off = 0;
    c.trapping.ListenToMessage(CPILayerTrapping::kMessageActive, &off);
    EXPECT_FALSE(c.trapping.IsActive());
    c.trapping.ListenToMessage(CPILayerTrapping::kMessageSet, nullptr);
    EXPECT_EQ(c.trapping.GetTrappingSet(), nullptr);
}

TEST_F(TrappingStageTest, TheSourceAreaGrowsByTheLargestSize)
{
    Chain c(*this);
    const ChannelSelection defaults = Alpha(0b11);
    ASSERT_EQ(c.Render(), 0);
    // The request ends at column 10, which the tile grid widens to 128. Size 3 then gives -3 and
    // 131, size 4 gives -4 and 132.
    for (const auto& [size, margin] : {std::pair{3, 3}, std::pair{4, 4}}) {
        // No message is sent here: the margin must follow the set's present contents.
        m_set.GetItem(0)->GetElement(0)->SetSize(size);
        VRect source{};
        ChannelSelection selection{};
        int32_t mode = 0;
        double scale = 0, pixels = 0;
        ASSERT_EQ(c.trapping.DescribeSource(&source, &selection, &mode, &scale, &pixels, VRect{0, 0, 10, 10},
                                            Alpha(0b11), kRgb, 1.0, defaults, c.id),
                  0);
        EXPECT_EQ(source.top, -margin) << "the request aligned to its tile, then grown";
        EXPECT_EQ(source.right, 128 + margin);
        EXPECT_EQ(selection.mask[kChannelListAlpha], 0b11u);
    }
}

TEST_F(TrappingStageTest, TheTargetChannelsArePulledAsTheStagesBeforeDeliverThem)
{
    Chain c(*this);
    ASSERT_EQ(c.Render(), 0);
    // Columns 120 to 129 of rows 0 to 3 lie on both sides of the tile edge, so the pull has to
    // join two tiles.
    const VRect rect{0, 120, 4, 130};
    const int32_t w = 10, h = 4;
    // The filler 7 is a value the picture never holds, so a byte left unwritten fails the
    // comparison.
    std::vector<uint8_t> memory(size_t(w) * h * 2, 7);
    TImageRect target{};
    target.Kind = 3;
    target.Depth = 8;
    target.Bounds = VRect{0, 0, h, w};
    target.LastChannel = 1;
    target.ColumnStep = 1;
    target.RowStep = w;
    // The planes lie one after the other: 10 x 4 is 40 bytes, so channel 1 begins at byte 40. The
    // expected values are pushed in the same order.
    target.PlaneStep = w * h;
    target.Data = memory.data();
    ASSERT_EQ(c.trapping.PullTargetChannels(target, rect, c.id), 0);
    std::vector<uint8_t> expected;
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 120; x < 130; ++x)
                expected.push_back(Picture(x, y, k));
    EXPECT_EQ(memory, expected) << "the picture before trapping, both channels";
    EXPECT_EQ(c.trapping.PullTargetChannels(target, rect, 99), -109);
}

TEST_F(TrappingStageTest, ACancelEndsTheRunAfterTheCurrentTile)
{
    // The first stage's pixels are made first; then only the trapping stage runs.
    Chain c(*this);
    ASSERT_EQ(c.Render(), 0);
    int32_t percent = 50;
    // The new tolerance makes the rendered tiles dirty again, which gives the cancelled run
    // something to do.
    c.trapping.ListenToMessage(CPILayerTrapping::kMessageTolerance, &percent);
    const ChannelSelection defaults = Alpha(0b11);
    CancelAfterFirstTile cancel;
    PushTestAbort(&cancel);
    bool computed = false;
    const int16_t result = c.trapping.ProcessViewRect(c.source.GetViewPort(c.id), kDocument, &defaults,
                                                      &computed, nullptr, nullptr, c.id);
    // The abort object is a local, so it is taken off again before any check can leave the test.
    PopTestAbort();
    EXPECT_EQ(result, CPILayerTrapping::kCancelled);
    // The finished tile is clean and the next one still dirty, so a later run can pick up what the
    // cancel left.
    EXPECT_FALSE(c.View().IsTileDirty(0, 0));
    EXPECT_TRUE(c.View().IsTileDirty(1, 0));

    EXPECT_EQ(c.trapping.ProcessViewRect(nullptr, kDocument, nullptr, &computed, nullptr, nullptr, 99), -109);
}

} // namespace
} // namespace tvrk::porttest
