// The channel enabling dialog on a set of colorations: one row per channel (at most 56)
// numbered from one past the resource's items, the dialog's height by its rows, the
// flags in tag bits 0x100 and 0x200 with every other bit kept, "All" across the set and
// across openings, and "Cancel" putting every tag back.
#include "plugins/colorations/dialogs/ColorationEnableChannelsDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CListener.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

using namespace panetest;

namespace {

// A set of colorations with count items each; item j of coloration i starts with the tag
// 0x1000 * (i + 1) + j (other bits than the dialog's).
void Fill(NColorations& set, int colorations, int count)
{
    // The set keeps its colorations in the order added here, and the tests reach them by that
    // index through GetColorationAt.
    for (int i = 0; i < colorations; ++i) {
        auto* coloration = new NColoration(0, nullptr);
        for (int j = 0; j < count; ++j) {
            auto* item = new NColorationItem(0, coloration);
            item->SetInt("ChannelNo", j);
            item->SetString("ChannelName", NString("Canal " + std::to_string(j)));
            // The base starts at 0x1000 and j stays below 0x100 for the counts used here (59 is
            // 0x3B), so bits 0x100 and 0x200 start clear. Item 2 of coloration 1 gets 0x2002.
            item->SetUserTag(0x1000 * (i + 1) + j);
            coloration->AddItem(item, false);
        }
        set.AddColoration(coloration, false);
    }
}

// The tags come in item order, so a test can compare a whole coloration by position with one
// vector.
std::vector<int32_t> Tags(NColoration& coloration)
{
    std::vector<int32_t> tags;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
        tags.push_back((*it)->GetUserTag());
    return tags;
}

// Counts the broadcasts that tell of changed channels; the comparison adds 1 for that message and
// 0 for another one.
struct Counter : CListener
{
    Counter() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void*) override { heard += message == kChannelsChangedMessage; }
    int heard = 0;
};

// The "All" flag is static and outlives a dialog, so it is cleared both before and after a test;
// otherwise one test's choice would change how the next dialog opens.
class EnableChannelsDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        ColorationEnableChannelsDialog::SetAllFlag(false);
    }
    void TearDown() override
    {
        ColorationEnableChannelsDialog::SetAllFlag(false);
        DialogTest::TearDown();
    }
    // The step is handed over before Modal, because Modal returns only once the dialog is closed.
    // Each step therefore has to end with a click on item 1 or 2, and that number is the result
    // the tests compare.
    int32_t Run(ColorationEnableChannelsDialog& dialog, std::function<void(wxDialog*)> step)
    {
        dialog.AddListener(&counter);
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, kEnableChannelsDialogID, 0, 0, nullptr);
    }
    // Clicks the "Coloration" (column 2) or "Samples" (column 3) box of a row.
    static void ClickBox(wxDialog* d, int32_t first, int row, int column)
    {
        // A row takes four consecutive item numbers. With first at 11, the "Samples" box of row 2
        // is 11 + 4 * 2 + 3 = 22.
        Click(d, first + 4 * row + column);
    }
    Counter counter;
};

TEST_F(EnableChannelsDialog, RowsNumbersAndHeight)
{
    struct Case
    {
        int channels;
        int rows;
    };
    // The one-channel case has to stay first: it sets oneRowHeight, which the later cases are
    // measured against. The last case goes past the limit of 56 rows.
    const Case cases[] = {{1, 1}, {3, 3}, {60, 56}};
    int32_t oneRowHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        NColorations set;
        Fill(set, 1, c.channels);
        ColorationEnableChannelsDialog dialog(&set, set.GetColorationAt(0));
        int32_t height = 0, first = 0;
        bool rowsThere = true, noneAfter = true;
        std::string name;
        // The values are gathered while the window exists and checked after Run, when the dialog's
        // items can no longer be asked.
        Run(dialog, [&](wxDialog* d) {
            _t_ADMRect bounds{};
            sADMDialog.GetBoundsRect(d, &bounds);
            height = bounds.bottom - bounds.top;
            first = dialog.FirstRowItemID();
            for (int row = 0; row < c.rows; ++row)
                for (int k = 0; k < 4; ++k)
                    rowsThere = rowsThere && sADMDialog.GetItem(d, first + 4 * row + k) != nullptr;
            // The number right after the last row must be free. For three rows starting at 11 that
            // is 11 + 12 = 23.
            noneAfter = sADMDialog.GetItem(d, first + 4 * c.rows) == nullptr;
            name = ItemText(d, first + 1);
            Click(d, 1);
        });
        EXPECT_EQ(first, 11) << "one past the resource's ten items";
        EXPECT_TRUE(rowsThere);
        EXPECT_TRUE(noneAfter);
        EXPECT_EQ(name, "Canal 0");
        // Each further row adds 16 to the height: 32 more for three channels, and 16 * 55 = 880
        // more for sixty, since only 56 get a row.
        if (c.channels == 1)
            oneRowHeight = height;
        else
            EXPECT_EQ(height, oneRowHeight + 16 * (c.rows - 1));
    }
}

