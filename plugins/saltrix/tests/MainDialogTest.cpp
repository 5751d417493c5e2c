// The trapping main dialog on the module's dialog resource: laid over the workspace (and a
// secondary monitor), the first zoom and scroll, the channel list's row keys and
// visibility checks, keys that close nothing, and the closing items of a modal run, one
// of them after the trapping parameters were edited through the Trapping... button.

#include "framework/cms/CStPrefFileXML.h"
#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/layout/ViewCellRecord.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/EditLayoutColor.h"
#include "framework/panes/PickerPreferenceKeys.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/RecordingColorSpace.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NString.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/SaltrixDialog.h"
#include "plugins/saltrix/TrappingCellPanes.h"
#include "plugins/saltrix/TrappingEditGroup.h"
#include "plugins/saltrix/TrappingParamsDialog.h"
#include "plugins/saltrix/TrappingParamsViewGroup.h"
#include "plugins/saltrix/TrappingPreviewGroup.h"
#include "plugins/saltrix/TrappingViewContainerPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

using Dialog = SaltrixDialog;
using List = TrappingViewContainerPane;

constexpr uint32_t kControl = List::kControlKey;

// The screens the dialog is laid over.
_t_ADMRect gWorkspace{};
// Fields run top, left, bottom, right, unlike the left, top, right, bottom of the workspace
// rectangle. A right edge of 0 stands for no secondary monitor.
Rect16 gMonitor{};
bool gHaveWorkspace = true;

// Fills the rectangle even when it answers 0, so a caller that ignored the result would still see
// a usable workspace. The test without a workspace relies on that difference.
int32_t FakeWorkspace(_t_ADMRect* rect)
{
    *rect = gWorkspace;
    return gHaveWorkspace ? 1 : 0;
}

bool FakeMonitor(Rect16& rect)
{
    rect = gMonitor;
    return gMonitor.right != 0;
}

// The colour chip comes first in the body, so it is element 0 of a row; the colour picking test
// addresses it by that index.
const char* const kRowLayout =
    "<TITLE\tSTRING=\"rows.lyt\"><BODY\tWIDTH= "
    "\"230\"\tHEIGHT=\"30\"\t<FILTERCOLOR\t\tNAME=\"Color\"\t\tTOP=\"5\""
    "\t\tLEFT=\"5\"\t\tWIDTH= "
    "\"20\"\t\tHEIGHT=\"20\"\t>\t<FIELD\t\tNAME=\"ChannelName\"\t\tTOP=\"9\"\t\tLEFT=\"30\""
    "\t\tWIDTH= \"175\"\t\tHEIGHT=\"12\"\t>>";

