// The review of a library synchronisation, by name and by colour: rows and height, the
// rules that decide each row's flag and whether it can change, what the live coloration
// shows with Show on and off, and what OK keeps; the difference texts per formula.
#include "plugins/colorations/dialogs/ColorationsSyncDialogs.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

using namespace panetest;

namespace {

constexpr int32_t kChangedMessage = 17123;

NColor Lab(double l, double a, double b)
{
    const double v[3] = {l, a, b};
    return NColor(kSpaceLab, 3, v);
}

// count channels "Canal i" whose colours are Lab (40 + i, shift, 0) named prefix + i.
NColoration Make(int count, const std::string& prefix, double shift)
{
    // The shift goes into the a channel, so colorations made with different shifts differ by a
    // known amount: channel 1 is Lab (41, 0, 0) with shift 0 and Lab (41, 12, 0) with shift 12.
    NColoration coloration(0, nullptr);
    for (int i = 0; i < count; ++i) {
        auto* item = new NColorationItem(0, &coloration);
        item->SetString("ChannelName", NString("Canal " + std::to_string(i)));
        item->SetGradient(NGradient(256, Lab(40 + i, shift, 0), false, nullptr));
        item->GetColorLibData().SetInfo(NString("Name"), NString(prefix + std::to_string(i)), 0);
        coloration.AddItem(item, false);
    }
    return coloration;
}

// The prefix of the returned name tells where a channel's colour came from: "Old" for the backup,
// "Lib" for the matched copy.
std::string NameAt(NColoration& coloration, int row)
{
    NString name;
    coloration.GetItemAt(row)->GetColorLibData().GetInfo(NString("Name"), name, nullptr);
    return name.GetUtf8();
}

struct Counter : CListener
{
    Counter() : CListener(GetGlobalDataController()) {}
    // The comparison adds 1 for the dialogs' change message and 0 for any other, so unrelated
    // broadcasts do not disturb the count.
    void ListenToMessage(int32_t message, void*) override { heard += message == kChangedMessage; }
    int heard = 0;
};

// The review's three colorations: the backup ("Old i"), the matched copy ("Lib i",
// other colours) and the live one (the backup at opening).
struct Review
{
    // Members are initialised in the order they are declared, not in the order of this list. live
    // copies backup, so backup must stay declared above it.
    explicit Review(int count)
        : backup(Make(count, "Old ", 0)), matched(Make(count, "Lib ", 12)), live(backup)
    {
    }
    NColoration backup;
    NColoration matched;
    NColoration live;
};

class SyncDialogs : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The dialogs are built from this resource, so a test cannot go on without it; hence
        // ASSERT and not EXPECT.
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        broadcaster.AddListener(&counter);
    }
    int32_t Run(ColorationsSyncDialog& dialog, int32_t id, std::function<void(wxDialog*)> step)
    {
        // The step is registered first because Modal does not return until the dialog closes. Each
        // step therefore has to end with a click that closes it, here item 1, for which Modal
        // returns 1.
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, id, 0, 0, nullptr);
    }
    static bool Enabled(wxDialog* d, int32_t id)
    {
        return sADMItem.IsEnabled(sADMDialog.GetItem(d, id)) != 0;
    }

    CBroadcaster broadcaster{GetGlobalDataController()};
    Counter counter;
};

} // namespace

