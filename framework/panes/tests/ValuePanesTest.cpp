// The value panes: the channel popup, the integer edit field beside a slider, the
// integer static text, the parts slider and the framed picture.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/EditTextIntValuePane.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PicturePane.h"
#include "framework/panes/PopupChannelsPane.h"
#include "framework/panes/SliderPartsPane.h"
#include "framework/panes/StaticTextIntValuePane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/utilities/CBroadcaster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/imagpng.h>

using namespace panetest;

namespace {

// The item names are the numbers the tests pass to values.Item. Sizes matter in two tests: item 5
// is 20 x 10, the size of the offscreen target the picture is drawn into, and items 6 and 7 differ
// in width so that a narrow number can be compared with a wide one.
const char kValueResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="ValuePanes">
    <size>320,200</size>
    <object class="wxChoice" name="1"><pos>10,10</pos><size>120,22</size></object>
    <object class="wxTextCtrl" name="2"><pos>10,40</pos><size>60,22</size></object>
    <object class="wxSlider" name="3"><pos>80,40</pos><size>111,20</size><min>0</min><max>100</max></object>
    <object class="wxStaticText" name="4"><label>0</label><pos>10,70</pos><size>60,20</size><style>wxST_NO_AUTORESIZE</style></object>
    <object class="jovCustomCtrl" name="5"><pos>10,100</pos><size>20,10</size></object>
    <object class="wxTextCtrl" name="6"><pos>10,130</pos><size>36,19</size></object>
    <object class="wxTextCtrl" name="7"><pos>60,130</pos><size>120,24</size></object>
  </object>
</resource>
)";

// Must match the file name 16500.png that the picture test writes, since the pane is given just
// this number.
constexpr int32_t kPictureID = 16500;

// Loads the resource text, builds the dialog from it and leaves each test to put panes on the
// items. The owner broadcasts to a pane as its surroundings would, Notify imitates the user, and
// heard collects what the pane reports. Panes made with new are deleted inside the test, before
// the dialog goes.
class ValuePanes : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The text has to be loaded before Create, which finds the dialog in it by name.
        ASSERT_TRUE(admtest::LoadResourceText("values", kValueResources));
        ASSERT_NE(values.Create(TestPlugin(), "ValuePanes", 0, 0, 0, nullptr), nullptr);
    }
    void Notify(wxControl* item, const char* type) { sADMItem.SendNotify(item, type); }
    // Gives -1 when the list has no active entry, so a failed selection cannot be mistaken for
    // entry 0.
    int32_t ActiveIndex(wxControl* item)
    {
        jovADMEntry* active = jovADMListSuite().GetActiveEntry(sADMItem.GetList(item));
        return active ? jovADMEntrySuite().GetIndex(active) : -1;
    }

    TestDialog values;
    CBroadcaster owner{GetGlobalDataController()};
    Recorder heard;
};