// Holds everything the dialog only points to: the trapping set, the coloration, its marked rows,
// the row layout and the fill. A test changes the screen globals first, then calls Open, or calls
// MakeChannels and runs the dialog modally.
class MainDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("saltrix-module", SALTRIX_XRC));
        // The screen globals outlive a test, so each one starts again from a 1200 x 800 workspace
        // and no second monitor.
        gWorkspace = {0, 0, 1200, 800};
        gMonitor = {};
        gHaveWorkspace = true;
        SetPlacementScreenQueries(FakeWorkspace, FakeMonitor);
        std::string layoutText(kRowLayout);
        // The terminating zero becomes part of the string's length, so the parser is handed it as
        // text.
        layoutText.push_back('\0');
        ASSERT_EQ(layout.ParseTemplate(layoutText, nullptr), 0);
        stage.valueBytes = 1;
    }
    void TearDown() override
    {
        // The dialog goes first, while the screen queries and the base fixture's set-up are still
        // in place. Clearing the queries afterwards keeps the fakes out of other tests.
        dialog.reset();
        SetPlacementScreenQueries(nullptr, nullptr);
        DialogTest::TearDown();
    }
    // n channels "C0".. in the set and in the coloration, each element 2 px.
    void MakeChannels(int32_t n)
    {
        // Both containers are filled in the same order, so row t means the same channel in the set
        // and in the coloration. The tests compare rows with GetItem(t) and GetItemAt(t) on that
        // ground.
        for (int32_t t = 0; t < n; ++t) {
            auto* channel = new NColorationItem();
            channel->SetString("ChannelName", NString("C" + std::to_string(t), NString::kEncodingUTF8));
            coloration.AddItem(channel, false);
            CTrappingItem* item = set.AddItem(nullptr);
            ASSERT_NE(item, nullptr);
            item->SetName(("C" + std::to_string(t)).c_str());
            item->SetChannel(int16_t(t));
            // A channel gets no element for itself, so element indices and channel numbers part
            // ways: with two channels, element 0 of item 0 is channel 1.
            for (int32_t s = 0; s < n; ++s)
                if (s != t) {
                    CTrappingItemElement* element = item->AddElement(nullptr);
                    ASSERT_NE(element, nullptr);
                    element->SetChannel(int16_t(s));
                    element->SetSize(2);
                }
        }
        set.SetTolerance(128);
        // Made after the channels are added, so that marking all entries finds them there.
        rows = std::make_unique<NColorationCommonMarked>(&controller, &coloration);
        rows->Mark(CContainerMarked::kAllEntries, CContainerMarked::kEnabled);
        fill.SetSource(&coloration);
    }
    // Hands out plain pointers into the fixture, which must outlive the dialog. Call it after
    // MakeChannels, since rows is null until then. The repeat tile has the size of the document,
    // 400 x 200.
    SaltrixDialogSources Sources()
    {
        SaltrixDialogSources s;
        s.trapping = &set;
        s.coloration = &coloration;
        s.rows = rows.get();
        s.rowLayout = &layout;
        s.rowFill = &fill;
        s.documentName = "two-inks.psd";
        s.documentWidth = 400;
        s.documentHeight = 200;
        s.resolution = 300;
        s.repeat.tileRight = 400;
        s.repeat.tileBottom = 200;
        return s;
    }
    // The dialog made modeless, its own broadcaster heard by the recording stage.
    void Open(int32_t channels)
    {
        MakeChannels(channels);
        dialog = std::make_unique<Dialog>(TestPlugin(), Sources());
        // The stage listens before Create and so can hear messages sent while the dialog is built.
        // The list's recorder joins after it, so its counts start with the test's own actions.
        dialog->AddListener(&stage);
        ASSERT_NE(dialog->Create(TestPlugin(), nullptr, Dialog::kDialogID, 0, 8, nullptr), nullptr);
        dialog->ChannelList()->AddListener(&listener);
    }
    wxControl* Item(int32_t id) { return sADMDialog.GetItem(dialog->GetDialog(), id); }
    static _t_ADMRect Bounds(wxControl* item)
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        return r;
    }
    // Reads an item's place from a plain dialog made of the same resource, without the main
    // dialog's own layout. Expected positions can then be written as resource position plus shift.
    // If the dialog can't be created the rectangle stays all zero.
    static _t_ADMRect ResourceBounds(int32_t id)
    {
        TestDialog plain;
        _t_ADMRect r{};
        if (plain.Create(TestPlugin(), nullptr, Dialog::kDialogID, 0, 0, nullptr))
            sADMItem.GetBoundsRect(plain.Item(id), &r);
        return r;
    }
    // Sends the key down the command chain as a keystroke would go; the result tells whether a
    // commander took it.
    static bool Command(uint16_t key, uint32_t modifiers)
    {
        return CCommander::DispatchCommand(KeyStrokeCommand(key, modifiers), nullptr);
    }

    // Declared before the set and the layout because both are constructed with its address.
    CNewDataController controller;
    CTrapping set{&controller, nullptr};
    NColoration coloration{0, nullptr};
    std::unique_ptr<NColorationCommonMarked> rows;
    CLayout layout{&controller, nullptr};
    CLayoutFillFromNColoration fill;
    Recorder stage;
    Recorder listener;
    // Declared last, so it is destroyed before the objects it points to even if TearDown did not
    // reset it.
    std::unique_ptr<Dialog> dialog;
};

