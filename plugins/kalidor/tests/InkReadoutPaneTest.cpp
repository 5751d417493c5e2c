// The ink read-out pane on a test dialog: the text follows the separated preview's
// samples and the items' enabled state, the sample's channel run is bounded by the
// record, and the sample-size menu maps its entries and sizes.

#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SeparationTextGrayPane.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using namespace panetest;
using M = KalidorMessages;

class InkReadoutPane : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        for (int i = 0; i < 3; ++i)
            separation.AddItem(nullptr);
        separation.GetSepItem(2)->SetEnabled(false);
    }
    // A sample of the separated preview: four colour bytes, then the items' bytes.
    void Sample(SeparationTextGrayPane& pane, std::vector<uint8_t> items, uint64_t mask, int32_t code)
    {
        values.fill(77);
        for (size_t i = 0; i < items.size(); ++i)
            values[4 + i] = items[i];
        EyedropperSample sample;
        sample.values = values.data();
        sample.selection.mask[0] = mask;
        pane.ListenToMessage(code, &sample);
    }
    std::vector<uint32_t> Drawn(SeparationTextGrayPane& pane)
    {
        OffscreenDrawer canvas(120, 16);
        pane.Draw(canvas.drawer);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 120; ++x)
                pixels.push_back(canvas.Pixel(x, y));
        return pixels;
    }

    CSeparation separation{GetGlobalDataController()};
    std::array<uint8_t, EyedropperSample::kMaxChannels> values{};
};

TEST_F(InkReadoutPane, TextFollowsSamplesAndEnabledItems)
{
    SeparationTextGrayPane pane(AddUserItem(dialog->GetDialog(), 10, 10, 130, 26), &separation);
    const std::vector<uint32_t> empty = Drawn(pane);
    EXPECT_EQ(pane.GetShownText(), "0 / 0%");

    // Items 0 and 1 enabled at 0 and 128; item 2 (disabled) at full ink counts nothing.
    Sample(pane, {0, 128, 0}, 0b111, M::kSeparatedPickPress);
    EXPECT_EQ(pane.GetShownText(), "100 / 150%");
    EXPECT_NE(Drawn(pane), empty) << "the new text is drawn";

    // The list's check and uncheck recompute from the last sample.
    separation.GetSepItem(1)->SetEnabled(false);
    pane.ListenToMessage(M::kSepItemUnchecked, separation.GetSepItem(1));
    EXPECT_EQ(pane.GetShownText(), "100 / 100%");
    separation.GetSepItem(0)->SetEnabled(false);
    separation.GetSepItem(2)->SetEnabled(true);
    pane.ListenToMessage(M::kSepItemChecked, separation.GetSepItem(2));
    EXPECT_EQ(pane.GetShownText(), "100 / 100%");

    // Only the run of bits from bit 0 counts: bit 3 after a gap is no channel, so item
    // 2 keeps its earlier value while items 0 and 1 take the drag's.
    separation.GetSepItem(0)->SetEnabled(true);
    Sample(pane, {255, 200, 10}, 0b1011, M::kSeparatedPickDrag);
    EXPECT_EQ(pane.GetShownText(), "100 / 100%") << "item 2 still at 0 from the press";

    // A sample without values, and other messages, change nothing.
    EyedropperSample none;
    pane.ListenToMessage(M::kSeparatedPickPress, &none);
    pane.ListenToMessage(M::kSeparatedPickPress, nullptr);
    pane.ListenToMessage(M::kSepCurrentItem, nullptr);
    EXPECT_EQ(pane.GetShownText(), "100 / 100%");
}

TEST_F(InkReadoutPane, AFullMaskReadsNoFurtherThanTheRecord)
{
    // Every mask bit set: the copy stops at the record's last byte (ASan would catch
    // a read past the values).
    for (int i = 0; i < 60; ++i)
        separation.AddItem(nullptr);
    SeparationTextGrayPane pane(AddUserItem(dialog->GetDialog(), 10, 10, 130, 26), &separation);
    Sample(pane, {}, ~uint64_t(0), M::kSeparatedPickPress);
    // 52 channels of 77 (70% each) among the enabled items 0, 1 and 3 to 51; the rest of
    // the 63 items were never sampled and carry no ink.
    EXPECT_EQ(pane.GetShownText(), "70 / " + std::to_string(51 * 70) + "%");
}

TEST(InkReadoutMenu, EntriesAndSizes)
{
    const std::pair<int32_t, int32_t> entryOfSize[] = {{1, 0}, {3, 1}, {5, 2}, {10, 3},
                                                       {7, 0}, {0, 0}, {-3, 0}};
    for (const auto& [size, entry] : entryOfSize)
        EXPECT_EQ(SeparationTextGrayPane::EntryOfSize(size), entry) << size;
    const std::pair<int32_t, int32_t> sizeOfEntry[] = {{0, 1}, {1, 3}, {2, 5}, {3, 10}, {4, 1}, {-1, 1}};
    for (const auto& [entry, size] : sizeOfEntry)
        EXPECT_EQ(SeparationTextGrayPane::SizeOfEntry(entry), size) << entry;
}

} // namespace
