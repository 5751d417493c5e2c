// The HSL dialog on a coloration of red channels: live shifts from the snapshot (never
// cumulative), the broadcast after every change and restore, slider drags that only
// show their value, typed values equal to the stored one, the items chosen by "All",
// the single item or the channel flags, and "Cancel" putting every channel back.
#include "plugins/colorations/dialogs/ColorationHSLDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/dialogs/tests/ChannelColors.h"
#include "plugins/colorations/dialogs/tests/DialogPicture.h"

#include <gtest/gtest.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace panetest;
using channeltest::Hue;
using channeltest::Rgb;

namespace {

// An sRGB coloration of count items, channels 0, 1, ..., each a flat red gradient.
std::unique_ptr<NColoration> RedColoration(int count)
{
    // The items are owned by raw pointer only until AddItem; each one is complete, with its number
    // and gradient, before it is added.
    auto coloration = std::make_unique<NColoration>(0, nullptr);
    coloration->GetProfile().SetFromName(NString("@sRGB"));
    for (int i = 0; i < count; ++i) {
        auto* item = new NColorationItem(0, coloration.get());
        item->SetInt("ChannelNo", i);
        item->SetGradient(NGradient(256, Rgb(1, 0, 0), false, nullptr));
        coloration->AddItem(item, false);
    }
    return coloration;
}

// One letter per item in item order: "RGR" means that only the second of three red items has
// turned green.
std::string Hues(NColoration& coloration)
{
    std::string hues;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
        hues += Hue(**it);
    return hues;
}

// The count runs on for the whole test, so a test that wants the broadcasts of one step takes the
// difference around it.
struct Counter : CListener
{
    Counter() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void*) override { heard += message == kColorationChangedMessage; }
    int heard = 0;
};

// The position is set on the slider as well as in the event, so the handler gets the same number
// from either. ProcessEvent runs the handler before it returns, and the caller can read the result
// on the next line.
void SendScroll(wxDialog* dialog, int32_t id, wxEventType type, int position)
{
    wxControl* item = sADMDialog.GetItem(dialog, id);
    sADMItem.SetIntValue(item, position);
    wxScrollEvent event(type, item->GetId(), position);
    event.SetEventObject(item);
    item->GetEventHandler()->ProcessEvent(event);
}

// A typed value: the text edit's value, then its user change.
void TypeValue(wxDialog* dialog, int32_t id, int32_t value)
{
    sADMItem.SetIntValue(sADMDialog.GetItem(dialog, id), value);
    Click(dialog, id, wxEVT_TEXT_ENTER);
}

class HSLDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
    }
    // The counter listens before the dialog opens. The step must close the dialog with item 1 or
    // 2, as Modal does not return until then.
    int32_t Run(ColorationHSLDialog& dialog, std::function<void(wxDialog*)> step)
    {
        dialog.AddListener(&counter);
        WhenModal(std::move(step));
        return dialog.Modal(TestPlugin(), nullptr, kHSLDialogID, 0, 0, nullptr);
    }
    Counter counter;
};