TEST_F(MainDialog, CoversTheWorkspaceAndNeverShrinksBelowTheResource)
{
    // Taken from the untouched resource before the dialog is opened, as the baseline for the
    // shifts checked below.
    const _t_ADMRect list = ResourceBounds(Dialog::kChannelList);
    const _t_ADMRect frame = ResourceBounds(Dialog::kToleranceFrame);
    const _t_ADMRect make = ResourceBounds(Dialog::kMake);
    Open(3);
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(dialog->GetDialog(), &bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 1200);
    EXPECT_EQ(bounds.bottom, 800);
    // The minimum is the size of the resource itself, the same 596 x 615 the dialog keeps when
    // there is no workspace.
    EXPECT_EQ(sADMDialog.GetMinWidth(dialog->GetDialog()), 596);
    EXPECT_EQ(sADMDialog.GetMinHeight(dialog->GetDialog()), 615);
    EXPECT_FALSE(dialog->GetDialog()->HasFlag(wxCAPTION));
    // The column is as high as the workspace plus one (its frame 286 high): the list takes
    // the added height, the tolerance group moves down by it, the buttons stay.
    const int32_t added = 801 - 286;
    // Here added is 801 - 286 = 515. The list and its scroll bar end at the same height in the
    // resource, so one expected value serves both.
    EXPECT_EQ(Bounds(Item(Dialog::kChannelList)).bottom, list.bottom + added);
    EXPECT_EQ(Bounds(Item(Dialog::kChannelScroll)).bottom, list.bottom + added);
    EXPECT_EQ(Bounds(Item(Dialog::kToleranceFrame)).top, frame.top + added);
    EXPECT_EQ(Bounds(Item(Dialog::kToleranceSlider)).top,
              ResourceBounds(Dialog::kToleranceSlider).top + added);
    EXPECT_EQ(Bounds(Item(Dialog::kMake)).top, make.top);
    // The preview group takes the rest of the width.
    PaneRect preview{};
    dialog->Preview()->GetBounds(preview);
    // The left column takes 280 of the 1200 pixels, which leaves 920 for the preview.
    EXPECT_EQ(preview.right - preview.left, 1200 - 280);
    EXPECT_EQ(preview.bottom - preview.top, 801);
    EXPECT_EQ(ItemText(dialog->GetDialog(), Dialog::kDocumentName), "two-inks.psd");
}

TEST_F(MainDialog, WithASecondaryMonitorSpansBothScreens)
{
    gWorkspace = {100, 20, 1100, 720};
    // Top 0, left 1100, bottom 900, right 2300: a taller screen that starts where the workspace
    // ends.
    gMonitor = Rect16{0, 1100, 900, 2300};
    Open(2);
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(dialog->GetDialog(), &bounds);
    // The top left corner stays that of the workspace, although the monitor begins higher, at 0.
    // Right and bottom reach out to the monitor's 2300 and 900.
    EXPECT_EQ(bounds.left, 100);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 2300);
    EXPECT_EQ(bounds.bottom, 900);
    // The parts are measured from the dialog's corner (100, 20): the workspace ends at 1100 - 100
    // = 1000 and 720 - 20 = 700, the monitor at 2300 - 100 = 2200.
    EXPECT_EQ(dialog->WorkspacePart().left, 0);
    EXPECT_EQ(dialog->WorkspacePart().right, 1000);
    EXPECT_EQ(dialog->WorkspacePart().bottom, 700);
    EXPECT_EQ(dialog->MonitorPart().left, 1000);
    EXPECT_EQ(dialog->MonitorPart().right, 2200);
    // The column is exactly as high as the workspace part.
    EXPECT_EQ(Bounds(Item(Dialog::kChannelList)).bottom,
              ResourceBounds(Dialog::kChannelList).bottom + 700 - 286);
    PaneRect preview{};
    dialog->Preview()->GetBounds(preview);
    // The preview fills only the workspace part, 1000 - 280 = 720 wide, and does not run on over
    // the second screen.
    EXPECT_EQ(preview.right - preview.left, 1000 - 280);
}

TEST_F(MainDialog, WithoutAWorkspaceTheResourceBoundsStay)
{
    // Must be set before Open. The 1200 x 800 rectangle is still filled in by the query, so the
    // resource size below shows that its answer of 0 decides.
    gHaveWorkspace = false;
    Open(2);
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(dialog->GetDialog(), &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 596);
    EXPECT_EQ(bounds.bottom - bounds.top, 615);
}

