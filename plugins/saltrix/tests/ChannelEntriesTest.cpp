// The trapping stage's per-channel entries: the parameter block of a target
// channel built from a trapping set, and the masks redrawn only when needed.
#include "plugins/saltrix/CTrappingChannelEntries.h"

#include "libs/utilities/CNewDataController.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/CTrappingIF.h"
#include "plugins/saltrix/tests/TrapFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Channels 0 to 2, each trapped by the other two with round shapes of size 2.
struct ThreeChannels
{
    ThreeChannels()
    {
        for (int16_t c = 0; c < 3; ++c) {
            CTrappingItem* item = set.AddItem(nullptr);
            item->SetChannel(c);
            for (int16_t s = 0; s < 3; ++s) {
                if (s == c)
                    continue;
                CTrappingItemElement* e = item->AddElement(nullptr);
                e->SetChannel(s);
                e->SetSize(2);
            }
        }
    }
    CNewDataController controller;
    CTrapping set{&controller, nullptr};
    CTrappingChannelEntries entries{&controller};
};

TEST(ChannelEntries, TheBlockOfAChannelFollowsItsItem)
{
    ThreeChannels t;
    t.set.SetTolerance(200);
    CTrappingItemElement* e = t.set.GetItem(1)->GetElement(1);
    e->SetMethod(1);
    e->SetShape(kHalftoneSquare);
    e->SetSize(3);
    const TrappingParams* p = nullptr;
    ASSERT_EQ(t.entries.PrepareChannel(&t.set, 1, 1.5, &p), 0);
    EXPECT_EQ(p->margin, 5) << "round(3 x 1.5) = 4.5 -> 5";
    EXPECT_EQ(p->targetChannel, 1);
    EXPECT_EQ(p->tolerance, 200);
    ASSERT_EQ(p->entryCount, 2);
    EXPECT_EQ(p->sourceChannels[0], 0);
    EXPECT_EQ(p->sourceChannels[1], 2);
    EXPECT_EQ(p->thresholds[1], 200);
    EXPECT_EQ(p->methods[1], 1);
    EXPECT_EQ(p->masks[0].Bounds.right, 7) << "round(2 x 1.5) = 3: a window of 7";
    EXPECT_EQ(p->masks[1].Bounds.bottom, 11);
    EXPECT_EQ(p->masks[1].ColumnStep, 4);
    EXPECT_EQ(p->masks[1].PlaneStep, 1);
    EXPECT_EQ(p->masks[1].RowStep, 44);
    // A square at full hardness: every word is opaque black.
    const uint32_t* words = reinterpret_cast<const uint32_t*>(p->masks[1].Data);
    for (int32_t i = 0; i < 11 * 11; ++i)
        ASSERT_EQ(words[i], 0xFF000000u) << i;
    EXPECT_EQ(CTrappingChannelEntries::SourceMargin(&t.set, 1.5), 5);
    EXPECT_EQ(CTrappingChannelEntries::SourceMargin(nullptr, 1.5), 0);
}

TEST(ChannelEntries, MasksAreRedrawnOnlyWhenSomethingTheyDependOnChanged)
{
    struct Case
    {
        const char* what;
        std::function<void(ThreeChannels&, double&)> change;
        int64_t redraws;
    };
    const Case cases[] = {
        {"nothing", [](ThreeChannels&, double&) {}, 0},
        {"one element's hardness",
         [](ThreeChannels& t, double&) { t.set.GetItem(0)->GetElement(1)->SetHardness(50); }, 1},
        {"one element's shape",
         [](ThreeChannels& t, double&) { t.set.GetItem(0)->GetElement(0)->SetShape(2); }, 1},
        {"one element's method",
         [](ThreeChannels& t, double&) { t.set.GetItem(0)->GetElement(0)->SetMethod(2); }, 1},
        {"one element's size", [](ThreeChannels& t, double&) { t.set.GetItem(0)->GetElement(0)->SetSize(4); },
         1},
        {"the tolerance", [](ThreeChannels& t, double&) { t.set.SetTolerance(128); }, 2},
        {"the scale", [](ThreeChannels&, double& scale) { scale = 2; }, 2},
    };
    for (const Case& c : cases) {
        ThreeChannels t;
        const TrappingParams* p = nullptr;
        ASSERT_EQ(t.entries.PrepareChannel(&t.set, 0, 1, &p), 0);
        ASSERT_EQ(t.entries.GetRedrawCount(), 2);
        double scale = 1;
        c.change(t, scale);
        ASSERT_EQ(t.entries.PrepareChannel(&t.set, 0, scale, &p), 0) << c.what;
        EXPECT_EQ(t.entries.GetRedrawCount() - 2, c.redraws) << c.what;
    }
}