TEST_F(SyncDialogs, RowsNumbersAndHeight)
{
    // rows differs from channels in one case: 60 channels still give 56 rows, the most the dialog
    // shows.
    struct Case
    {
        bool byColor;
        int channels;
        size_t rows;
    };
    const Case cases[] = {{true, 1, 1}, {true, 56, 56}, {true, 60, 56}, {false, 1, 1}, {false, 56, 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.byColor) + " " + std::to_string(c.channels));
        Review review(c.channels);
        // Both dialogs are built over the same colorations, but just the one picked below is run.
        ColorationsSyncByColorDialog byColor(&review.backup, &review.matched, &review.live, &broadcaster,
                                             kChangedMessage, 0);
        ColorationsSyncByNameDialog byName(&review.backup, &review.matched, &review.live, &broadcaster,
                                           kChangedMessage, 0);
        // The cast gives both branches a common type; two sibling classes would not convert to
        // each other in a conditional expression.
        ColorationsSyncDialog& dialog = c.byColor ? static_cast<ColorationsSyncDialog&>(byColor) : byName;
        // Items per row: a box, the channel and the colour, and by colour also the difference
        // text. Item k of a row has the ID first + stride * row + k.
        const int32_t stride = c.byColor ? 4 : 3;
        int32_t height = 0;
        bool rowsThere = true, noneAfter = false;
        std::string channel, lastColor;
        Run(dialog, c.byColor ? kSyncByColorDialogID : kSyncByNameDialogID, [&](wxDialog* d) {
            _t_ADMRect bounds{};
            sADMDialog.GetBoundsRect(d, &bounds);
            height = bounds.bottom - bounds.top;
            const int32_t first = dialog.FirstRowItemID();
            // The result is carried through the &&, so one missing item keeps it false. By colour
            // with 56 rows the IDs run from 11 to 234.
            for (size_t row = 0; row < c.rows; ++row)
                for (int32_t k = 0; k < stride; ++k)
                    rowsThere =
                        rowsThere && sADMDialog.GetItem(d, first + stride * int32_t(row) + k) != nullptr;
            // The first ID after the last row must be free, 235 in that example; this is what
            // shows that 60 channels are cut to 56 rows.
            noneAfter = sADMDialog.GetItem(d, first + stride * int32_t(c.rows)) == nullptr;
            channel = ItemText(d, first + 1);
            lastColor = ItemText(d, first + stride * int32_t(c.rows - 1) + 2);
            Click(d, 1);
        });
        EXPECT_EQ(dialog.FirstRowItemID(), c.byColor ? 11 : 10) << "one past the resource's items";
        EXPECT_EQ(dialog.RowCount(), c.rows);
        EXPECT_TRUE(rowsThere);
        EXPECT_TRUE(noneAfter);
        EXPECT_EQ(channel, "Canal 0");
        EXPECT_EQ(lastColor, "Lib " + std::to_string(c.rows - 1));
        const int32_t resource = 106;
        EXPECT_EQ(height, ColorationsSyncDialog::DialogHeight(resource, c.rows));
    }
    // Height has to grow by the same amount per row: from 1 row to 56 it gains 55 times what the
    // second row adds.
    EXPECT_EQ(
        ColorationsSyncDialog::DialogHeight(106, 56) - ColorationsSyncDialog::DialogHeight(106, 1),
        55 * (ColorationsSyncDialog::DialogHeight(106, 2) - ColorationsSyncDialog::DialogHeight(106, 1)));
}