TEST_F(HSLDialog, LiveShiftsFromTheSnapshot)
{
    // Three red items with "All" on: a hue shift of 120 degrees turns red to green in each, so the
    // expected strings are easy to tell apart.
    auto coloration = RedColoration(3);
    ColorationHSLDialog dialog;
    dialog.coloration = coloration.get();
    dialog.initialAll = 1;
    std::vector<std::string> seen;
    std::vector<int> heard;
    std::vector<int32_t> tabs;
    const int32_t result = Run(dialog, [&](wxDialog* d) {
        tabs = sADMDialog.GetTabOrder(d);
        channeltest::DialogPicture(d).Keep("h23-hsl");
        TypeValue(d, ColorationHSLDialog::kHueText, 120);
        seen.push_back(Hues(*coloration));
        heard.push_back(counter.heard);
        // The same value again applies nothing.
        TypeValue(d, ColorationHSLDialog::kHueText, 120);
        // The count must still be 1 here, as the second entry of 120 equals the value already
        // stored.
        heard.push_back(counter.heard);
        // Show off restores; on again applies the values once, not on top of the last.
        sADMItem.SetBooleanValue(sADMDialog.GetItem(d, ColorationHSLDialog::kShow), 0);
        Click(d, ColorationHSLDialog::kShow);
        // The hue text still holds 120 at this point, but the coloration must be red again because
        // Show is off.
        seen.push_back(Hues(*coloration));
        sADMItem.SetBooleanValue(sADMDialog.GetItem(d, ColorationHSLDialog::kShow), 1);
        Click(d, ColorationHSLDialog::kShow);
        // A shift applied on top of the last one would give 120 + 120 = 240 degrees and read
        // "BBB"; "GGG" shows that it starts from the snapshot.
        seen.push_back(Hues(*coloration));
        // Back to 0 with Show on: the restored coloration, and still a broadcast.
        const int before = counter.heard;
        TypeValue(d, ColorationHSLDialog::kHueText, 0);
        seen.push_back(Hues(*coloration));
        // The difference leaves out whatever the two Show clicks sent.
        heard.push_back(counter.heard - before);
        Click(d, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(tabs, (std::vector<int32_t>{6, 7, 8})) << "hue, saturation, lightness";
    EXPECT_EQ(seen, (std::vector<std::string>{"GGG", "RRR", "GGG", "RRR"}));
    // The checks below index the vector, so a wrong size has to stop the test here.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], 1);
    EXPECT_EQ(heard[1], 1) << "an unchanged value broadcasts nothing";
    EXPECT_EQ(heard[2], 1);
}

TEST_F(HSLDialog, ADraggedSliderOnlyShowsItsValue)
{
    auto coloration = RedColoration(2);
    ColorationHSLDialog dialog;
    dialog.coloration = coloration.get();
    dialog.initialAll = 1;
    std::string whileDragging, afterRelease;
    int32_t shown = 0;
    Run(dialog, [&](wxDialog* d) {
        // The button is still held in this event: the number must follow the slider while the
        // coloration stays red.
        SendScroll(d, ColorationHSLDialog::kHueSlider, wxEVT_SCROLL_THUMBTRACK, 120);
        whileDragging = Hues(*coloration);
        shown = sADMItem.GetIntValue(sADMDialog.GetItem(d, ColorationHSLDialog::kHueText));
        // The release comes at the position already shown, so it must apply the value even though
        // the text no longer changes.
        SendScroll(d, ColorationHSLDialog::kHueSlider, wxEVT_SCROLL_THUMBRELEASE, 120);
        afterRelease = Hues(*coloration);
        Click(d, 1);
    });
    EXPECT_EQ(whileDragging, "RR");
    EXPECT_EQ(shown, 120);
    EXPECT_EQ(afterRelease, "GG");
    // The field keeps the value after the window has closed, so a caller can read it once Modal
    // returns.
    EXPECT_EQ(dialog.hue, 120);
}

TEST_F(HSLDialog, TheItemsThatChange)
{
    // One way of choosing the items per case; the hue is always shifted by 120, so a "G" marks an
    // item that was chosen.
    struct Case
    {
        const char* what;
        int count;
        uint8_t all;
        int single;               // -1: none
        std::vector<int> flagged; // positions with their flag set
        std::string hues;
    };
    // In the second case the flag of position 0 is set as well, yet only item 1 turns green: a
    // single item takes precedence over the flags.
    const Case cases[] = {
        {"All", 3, 1, -1, {}, "GGG"},
        {"the single item", 3, 0, 1, {0}, "RGR"},
        {"the flagged channels", 4, 0, -1, {0, 2}, "GRGR"},
        {"no flag, no item", 2, 0, -1, {}, "RR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto coloration = RedColoration(c.count);
        ColorationHSLDialog dialog;
        dialog.coloration = coloration.get();
        dialog.initialAll = c.all;
        if (c.single >= 0)
            dialog.singleItem = coloration->GetItemAt(c.single);
        // The flags are indexed from 0, and here a position equals its "ChannelNo", because
        // RedColoration numbers the items in order.
        for (int p : c.flagged)
            dialog.channelFlags[size_t(p)] = 1;
        std::string hues;
        Run(dialog, [&](wxDialog* d) {
            TypeValue(d, ColorationHSLDialog::kHueText, 120);
            hues = Hues(*coloration);
            Click(d, 1);
        });
        EXPECT_EQ(hues, c.hues);
    }
}

TEST_F(HSLDialog, MoreChannelsThanFlagsNeverReadPastThem)
{
    auto coloration = RedColoration(60);
    ColorationHSLDialog dialog;
    dialog.coloration = coloration.get();
    // Sets every flag there is, with "All" off and no single item, so the flags alone decide.
    dialog.channelFlags.fill(1);
    std::string hues;
    Run(dialog, [&](wxDialog* d) {
        TypeValue(d, ColorationHSLDialog::kHueText, 120);
        hues = Hues(*coloration);
        Click(d, 1);
    });
    // The four channels from 56 to 59 have no flag and must stay red.
    EXPECT_EQ(hues, std::string(56, 'G') + "RRRR");
}

TEST_F(HSLDialog, CancelPutsEveryChannelBackByChannelNumber)
{
    auto coloration = RedColoration(3);
    // Items in another order than the snapshot's: restoring goes by "ChannelNo".
    ColorationHSLDialog dialog;
    dialog.coloration = coloration.get();
    dialog.initialAll = 1;
    std::string during;
    int heardBeforeCancel = 0;
    const int32_t result = Run(dialog, [&](wxDialog* d) {
        // A shift of -120 degrees takes red to blue, which also covers a negative value.
        TypeValue(d, ColorationHSLDialog::kHueText, -120);
        // Moves the last item to the front while the dialog is open, so the channels stand as 2,
        // 0, 1 when "Cancel" restores them.
        coloration->MoveItem(2, 0);
        during = Hues(*coloration);
        // Taken just before "Cancel", so the check below counts its broadcast alone.
        heardBeforeCancel = counter.heard;
        Click(d, 2);
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(during, "BBB");
    EXPECT_EQ(Hues(*coloration), "RRR");
    // Restoring three channels sends one broadcast, not one per channel.
    EXPECT_EQ(counter.heard, heardBeforeCancel + 1);
    std::vector<int> channels;
    for (auto it = coloration->ItemsBegin(); it != coloration->ItemsEnd(); ++it) {
        int number = -1;
        (*it)->GetInt("ChannelNo", number);
        channels.push_back(number);
    }
    EXPECT_EQ(channels, (std::vector<int>{2, 0, 1})) << "the items stay where they are";
}

} // namespace