TEST_F(EnableChannelsDialog, BoxesSetTheTagBitsAndKeepTheOthers)
{
    NColorations set;
    Fill(set, 2, 3);
    NColoration& listed = *set.GetColorationAt(0);
    // Channel 2 starts with its sample disabled, so the test sees one box go off and another come
    // back on.
    listed.GetItemAt(2)->SetUserTag(listed.GetItemAt(2)->GetUserTag() | kSampleDisabledBit);
    ColorationEnableChannelsDialog dialog(&set, &listed);
    std::vector<uint8_t> samplesAtOpening;
    const int32_t result = Run(dialog, [&](wxDialog* d) {
        // Copied before the first click, so these are the flags read from the tags at opening.
        // Only the three that belong to channels are compared.
        samplesAtOpening.assign(dialog.SampleFlags().begin(), dialog.SampleFlags().begin() + 3);
        const int32_t first = dialog.FirstRowItemID();
        ClickBox(d, first, 0, 2); // coloration off for channel 0
        ClickBox(d, first, 2, 3); // sample back on for channel 2
        Click(d, 1);
    });
    EXPECT_EQ(result, 1);
    // A flag is 1 for "on" while the tag bit means "disabled", so the bit set on channel 2 reads
    // as 0.
    EXPECT_EQ(samplesAtOpening, (std::vector<uint8_t>{1, 1, 0}));
    EXPECT_EQ(Tags(listed), (std::vector<int32_t>{0x1000 | kColorationDisabledBit, 0x1001, 0x1002}));
    EXPECT_EQ(Tags(*set.GetColorationAt(1)), (std::vector<int32_t>{0x2000, 0x2001, 0x2002})) << "All is off";
    // One broadcast for each of the two box clicks; closing with item 1 adds none.
    EXPECT_EQ(counter.heard, 2);
}

TEST_F(EnableChannelsDialog, AllAcrossTheSetAndAcrossOpenings)
{
    NColorations set;
    Fill(set, 3, 2);
    NColoration& listed = *set.GetColorationAt(1);
    std::vector<int32_t> otherWithAll, otherAfterAllOff;
    {
        ColorationEnableChannelsDialog dialog(&set, &listed);
        Run(dialog, [&](wxDialog* d) {
            const int32_t first = dialog.FirstRowItemID();
            ClickBox(d, first, 1, 3);
            // The value is set before the click, so the dialog finds the new state of "All" when
            // it handles the click.
            sADMItem.SetBooleanValue(sADMDialog.GetItem(d, 3), 1);
            Click(d, 3);
            otherWithAll = Tags(*set.GetColorationAt(0));
            sADMItem.SetBooleanValue(sADMDialog.GetItem(d, 3), 0);
            Click(d, 3);
            // Read while the dialog is still open: turning "All" off has to undo the copy at once,
            // not at closing.
            otherAfterAllOff = Tags(*set.GetColorationAt(0));
            sADMItem.SetBooleanValue(sADMDialog.GetItem(d, 3), 1);
            Click(d, 3);
            Click(d, 1);
        });
    }
    // Only the flag bits are copied. Channel 1 of coloration 0 becomes 0x1001 with the sample bit,
    // not the listed coloration's 0x2001.
    EXPECT_EQ(otherWithAll, (std::vector<int32_t>{0x1000, 0x1001 | kSampleDisabledBit}));
    EXPECT_EQ(otherAfterAllOff, (std::vector<int32_t>{0x1000, 0x1001})) << "back to the opening state";
    EXPECT_EQ(Tags(listed), (std::vector<int32_t>{0x2000, 0x2001 | kSampleDisabledBit}))
        << "the listed one keeps its own";
    EXPECT_TRUE(ColorationEnableChannelsDialog::AllFlag()) << "the state outlives the dialog";

    // A new opening with "All" still on copies the listed flags at once: here those of a
    // coloration whose channel 0 is now off (and whose channel 1 took the sample flag
    // when "All" was on).
    NColoration& third = *set.GetColorationAt(2);
    // The third coloration already carries the sample bit on channel 1 from the first dialog, so
    // it now differs from the first coloration in channel 0 alone.
    third.GetItemAt(0)->SetUserTag(third.GetItemAt(0)->GetUserTag() | kColorationDisabledBit);
    std::vector<int32_t> firstAtOnce;
    ColorationEnableChannelsDialog again(&set, &third);
    Run(again, [&](wxDialog* d) {
        // Nothing has been clicked yet, so a difference seen here comes from the opening itself.
        firstAtOnce = Tags(*set.GetColorationAt(0));
        Click(d, 1);
    });
    EXPECT_EQ(firstAtOnce,
              (std::vector<int32_t>{0x1000 | kColorationDisabledBit, 0x1001 | kSampleDisabledBit}));
}

TEST_F(EnableChannelsDialog, CancelPutsEveryTagBack)
{
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all);
        // Set before the dialog is made, so that it opens in the state under test.
        ColorationEnableChannelsDialog::SetAllFlag(all);
        NColorations set;
        Fill(set, 2, 60);
        std::vector<std::vector<int32_t>> before;
        for (int i = 0; i < 2; ++i)
            before.push_back(Tags(*set.GetColorationAt(i)));
        ColorationEnableChannelsDialog dialog(&set, set.GetColorationAt(0));
        std::vector<int32_t> during;
        const int32_t result = Run(dialog, [&](wxDialog* d) {
            const int32_t first = dialog.FirstRowItemID();
            // The first, a middle and the last of the 56 rows.
            for (int row : {0, 30, 55}) {
                ClickBox(d, first, row, 2);
                ClickBox(d, first, row, 3);
            }
            // With "All" on the other coloration is read, to show that the clicks reached it and
            // that "Cancel" has more than the listed one to restore.
            during = Tags(*set.GetColorationAt(all ? 1 : 0));
            Click(d, 2);
        });
        EXPECT_EQ(result, 2);
        EXPECT_NE(during, before[all ? 1 : 0]);
        // Position 56 is the first channel without a row.
        EXPECT_EQ(during[56], before[all ? 1 : 0][56]) << "positions past the rows never change";
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Tags(*set.GetColorationAt(i)), before[size_t(i)]) << i;
    }
}

} // namespace