TEST_F(ValuePanes, ChannelPopupListsTheChannelsAndReportsEveryChoice)
{
    const std::vector<PopupChannelRecord> channels = {{"Cian"}, {"Magenta"}, {"Amarillo"}};
    wxControl* item = values.Item(1);
    auto* pane = new PopupChannelsPane(item, &channels, nullptr);
    jovADMListSuite lists;
    jovADMList* list = sADMItem.GetList(item);
    ASSERT_EQ(lists.NumberOfEntries(list), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(jovADMEntrySuite().GetID(lists.IndexEntry(list, i)), i);
    EXPECT_EQ(ActiveIndex(item), 0);
    EXPECT_EQ(GetEntryTextUTF8(lists.IndexEntry(list, 2)), "Amarillo");

    owner.AddListener(pane);
    pane->AddListener(&heard);
    pane->ChangeMessage(kPaneEntryChosen, 16200); // it reports 18201 whatever it is told
    // Index 2 is the last of three entries; 5 and -1 lie outside. They leave the choice at 2 and
    // add no report, which is why the expected list holds a single pair for these three
    // broadcasts.
    for (int32_t index : {2, 5, -1})
        owner.BroadcastMessage(kPaneSelectEntryQuietly, &index);
    EXPECT_EQ(ActiveIndex(item), 2);
    // Selecting through the suite changes the list; the notifier that follows is what makes the
    // pane report entry 1.
    jovADMEntrySuite().Select(lists.IndexEntry(list, 1), 1);
    Notify(item, kADMUserChangedNotifier);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{18201, 2}, {18201, 1}};
    EXPECT_EQ(heard.heard, expected);

    // A clone copies the entries; a pane without a list adds none.
    auto* clone = static_cast<PopupChannelsPane*>(pane->Clone());
    EXPECT_EQ(lists.NumberOfEntries(sADMItem.GetList(clone->GetItem())), 3);
    delete clone;
    delete pane;
    TestDialog other;
    ASSERT_NE(other.Create(TestPlugin(), "ValuePanes", 0, 0, 0, nullptr), nullptr);
    auto* empty = new PopupChannelsPane(other.Item(1), nullptr, nullptr);
    EXPECT_EQ(lists.NumberOfEntries(sADMItem.GetList(other.Item(1))), 0);
    delete empty;
}

TEST_F(ValuePanes, EditFieldAndSliderOnTheSameNumbersKeepInStep)
{
    auto* edit = new EditTextIntValuePane(values.Item(2), nullptr);
    auto* slider = new SliderPartsPane(values.Item(3), nullptr);
    // The casts give the braced list one element type, which the loop needs.
    for (ItemPane* pane : {static_cast<ItemPane*>(edit), static_cast<ItemPane*>(slider)}) {
        pane->AddListener(&heard);
    }
    // With one number on both panes, the report of either is a message the other takes as its new
    // value.
    edit->ChangeMessage(kPaneValueChanged, 16053);
    slider->ChangeMessage(kPaneValueChanged, 16053);
    // Each hears the other.
    edit->AddListener(slider);
    slider->AddListener(edit);

    // The notifier carries no number, so the item must hold 40 before it is sent.
    sADMItem.SetIntValue(edit->GetItem(), 40);
    Notify(edit->GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(sADMItem.GetIntValue(slider->GetItem()), 40);
    // The edit field reports once; the slider reports back, which the edit field,
    // listening off while it broadcasts, does not take in again.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{16053, 40}, {16053, 40}};
    EXPECT_EQ(heard.heard, expected);

    owner.AddListener(edit);
    int32_t quiet = 7;
    owner.BroadcastMessage(kPaneSetValueQuietly, &quiet);
    EXPECT_EQ(sADMItem.GetIntValue(edit->GetItem()), 7);
    EXPECT_EQ(heard.heard.size(), 2u) << "setting quietly reports nothing";

    // The number of parts belongs to the pane and has to survive Clone.
    slider->SetParts(4);
    auto* copy = static_cast<SliderPartsPane*>(slider->Clone());
    EXPECT_EQ(copy->GetParts(), 4);
    delete copy;
    delete slider;
    delete edit;
}

TEST_F(ValuePanes, IntegerStaticTextObeysSetValueAndClonesPlain)
{
    // Font 6 is deliberately not the font 2 that the clone is expected to have: the look given
    // here is not carried over, while the message numbers are.
    auto* text = new StaticTextIntValuePane(values.Item(4), ADMFont(6), ADMJustify(2), true, nullptr);
    owner.AddListener(text);
    int32_t value = 42;
    owner.BroadcastMessage(kPaneSetValueQuietly, &value);
    EXPECT_EQ(GetItemTextUTF8(text->GetItem()), "42");
    const std::string other = MarkedText("no");
    owner.BroadcastMessage(kPaneSetText, const_cast<char*>(other.c_str()));
    EXPECT_EQ(GetItemTextUTF8(text->GetItem()), "42") << "18041 is not its number";
    auto* clone = text->Clone();
    auto* copy = static_cast<StaticTextIntValuePane*>(clone);
    EXPECT_EQ(jovADMItemSuite::GetFont(copy->GetItem()), ADMFont(2));
    owner.AddListener(copy);
    value = 9;
    owner.BroadcastMessage(kPaneSetValueQuietly, &value);
    EXPECT_EQ(GetItemTextUTF8(copy->GetItem()), "9") << "the message numbers are copied";
    delete clone;
    delete text;
}

TEST_F(ValuePanes, FramedPictureIsDrawnOnePixelInsideItsFrameAndClipped)
{
    // A 30 x 30 green picture in the test plug-in's images, larger than the item.
    const auto images = panetest::TestPluginImages();
    std::filesystem::create_directories(images);
    // A PNG handler is needed for saving and is added when none is registered yet. wxImage owns it
    // from then on, so nothing deletes it here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage green(30, 30);
    green.SetRGB(wxRect(0, 0, 30, 30), 0, 255, 0);
    ASSERT_TRUE(green.SaveFile(wxString::FromUTF8((images / "16500.png").string()), wxBITMAP_TYPE_PNG));

    auto* pane = new PicturePane(values.Item(5), kPictureID, nullptr, true);
    // The target starts red, so a pixel nobody painted is neither the gray of the frame nor the
    // green of the picture.
    OffscreenDrawer target(20, 10, 0xFFFF0000u);
    pane->Draw(target.drawer);
    // Medium gray entry 11 is 0x38 (the look of this fixture's host is the original: 0x9E).
    const uint32_t frame = target.Pixel(0, 0);
    EXPECT_TRUE(IsGray(frame));
    // The points on the top and left show that the picture starts one pixel in. Those at x 19 and
    // y 9 show the clipping: 30 pixels from 1 on would otherwise run over the right and bottom
    // frame.
    for (auto [x, y] : {std::pair{10, 0}, {0, 5}, {19, 5}, {10, 9}, {19, 9}})
        EXPECT_EQ(target.Pixel(x, y), frame) << x << "," << y << " is frame";
    for (auto [x, y] : {std::pair{1, 1}, {18, 8}, {10, 5}})
        EXPECT_EQ(target.Pixel(x, y), 0xFF00FF00u) << x << "," << y << " is picture";
    delete pane;
}

} // namespace