TEST(MainDialogView, FirstZoomShowsOneAndAHalfTilesAndCentresTheTile)
{
    struct Case
    {
        int32_t width, height, tileWidth, tileHeight;
        double zoom;
    };
    // The zoom is the smaller of width / (1.5 x tile width) and height / (1.5 x tile height). For
    // the second case that is min(300 / 600, 600 / 300) = 0.5.
    const Case cases[] = {
        {600, 300, 400, 200, 1.0},       // exactly 1.5 tiles: at most 1
        {300, 600, 400, 200, 0.5},       // the narrower side decides
        {1000, 1000, 3000, 9000, 0.074}, // 1000 / 13500 = 0.07407.., cut to four decimals
        {900, 900, 100, 100, 1.0},       // never above 1
        {500, 500, 0, 0, 1.0},           // no tile: 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tileWidth);
        EXPECT_NEAR(Dialog::InitialZoom(c.width, c.height, c.tileWidth, c.tileHeight), c.zoom, 1e-4);
    }
    // The tolerance in the loop would also accept the uncut 0.07407; the exact comparison proves
    // that the digits are cut off.
    EXPECT_DOUBLE_EQ(Dialog::InitialZoom(1000, 1000, 3000, 9000), 0.074);

    VRapport repeat{};
    repeat.tileRight = 400;
    repeat.tileBottom = 200;
    int32_t h = 0, v = 0;
    Dialog::InitialScroll(repeat, 0.5, 300, 600, h, v);
    // The scroll is the tile's centre at the given zoom less half the view: 100 - 150 = -50 across
    // and 50 - 300 = -250 down. It goes negative when the view is larger than the zoomed tile.
    EXPECT_EQ(h, 200 * 0.5 - 150);
    EXPECT_EQ(v, 100 * 0.5 - 300);
    // A shifted origin moves the centre with it: 40 + 400 / 2 = 240 and 10 + 200 / 2 = 110.
    repeat.originH = 40;
    repeat.originV = 10;
    Dialog::InitialScroll(repeat, 1.0, 100, 100, h, v);
    EXPECT_EQ(h, 240 - 50);
    EXPECT_EQ(v, 110 - 50);
}

TEST(MainDialogView, PreviewStateFollowsTheColorationsMode)
{
    const struct
    {
        int32_t colorMode, mode;
        // A bit set: 7 is the lowest three bits, 15 the lowest four. The last case, mode -1,
        // selects none.
        uint64_t mask;
    } cases[] = {{0, 3, 7}, {2, 4, 15}, {3, 9, 7}, {4, -1, 0}};
    for (const auto& c : cases) {
        const ChannelSelection s = Dialog::PreviewViewState(c.colorMode);
        EXPECT_EQ(s.mode, c.mode) << c.colorMode;
        EXPECT_EQ(s.mask[kChannelListComposite], c.mask) << c.colorMode;
        // The transparency entry is the same in each case, even where the mode is -1.
        EXPECT_EQ(s.mask[kChannelListTransparency], InheritMask) << c.colorMode;
    }
}

// The package ships the light pictures only: a dark picture it lacks falls back to the
// light one, one it has is taken.
TEST_F(MainDialog, AMissingDarkPictureFallsBackToTheLightOne)
{
    // The first number is the picture wanted, the second the one to fall back to.
    EXPECT_EQ(AvailablePicture(TestPlugin(), 17150, 16150), 16150);
    EXPECT_EQ(AvailablePicture(TestPlugin(), 19000, 18000), 18000);
    // With 0 as the fallback, getting 18060 back means the picture itself was found. The next line
    // repeats the numbers without a plug-in and gets the fallback.
    EXPECT_EQ(AvailablePicture(TestPlugin(), 18060, 0), 18060) << "the test package has 18060";
    EXPECT_EQ(AvailablePicture(nullptr, 18060, 0), 0) << "no plug-in, no package";
}

TEST_F(MainDialog, ControlWithADigitSelectsThatRow)
{
    Open(5);
    // Digits count rows from 1, so 3 selects row 2.
    ASSERT_TRUE(Command('3', kControl));
    EXPECT_EQ(dialog->ChannelList()->SelectedRow(), 2);
    ASSERT_EQ(listener.Count(List::kChannelSelected), 1);
    // The selection message carries the item of the trapping set, not that of the coloration.
    EXPECT_EQ(listener.params.back(), set.GetItem(2));

    // A row past the list keeps the selection and still tells it.
    ASSERT_TRUE(Command('9', kControl));
    EXPECT_EQ(dialog->ChannelList()->SelectedRow(), 2);
    ASSERT_EQ(listener.Count(List::kChannelSelected), 2);
    EXPECT_EQ(listener.params.back(), set.GetItem(2));

    // The keypad codes count as digits; without Control a digit is no command.
    ASSERT_TRUE(Command(225, kControl));
    EXPECT_EQ(dialog->ChannelList()->SelectedRow(), 0);
    EXPECT_FALSE(Command('2', 0));
    EXPECT_EQ(dialog->ChannelList()->SelectedRow(), 0);
}