TEST_F(SyncDialogs, ByColorLockedRowsShowTheirTextsAndNeverChange)
{
    Review review(4);
    review.backup.GetItemAt(1)->SetString("LockEdit", NString("Y"));
    review.backup.GetItemAt(2)->SetString("Method", NString("Disable"));
    // Review copied the backup into live before the lock and the method were set, so live is
    // copied again to be equal to the backup when the dialog opens.
    review.live.CopyFrom(review.backup);
    ColorationsSyncByColorDialog dialog(&review.backup, &review.matched, &review.live, &broadcaster,
                                        kChangedMessage, 0);
    std::vector<std::string> lockedTexts;
    bool lockedBoxEnabled = true, disabledMethodBoxEnabled = false;
    std::vector<std::string> liveAtOpening;
    const int32_t result = Run(dialog, kSyncByColorDialogID, [&](wxDialog* d) {
        // Read inside the step, before any click, to catch what the dialog applied on opening:
        // channels 0 and 3 already have the matched colour, while the locked and the disabled
        // channel keep the old one.
        for (int i = 0; i < 4; ++i)
            liveAtOpening.push_back(NameAt(review.live, i));
        // Row 1 starts four items after the first row, so row1 is its box, row1 + 1 to row1 + 3
        // are its texts and row1 + 4 is the box of row 2.
        const int32_t row1 = dialog.FirstRowItemID() + 4;
        lockedTexts = {ItemText(d, row1 + 1), ItemText(d, row1 + 2), ItemText(d, row1 + 3)};
        lockedBoxEnabled = Enabled(d, row1);
        disabledMethodBoxEnabled = Enabled(d, row1 + 4);
        Click(d, row1); // reported anyway: the locked row stays
        Click(d, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(liveAtOpening, (std::vector<std::string>{"Lib 0", "Old 1", "Old 2", "Lib 3"}));
    EXPECT_EQ(lockedTexts[0], "Canal 1");
    EXPECT_EQ(lockedTexts[1], "Lib 1");
    // The text compares backup with matched, also for a locked row: the two colours differ by 12
    // in a alone, so formula 0 gives a difference of 12.
    EXPECT_EQ(lockedTexts[2], ColorDifferenceText(Lab(41, 0, 0), Lab(41, 12, 0), 0));
    EXPECT_FALSE(lockedBoxEnabled);
    EXPECT_TRUE(disabledMethodBoxEnabled) << "a disabled channel can still be taken";
    EXPECT_EQ(dialog.ApplyFlags()[0], 1);
    EXPECT_EQ(dialog.ApplyFlags()[1], 0);
    // The disabled channel starts unchecked like the locked one, but its box stays enabled, so the
    // user can still take the colour.
    EXPECT_EQ(dialog.ApplyFlags()[2], 0);
    EXPECT_EQ(NameAt(review.live, 1), "Old 1");

    // A locked coloration keeps every channel.
    Review locked(3);
    // Here the lock is on the coloration and not on a channel, so it must hold for each row,
    // including row 0, whose box is clicked below.
    locked.backup.SetString("LockEdit", NString("Y"));
    locked.live.CopyFrom(locked.backup);
    ColorationsSyncByColorDialog whole(&locked.backup, &locked.matched, &locked.live, &broadcaster,
                                       kChangedMessage, 0);
    Run(whole, kSyncByColorDialogID, [&](wxDialog* d) {
        Click(d, whole.FirstRowItemID());
        Click(d, 1);
    });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NameAt(locked.live, i), "Old " + std::to_string(i));
}

TEST_F(SyncDialogs, ByNameRowsThatDoNotApplyAreDisabledWhole)
{
    Review review(5);
    review.backup.GetItemAt(1)->SetString("LockEdit", NString("Y"));
    // An empty name in the matched copy counts as not found even though the mask does not say so;
    // row 3 must look the same as row 2, which is in the mask.
    review.matched.GetItemAt(3)->GetColorLibData().SetInfo(NString("Name"), NString(""), 0);
    review.live.CopyFrom(review.backup);
    // Channel 2 was not found; channel 3's colour has no name and is not in the mask.
    ColorationsSyncByNameDialog dialog(&review.backup, &review.matched, &review.live, &broadcaster,
                                       kChangedMessage, 1u << 2);
    std::vector<std::string> colors;
    std::vector<bool> boxes, texts;
    Run(dialog, kSyncByNameDialogID, [&](wxDialog* d) {
        const int32_t first = dialog.FirstRowItemID();
        for (int row = 0; row < 5; ++row) {
            colors.push_back(ItemText(d, first + 3 * row + 2));
            boxes.push_back(Enabled(d, first + 3 * row));
            // True when both texts of the row are enabled. A locked row still shows the matched
            // name, "Lib 1", but is disabled along with its texts.
            texts.push_back(Enabled(d, first + 3 * row + 1) && Enabled(d, first + 3 * row + 2));
        }
        // A click reported for a row that does not apply must change nothing: flag 2 stays 0 and
        // the channel keeps "Old 2".
        Click(d, first + 3 * 2);
        Click(d, 1);
    });
    EXPECT_EQ(colors,
              (std::vector<std::string>{"Lib 0", "Lib 1", "No encontrado", "No encontrado", "Lib 4"}));
    EXPECT_EQ(boxes, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(texts, (std::vector<bool>{true, false, false, false, true}));
    // Compares the first five flags, one for each row, so the length of the flag container itself
    // is not tested here.
    EXPECT_EQ(std::vector<uint8_t>(dialog.ApplyFlags().begin(), dialog.ApplyFlags().begin() + 5),
              (std::vector<uint8_t>{1, 0, 0, 0, 1}));
    std::vector<std::string> live;
    for (int i = 0; i < 5; ++i)
        live.push_back(NameAt(review.live, i));
    EXPECT_EQ(live, (std::vector<std::string>{"Lib 0", "Old 1", "Old 2", "Old 3", "Lib 4"}));
}

TEST_F(SyncDialogs, OkKeepsExactlyWhatIsShown)
{
    // What counts is the state when OK is clicked. With Show off the old colours are kept whatever
    // the boxes say; with Show on each row follows its own box.
    struct Case
    {
        const char* what;
        std::vector<int> rowClicks; // rows whose box is clicked
        int showClicks;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"as matched", {}, 0, {"Lib 0", "Lib 1", "Lib 2"}},
        {"one row unchecked", {1}, 0, {"Lib 0", "Old 1", "Lib 2"}},
        {"unchecked and checked again", {1, 1}, 0, {"Lib 0", "Lib 1", "Lib 2"}},
        {"Show off", {}, 1, {"Old 0", "Old 1", "Old 2"}},
        {"Show off, a row unchecked", {2}, 1, {"Old 0", "Old 1", "Old 2"}},
        {"Show off and on again", {2}, 2, {"Lib 0", "Lib 1", "Old 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Review review(3);
        // The counter belongs to the fixture and would otherwise carry over from one case to the
        // next.
        counter.heard = 0;
        ColorationsSyncByColorDialog dialog(&review.backup, &review.matched, &review.live, &broadcaster,
                                            kChangedMessage, 0);
        const int32_t result = Run(dialog, kSyncByColorDialogID, [&](wxDialog* d) {
            // Show starts on, so the clicks set it to 0, then 1, and so on; the value is set
            // before the click is reported. These clicks come before the row clicks, so in the
            // fifth case row 2 is unchecked while Show is off.
            for (int i = 0; i < c.showClicks; ++i) {
                sADMItem.SetBooleanValue(sADMDialog.GetItem(d, 3), i % 2 == 0 ? 0 : 1);
                Click(d, 3);
            }
            for (int row : c.rowClicks)
                Click(d, dialog.FirstRowItemID() + 4 * row);
            Click(d, 1);
        });
        EXPECT_EQ(result, 1);
        std::vector<std::string> kept;
        for (int i = 0; i < 3; ++i)
            kept.push_back(NameAt(review.live, i));
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(NameAt(review.backup, 0), "Old 0") << "the opener's copies stay";
        EXPECT_EQ(NameAt(review.matched, 0), "Lib 0");
        const bool showing = c.showClicks % 2 == 0;
        EXPECT_EQ(dialog.IsShowing(), showing);
        // Opening, each Show flip, and each row click while shown.
        EXPECT_EQ(counter.heard, 1 + c.showClicks + (showing ? int(c.rowClicks.size()) : 0));
    }
}

TEST_F(SyncDialogs, MissingChannelsLeaveTheirRowEmpty)
{
    Review review(2);
    // One channel more than the backup and the live coloration have. The dialog gets this one in
    // place of the review's own matched copy, and its count decides the number of rows.
    NColoration matched = Make(3, "Lib ", 12);
    ColorationsSyncByColorDialog dialog(&review.backup, &matched, &review.live, &broadcaster, kChangedMessage,
                                        0);
    std::string text;
    Run(dialog, kSyncByColorDialogID, [&](wxDialog* d) {
        // Four items per row put the box of row 2 at offset 8 and its channel text at 9.
        text = ItemText(d, dialog.FirstRowItemID() + 8 + 1);
        Click(d, dialog.FirstRowItemID() + 8);
        Click(d, 1);
    });
    EXPECT_EQ(dialog.RowCount(), 3u);
    EXPECT_EQ(text, "");
    EXPECT_EQ(dialog.ApplyFlags()[2], 0);
    // Clicking the empty row must not add a channel to the live coloration.
    EXPECT_EQ(review.live.GetItemCount(), 2u);
}

TEST(ColorDifferenceText, EachFormulaWithItsUnit)
{
    const NColor reference = Lab(52, 20, -14);
    // The two colours differ by 3, 7 and 9, so the 1976 difference is the root of 9 + 49 + 81 =
    // 139, which is the 11.79 checked below.
    const NColor sample = Lab(49, 27, -5);
    struct Case
    {
        int32_t formula;
        const char* unit;
    };
    const Case cases[] = {{0, "dE"}, {1, "CMC1"}, {2, "CMC2"}, {3, "CIEa"}, {4, "CIEt"}};
    for (const Case& c : cases) {
        char expected[64];
        // The expected text takes its number from DeltaE, so the loop checks the choice of
        // formula, the two decimals and the unit; the fixed texts after it check the number
        // itself.
        std::snprintf(expected, sizeof expected, "%.2f %s",
                      static_cast<double>(reference.DeltaE(sample, c.formula)), c.unit);
        EXPECT_EQ(ColorDifferenceText(reference, sample, c.formula), expected) << c.formula;
    }
    EXPECT_EQ(ColorDifferenceText(reference, sample, 0), "11.79 dE");
    // An unknown formula gives zero, and the space before the empty unit remains in the text.
    EXPECT_EQ(ColorDifferenceText(reference, sample, 9), "0.00 ") << "no formula, no unit";
    // Two blacks of other a and b: nothing under CMC and CIE94, something under 1976.
    EXPECT_EQ(ColorDifferenceText(Lab(0, 10, 10), Lab(0, -10, 5), 1), "0.00 CMC1");
    EXPECT_EQ(ColorDifferenceText(Lab(0, 10, 10), Lab(0, -10, 5), 4), "0.00 CIEt");
    // By the 1976 formula these two blacks are about 20.62 apart, the root of 20 squared plus 5
    // squared, although their lightness is 0.
    EXPECT_NE(ColorDifferenceText(Lab(0, 10, 10), Lab(0, -10, 5), 0), "0.00 dE");
}