// A number field as narrow as the dialogs make them (36 x 19) shows all of "100": as
// many columns of text as the same number in a wide field, not a clipped "10".
TEST_F(ValuePanes, ANarrowNumberFieldShowsItsWholeNumber)
{
    EditTextIntValuePane narrow(values.Item(6), nullptr);
    EditTextIntValuePane wide(values.Item(7), nullptr);
    sADMItem.SetIntValue(values.Item(6), 100);
    sADMItem.SetIntValue(values.Item(7), 100);
    // Both numbers must be set before the shot, because the columns are counted in this one image.
    const WindowShot shot(values.GetDialog());
    ASSERT_TRUE(shot.Valid());
    // Columns inside the field's frame that hold a dark (text) pixel.
    const auto textColumns = [&](wxControl* item) {
        const wxRect r = item->GetRect();
        int columns = 0;
        // Two pixels are left out on either side so that the frame is not counted as text: a
        // 36-pixel field leaves 32 columns.
        for (int x = r.x + 2; x < r.x + r.width - 2; ++x) {
            bool dark = false;
            for (int y = r.y + 2; y < r.y + r.height - 2 && !dark; ++y)
                dark = shot.Gray(x, y) < 0x70;
            columns += dark;
        }
        return columns;
    };
    const int reference = textColumns(values.Item(7));
    // Without this check two blank fields would pass, as 0 columns are not fewer than 0.
    EXPECT_GT(reference, 8) << "the wide field shows the number";
    EXPECT_GE(textColumns(values.Item(6)), reference) << "the narrow field shows all of it";
}