TEST_F(MainDialog, APastRowWithNothingSelectedTellsNoItem)
{
    Open(5);
    ASSERT_TRUE(Command('9', kControl));
    // With no selection to keep, the row stays -1 and the message carries null, so listeners have
    // to expect a null item.
    EXPECT_EQ(dialog->ChannelList()->SelectedRow(), -1);
    ASSERT_EQ(listener.Count(List::kChannelSelected), 1);
    EXPECT_EQ(listener.params.back(), nullptr);
}

TEST_F(MainDialog, ACheckShowsOrHidesTheChannelAndTellsTheColorationStage)
{
    Open(3);
    NString visible;
    // The call both stores the flag in the coloration item and sends the message; the message
    // carries the coloration's item, unlike a selection.
    dialog->ChannelList()->BroadcastUnchecked(1);
    ASSERT_TRUE(coloration.GetItemAt(1)->GetString("Visible", visible));
    EXPECT_EQ(visible.GetUtf8(), "N");
    ASSERT_EQ(listener.Count(List::kItemChanged), 1);
    EXPECT_EQ(listener.params.back(), coloration.GetItemAt(1));
    dialog->ChannelList()->BroadcastChecked(1);
    coloration.GetItemAt(1)->GetString("Visible", visible);
    EXPECT_EQ(visible.GetUtf8(), "Y");
    EXPECT_EQ(listener.Count(List::kItemChanged), 2);
    // No row: no item, still told.
    dialog->ChannelList()->BroadcastUnchecked(-1);
    EXPECT_EQ(listener.params.back(), nullptr);
}

TEST_F(MainDialog, EnterAndEscapeCloseNothing)
{
    Open(2);
    wxDialog* window = dialog->GetDialog();
    // An id of 0 names no item. In wxWidgets an escape id of wxID_NONE stops Escape from being
    // mapped to a button, where the default would look for a cancel button.
    EXPECT_EQ(sADMDialog.GetDefaultItemID(window), 0);
    EXPECT_EQ(sADMDialog.GetCancelItemID(window), 0);
    EXPECT_EQ(window->GetEscapeId(), wxID_NONE);
    EXPECT_EQ(window->GetAffirmativeId(), wxID_NONE);
}

TEST_F(MainDialog, ToleranceReachesTheTrappingStage)
{
    Open(2);
    EXPECT_EQ(sADMItem.GetIntValue(Item(Dialog::kToleranceField)), 50) << "128 shows as 50 %";
    stage.valueBytes = 4;
    // The slider and the field send their own messages, so the stage has to listen to each of
    // them.
    dialog->Tolerance()->Slider().AddListener(&stage);
    dialog->Tolerance()->Field().AddListener(&stage);
    sADMItem.SetIntValue(Item(Dialog::kToleranceField), 40);
    // Setting the value is followed by the notification that stands for a user's edit.
    sADMItem.SendNotify(Item(Dialog::kToleranceField), kADMUserChangedNotifier);
    EXPECT_EQ(sADMItem.GetIntValue(Item(Dialog::kToleranceSlider)), 40);
    // The slider follows the field without sending a message of its own: the stage hears both, yet
    // counts one. The value is the percentage, 40, not the 0 to 255 scale of the set.
    ASSERT_EQ(stage.Count(kTrappingToleranceSet), 1);
    EXPECT_EQ(stage.heard.back().second, 40);
}