TEST(ChannelEntries, AGrownSizeWidensTheWindowAndTheMargin)
{
    ThreeChannels t;
    t.set.GetItem(0)->GetElement(0)->SetSize(3);
    const TrappingParams* p = nullptr;
    ASSERT_EQ(t.entries.PrepareChannel(&t.set, 0, 1, &p), 0);
    EXPECT_EQ(p->masks[0].Bounds.right, 7);
    EXPECT_EQ(p->margin, 3);
    t.set.GetItem(0)->GetElement(0)->SetSize(4);
    ASSERT_EQ(t.entries.PrepareChannel(&t.set, 0, 1, &p), 0);
    EXPECT_EQ(p->masks[0].Bounds.right, 9);
    EXPECT_EQ(p->masks[0].RowStep, 36);
    EXPECT_EQ(p->margin, 4);
    EXPECT_EQ(CTrappingChannelEntries::SourceMargin(&t.set, 1), 4);
}

TEST(ChannelEntries, WhatIsTrappedAndWhatIsRefused)
{
    ThreeChannels t;
    EXPECT_TRUE(CTrappingChannelEntries::IsTrapped(&t.set, 0));
    t.set.GetItem(1)->SetActive(false);
    EXPECT_FALSE(CTrappingChannelEntries::IsTrapped(&t.set, 1)) << "an inactive item is copied";
    for (int32_t k = 0; k < 2; ++k)
        t.set.GetItem(2)->GetElement(k)->SetSize(0);
    EXPECT_FALSE(CTrappingChannelEntries::IsTrapped(&t.set, 2)) << "sizes 0 are copied";
    EXPECT_FALSE(CTrappingChannelEntries::IsTrapped(&t.set, 3));
    EXPECT_FALSE(CTrappingChannelEntries::IsTrapped(nullptr, 0));

    const TrappingParams* p = nullptr;
    EXPECT_EQ(t.entries.PrepareChannel(nullptr, 0, 1, &p), -109);
    EXPECT_EQ(t.entries.PrepareChannel(&t.set, 3, 1, &p), -109);
    EXPECT_EQ(t.entries.PrepareChannel(&t.set, 56, 1, &p), -50);
    EXPECT_EQ(t.entries.PrepareChannel(&t.set, -1, 1, &p), -50);
    t.set.GetItem(0)->DeleteAllElements();
    EXPECT_EQ(t.entries.PrepareChannel(&t.set, 0, 1, &p), -109);
    EXPECT_EQ(p, nullptr);

    // A size no mask can hold is kept to the largest window a handle can have.
    t.set.GetItem(1)->GetElement(0)->SetSize(2000000000);
    EXPECT_EQ(CTrappingChannelEntries::SourceMargin(&t.set, 1e9), 11584);
}

TEST(ChannelEntries, APreparedBlockTrapsATileOfTheDocumentsChannels)
{
    // A 3-channel tile read with the set's margin 2: channel 1 prints a bar through
    // the middle row, channel 0 one pixel of ink 40 at its right end (column 8).
    // Channel 0 is trapped from channel 1 (size 2, round, full hardness): only the
    // pixel whose window of 5 reaches column 8, column 6, takes 40.
    ThreeChannels t;
    t.set.GetItem(0)->GetElement(1)->SetSize(0);
    traptest::Image source(9, 5, 3);
    for (int32_t x = 0; x < 9; ++x)
        source.At(x, 2, 1) = 0;
    source.At(8, 2, 0) = 40;
    const TrappingParams* p = nullptr;
    ASSERT_EQ(t.entries.PrepareChannel(&t.set, 0, 1, &p), 0);
    ASSERT_EQ(p->margin, 2);
    CTrappingPreciseIF filter(&t.controller);
    filter.SetParameters(p);
    traptest::Image destination(5, 1, 1, 7);
    const TImageRect s = source.Rect(), d = destination.Rect();
    // The destination row is the tile's middle row (source row 2), columns 2 to 6.
    ASSERT_EQ(filter.FilterPixels(&s, &d, VPoint{0, 0}, VRect{0, 0, 1, 5}), 0);
    EXPECT_EQ(destination.bytes, (std::vector<uint8_t>{255, 255, 255, 255, 40}));
}

} // namespace