// A modal run ends with the item that closed it; the parameters dialog opened from
// Trapping... edits the set in place and tells the stage through the main dialog.
TEST_F(MainDialog, ModalRunEndsWithItsClosingItem)
{
    // Open is not used here, since Modal creates the window itself.
    MakeChannels(2);
    for (const int32_t item : {Dialog::kOK, Dialog::kCancel, Dialog::kMake}) {
        SCOPED_TRACE(item);
        dialog = std::make_unique<Dialog>(TestPlugin(), Sources());
        // The action has to be queued beforehand because Modal returns only once the dialog is
        // closed.
        WhenModal([item](wxDialog* window) { Click(window, item); });
        EXPECT_EQ(dialog->Modal(TestPlugin(), nullptr, Dialog::kDialogID, 0, 8, nullptr), item);
        dialog.reset();
    }

    dialog = std::make_unique<Dialog>(TestPlugin(), Sources());
    dialog->AddListener(&stage);
    // The pointer is taken before the run and read after it, which shows that the edit changed
    // this very element rather than a replacement. Its channel is 1, the cell Edit(0, 1) reaches.
    CTrappingItemElement* element = set.GetItem(0)->GetElement(0);
    WhenModal([this](wxDialog* window) {
        // Queued before the click on the button, because that click runs the parameters dialog and
        // comes back only when it has closed.
        WhenModal([](wxDialog* params) {
            auto* object = DialogObject<TrappingParamsDialog>(params);
            ASSERT_NE(object, nullptr);
            const TrappingParamsDialog::Cell* cell = object->Edit(0, 1);
            ASSERT_NE(cell, nullptr);
            sADMItem.SetFloatValue(cell->size->GetItem(), 7);
            sADMItem.SendNotify(cell->size->GetItem(), kADMUserChangedNotifier);
            Click(params, TrappingParamsDialog::kOK);
        });
        Click(window, Dialog::kParams);
        EXPECT_EQ(ModalDialog(), window) << "the main dialog stays open after the parameters";
        Click(window, Dialog::kOK);
    });
    EXPECT_EQ(dialog->Modal(TestPlugin(), nullptr, Dialog::kDialogID, 0, 8, nullptr), Dialog::kOK);
    // The size was 2 when the channels were made; pressing OK in both dialogs leaves the edited 7.
    EXPECT_EQ(element->GetSize(), 7);
    // The element's change reached the stage at once as its item's (Show is on).
    EXPECT_GE(stage.Count(16154), 1);
}

} // namespace

namespace {

// A row's colour chip edited through the shared picker (the host's, scripted): the list's
// request (17314) reaches the colour editor, whose answer (17318) the list stores into
// that channel alone; a cancelled pick changes nothing.
TEST_F(MainDialog, AChipsColourIsPickedIntoItsChannel)
{
    PrefsScope prefs("SaltrixChipColour");
    ASSERT_TRUE(PrefSetLong(kColorPickerTypeKey, 1));
    // The suite pointer is global, so it is kept here and put back at the end for the tests that
    // follow.
    const PSColorSpaceSuite1* saved = sPSColorSpace;
    sPSColorSpace = &kRecordingColorSpace;
    Open(3);
    // Asks for four bytes of the channel's first gradient colour but compares only the three
    // colour values.
    const auto rgb = [&](int32_t channel) {
        uint8_t bytes[4] = {};
        coloration.GetItemAt(channel)->GetGradient().GetColorAt(0).GetBytes(4, bytes);
        return std::vector<int>(bytes, bytes + 3);
    };
    const std::vector<int> before = rgb(1), other = rgb(0), picked = {200, 40, 10};
    Recorder answers;
    dialog->ColorEditor()->AddListener(&answers);
    struct Case
    {
        const char* what;
        SPErr pick;
        bool changed;
    };
    // The cancelled pick comes first: the colours are read once, before the loop, and the second
    // case overwrites channel 1.
    for (const Case& c : {Case{"cancelled", -128, false}, Case{"picked", 0, true}}) {
        SCOPED_TRACE(c.what);
        gScript = Script{};
        gScript.pickResult = c.pick;
        gScript.pickedSpace = 0; // RGB
        gScript.picked = {200, 40, 10, 0};
        // Both recorders are emptied so that the counts belong to the current case alone.
        listener.heard.clear();
        answers.heard.clear();
        // The row layout's first element is the chip, as a double-click on it names it.
        ViewCellRecord chip;
        // The record is filled for row 1, the channel whose colour is compared below.
        dialog->ChannelList()->FillCellRecord(0, 1, 0, chip);
        ASSERT_EQ(chip.element.kind, kLayoutKindFilterColor);
        dialog->ChannelList()->BroadcastItemEdit(chip);
        // A cancelled pick sends no change at all, rather than one with the old colour.
        EXPECT_EQ(answers.Count(List::kItemChanged), c.changed ? 1 : 0);
        EXPECT_EQ(rgb(1), c.changed ? picked : before);
        EXPECT_EQ(rgb(0), other) << "the other rows keep their colours";
    }
    sPSColorSpace = saved;
}

} // namespace
