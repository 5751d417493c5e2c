// The trapping parameters dialog on the module's dialog resource: the matrix built from
// the template items for sets of several channels up to 56, drawn a row at a time with
// the cell controls laid over the cell a press picks, the units popup reaching every
// size, fills shown in every cell, Show deciding what reaches the main dialog's
// broadcaster, Cancel putting the set back, and the position kept.

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/TrappingCellPanes.h"
#include "plugins/saltrix/TrappingParamsDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;
namespace msg = trapping_messages;

namespace {

using Dialog = TrappingParamsDialog;

// Drives the trapping parameters dialog over a set built in memory. Open fills the set and creates
// the dialog on it; a test then acts through notifiers, presses and keys, and reads the result
// from the set's elements, the texts of the drawn rows and the one group of cell controls. The
// stage recorder listens on the broadcaster handed to the dialog, so it hears what the dialog
// tells the main dialog's side. A test that opens twice resets the dialog first and empties the
// set after, because the dialog works on that same set.
class ParamsDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("saltrix-module", SALTRIX_XRC));
        // Listening starts before a dialog exists, so a broadcast made while one opens is recorded
        // too.
        mainBroadcaster.AddListener(&stage);
        stage.valueBytes = 1; // the show flag is a byte; sets and items are kept as params
    }
    void TearDown() override
    {
        // The fixture's members outlive TearDown, so the set and the broadcaster that the dialog
        // was given still exist when it goes.
        dialog.reset();
        DialogTest::TearDown();
    }
    // A set of n channels "C0".. with every element 5 px, hardness 80, round, maximum.
    void MakeSet(int32_t n)
    {
        // Items are added to what the set already holds, so a second call in one test needs
        // DeleteAllItems before it.
        for (int32_t t = 0; t < n; ++t) {
            CTrappingItem* item = set.AddItem(nullptr);
            ASSERT_NE(item, nullptr);
            item->SetName(("C" + std::to_string(t)).c_str());
            item->SetChannel(int16_t(t));
            for (int32_t s = 0; s < n; ++s) {
                // An item has no element for its own channel, so element indices and matrix
                // columns differ past the diagonal. With n = 3, item 0 holds channels 1 and 2 as
                // elements 0 and 1, item 1 holds 0 and 2, and item 2 holds 0 and 1.
                if (s == t)
                    continue;
                CTrappingItemElement* element = item->AddElement(nullptr);
                ASSERT_NE(element, nullptr);
                element->SetChannel(int16_t(s));
                element->SetName(("C" + std::to_string(s)).c_str());
                element->SetSize(5);
                element->SetHardness(80);
                element->SetShape(1);
                element->SetMethod(0);
            }
        }
    }
    void Open(int32_t channels)
    {
        MakeSet(channels);
        dialog =
            std::make_unique<Dialog>(TestPlugin(), &set, nullptr, 0, 254.0, &mainListener, &mainBroadcaster);
        // A failed ASSERT in a helper leaves only the helper; the calling test runs on.
        ASSERT_NE(dialog->Create(TestPlugin(), nullptr, Dialog::kDialogID, 0, 8, nullptr), nullptr);
    }
    wxControl* Item(int32_t id) { return sADMDialog.GetItem(dialog->GetDialog(), id); }
    static _t_ADMRect Bounds(wxControl* item)
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        return r;
    }
    // Sends the user-change notifier straight to the item, so no pointer position or visible
    // window is needed.
    void Click(int32_t id) { sADMItem.SendNotify(Item(id), kADMUserChangedNotifier); }
    void Type(const ChannelSizeETextPane& field, float value)
    {
        // The value goes in before the notifier, so that the handler finds it there when it is
        // told of the change.
        sADMItem.SetFloatValue(field.GetItem(), value);
        sADMItem.SendNotify(field.GetItem(), kADMUserChangedNotifier);
    }
    CTrappingItemElement* ElementAt(int32_t row, int32_t column) { return dialog->ElementAt(row, column); }
    // The cell controls laid over a cell.
    const Dialog::Cell& Edit(int32_t row, int32_t column)
    {
        const Dialog::Cell* cell = dialog->Edit(row, column);
        EXPECT_NE(cell, nullptr) << row << ", " << column;
        // A reference has to be returned even when the cell cannot be edited, so after the
        // recorded failure the controls come back where they stand. They are shared: the next Edit
        // or Press moves the same ones to another cell.
        return cell ? *cell : dialog->Editor();
    }
    // A press at a cell-local point of a drawn row, as the mouse gives it.
    void Press(int32_t row, int32_t column, int32_t h, int32_t v)
    {
        TrappingMatrixRowPane* pane = dialog->Row(row);
        ASSERT_NE(pane, nullptr);
        // The row is one pane, so the cell-local h is shifted by 77 for each column before it:
        // column 2 with h = 72 is tracked at 2 * 77 + 72 = 226.
        TrackAt(*pane, kADMButtonDownAction, column * 77 + h, v);
    }

    // The order of these members matters: the set takes the controller's address, and destruction
    // runs backwards, so the dialog would go before everything it was given.
    CNewDataController controller;
    CTrapping set{&controller, nullptr};
    CBroadcaster mainBroadcaster{GetGlobalDataController()};
    Recorder stage;
    Recorder mainListener;
    std::unique_ptr<Dialog> dialog;
};

// The resource's own layout, read from a plain dialog of it.
struct Layout
{
    _t_ADMRect dialog, ok, cancel, show, units;
};

// Opens the same resource in a bare TestDialog, which adds no matrix, and measures it as the
// baseline for the growth checks. If the dialog cannot be created, all the rectangles come back
// zero.
Layout ResourceLayout()
{
    TestDialog plain;
    Layout layout{};
    if (!plain.Create(TestPlugin(), nullptr, Dialog::kDialogID, 0, 0, nullptr))
        return layout;
    sADMDialog.GetBoundsRect(plain.GetDialog(), &layout.dialog);
    sADMItem.GetBoundsRect(plain.Item(Dialog::kOK), &layout.ok);
    sADMItem.GetBoundsRect(plain.Item(Dialog::kCancel), &layout.cancel);
    sADMItem.GetBoundsRect(plain.Item(Dialog::kShow), &layout.show);
    sADMItem.GetBoundsRect(plain.Item(Dialog::kUnits), &layout.units);
    return layout;
}

TEST_F(ParamsDialog, MatrixGrowsByACellStepPerChannelAndFillsTheOffDiagonalCells)
{
    const Layout before = ResourceLayout();
    struct Case
    {
        int32_t channels;
        bool labelShown;
    };
    for (const Case& c : {Case{2, false}, Case{4, true}}) {
        SCOPED_TRACE(c.channels);
        // The dialog goes before the items it shows are deleted.
        dialog.reset();
        set.DeleteAllItems();
        Open(c.channels);
        // The resource has room for one cell already, so only the other channels add to it: 4
        // channels add 3 * 77 = 231 in width and 3 * 45 = 135 in height.
        const int32_t addW = (c.channels - 1) * 77, addH = (c.channels - 1) * 45;
        _t_ADMRect now{};
        sADMDialog.GetBoundsRect(dialog->GetDialog(), &now);
        EXPECT_EQ(now.right - now.left, before.dialog.right - before.dialog.left + addW);
        EXPECT_EQ(now.bottom - now.top, before.dialog.bottom - before.dialog.top + addH);
        EXPECT_EQ(Bounds(Item(Dialog::kOK)).left, before.ok.left + addW);
        EXPECT_EQ(Bounds(Item(Dialog::kCancel)).top, before.cancel.top + addH);
        EXPECT_EQ(Bounds(Item(Dialog::kShow)).top, before.show.top + addH);
        EXPECT_EQ(Bounds(Item(Dialog::kShow)).left, before.show.left);
        const int32_t unitsWidth = before.units.right - before.units.left;
        // Without its label the popup moves left by its own width plus 2; with the label shown it
        // keeps the place it has in the resource.
        EXPECT_EQ(Bounds(Item(Dialog::kUnits)).left, before.units.left - (c.labelShown ? 0 : unitsWidth + 2));
        EXPECT_EQ(Item(Dialog::kUnitsLabel)->IsShown(), c.labelShown);
        // Counts on the template ids running without a gap from kColumnColor to kCellFrame; any id
        // put between them is expected to be hidden as well.
        for (int32_t id = Dialog::kColumnColor; id <= Dialog::kCellFrame; ++id)
            EXPECT_FALSE(Item(id)->IsShown()) << "template " << id << " stays hidden";

        const _t_ADMRect origin = Bounds(dialog->Row(0)->GetItem());
        for (int32_t t = 0; t < c.channels; ++t) {
            SCOPED_TRACE(t);
            // Each row a row step below the one before, as wide as its cells.
            const _t_ADMRect row = Bounds(dialog->Row(t)->GetItem());
            EXPECT_EQ(row.top - origin.top, t * 45);
            EXPECT_EQ(row.left, origin.left);
            // Cells are 78 wide but only 77 apart, so neighbours share a pixel column and the last
            // one adds the odd pixel: 4 channels make 3 * 77 + 78 = 309. Heights work the same
            // way, with 46 against a step of 45.
            EXPECT_EQ(row.right - row.left, (c.channels - 1) * 77 + 78);
            EXPECT_EQ(row.bottom - row.top, 46);
            for (int32_t s = 0; s < c.channels; ++s) {
                // The states are the numbers that GetPanelColor takes in the drawing test: 18 for
                // the diagonal, 1 for a cell with an element.
                EXPECT_EQ(dialog->CellState(t, s), s == t ? 18 : 1);
                ASSERT_EQ(ElementAt(t, s) != nullptr, s != t) << "column " << s;
                if (s != t) {
                    // ElementAt takes matrix columns, not element indices: column 1 of row 0 is
                    // that item's element 0. Comparing the channel catches a slip of one past the
                    // diagonal.
                    EXPECT_EQ(ElementAt(t, s)->GetChannel(), s) << "column " << s;
                    EXPECT_EQ(dialog->Row(t)->SizeText(s), "5");
                    EXPECT_EQ(dialog->Row(t)->HardnessText(s), "80%");
                }
            }
            // One past the last column is no cell and has state 0; one past the last row gives
            // null below.
            EXPECT_EQ(dialog->CellState(t, c.channels), 0);
            // Without a coloration the headers stay black.
            const _t_ADMRGBColor black{0, 0, 0};
            EXPECT_EQ(dialog->ColumnHeader(t)->Color().red, black.red);
        }
        EXPECT_EQ(dialog->Row(c.channels), nullptr);
        EXPECT_EQ(ElementAt(c.channels, 0), nullptr);
        // The cell controls open over the first cell with an element.
        EXPECT_EQ(dialog->EditedRow(), 0);
        // Cell 0, 0 lies on the diagonal, so the first cell with an element is column 1, one step
        // of 77 to the right of the row's start.
        EXPECT_EQ(dialog->EditedColumn(), 1);
        const _t_ADMRect editor = Bounds(dialog->Editor().frame->GetItem());
        EXPECT_EQ(editor.left - origin.left, 77);
        EXPECT_EQ(editor.top, origin.top);
        EXPECT_EQ(dialog->Editor().size->GetElement(), ElementAt(0, 1));
        EXPECT_EQ(sADMDialog.GetDefaultItemID(dialog->GetDialog()), Dialog::kOK) << "Enter is OK";
        EXPECT_EQ(sADMDialog.GetCancelItemID(dialog->GetDialog()), Dialog::kCancel) << "Escape is Cancel";
        EXPECT_TRUE(stage.heard.empty()) << "opening tells the stage nothing";
    }
}

TEST_F(ParamsDialog, FiftySixChannelsMakeEveryCell)
{
    Open(Dialog::kMaxChannels);
    ASSERT_EQ(dialog->ChannelCount(), 56);
    // The two cells beside the last diagonal one: column 54 comes before the diagonal in row 55,
    // column 55 after it in row 54, so the index shift is tried on both sides at the far end.
    EXPECT_EQ(ElementAt(55, 54)->GetChannel(), 54);
    EXPECT_EQ(ElementAt(54, 55)->GetChannel(), 55);
    EXPECT_EQ(dialog->CellState(55, 55), 18);
    EXPECT_EQ(dialog->Row(55)->SizeText(0), "5");
    const Dialog::Cell& last = Edit(55, 54);
    EXPECT_EQ(last.size->GetElement(), ElementAt(55, 54));
    // The farthest row lies 55 * 45 = 2475 below the first, and the controls must follow it there.
    EXPECT_EQ(Bounds(last.frame->GetItem()).top - Bounds(dialog->Row(0)->GetItem()).top, 55 * 45);
}

TEST_F(ParamsDialog, APressInACellLaysTheControlsOverIt)
{
    Open(3);
    dialog->GetDialog()->Show();
    // Runs the pending window events, so that the dialog is up before the field is activated and
    // the field is active before a value is put in it.
    wxTheApp->Yield(true);
    // A size typed and not yet entered stays with the cell it was typed in.
    const Dialog::Cell& editor = dialog->Editor();
    sADMItem.Activate(editor.size->GetItem(), 1);
    wxTheApp->Yield(true);
    // No notifier follows here, unlike in Type, so it is the press that has to carry the 12 into
    // the element.
    sADMItem.SetFloatValue(editor.size->GetItem(), 12);
    // The point 72, 40 is bare panel near the cell's lower right corner; the drawing test finds
    // the panel's own color there.
    Press(2, 0, 72, 40);
    EXPECT_EQ(dialog->EditedRow(), 2);
    EXPECT_EQ(dialog->EditedColumn(), 0);
    EXPECT_EQ(ElementAt(0, 1)->GetSize(), 12);
    EXPECT_EQ(dialog->Row(0)->SizeText(1), "12");
    EXPECT_EQ(ElementAt(2, 0)->GetSize(), 5);
    EXPECT_EQ(editor.size->GetElement(), ElementAt(2, 0));
    // The shared field must show the new cell's 5 and not the 12 it held a moment ago.
    EXPECT_NEAR(sADMItem.GetFloatValue(editor.size->GetItem()), 5.0, 0.01);
    EXPECT_EQ(Bounds(editor.frame->GetItem()).top - Bounds(dialog->Row(0)->GetItem()).top, 2 * 45);
    // The diagonal and the row's end have nothing to edit.
    Press(1, 1, 72, 40);
    Press(2, 2, 72, 40);
    // A row of 3 channels is 2 * 77 + 78 = 232 wide, and this press lands at 3 * 77 + 10 = 241,
    // beyond its end.
    Press(2, 3, 10, 10);
    EXPECT_EQ(dialog->EditedRow(), 2);
    EXPECT_EQ(dialog->EditedColumn(), 0);
    // The controls' own changes are the element's.
    editor.method->ChooseEntry(2);
    EXPECT_EQ(ElementAt(2, 0)->GetMethod(), 2);
    // One message for the 12 that the press committed and one for the method; laying the controls
    // over a cell sends none itself.
    EXPECT_EQ(stage.Count(msg::kItemChanged), 2);
}

// Tab in the size field goes from cell to cell as a size field per cell would: row by
// row past the diagonal, round the matrix, Shift backwards, and what was typed stays
// with its cell.
TEST_F(ParamsDialog, TabLaysTheControlsOverTheNextCell)
{
    Open(3);
    dialog->GetDialog()->Show();
    wxTheApp->Yield(true);
    wxControl* size = dialog->Editor().size->GetItem();
    sADMItem.Activate(size, 1);
    wxTheApp->Yield(true);
    // Set without a notifier, so the first Tab has to commit the 8 to cell 0, 1 before the
    // controls move on.
    sADMItem.SetFloatValue(size, 8);
    // Hands a Tab key press to the dialog's Track and returns the row and column the controls
    // stand over afterwards.
    const auto tab = [&](bool shift) {
        jovADMTracker key;
        key.action = kADMKeyDownAction;
        key.virtualKey = key.character = 9;
        key.modifiers = shift ? kADMShiftKeyModifier : 0;
        dialog->Track(&key);
        return std::make_pair(dialog->EditedRow(), dialog->EditedColumn());
    };
    // The first through the dialog's own key handling.
    SendKey(size, WXK_TAB);
    EXPECT_EQ(std::make_pair(dialog->EditedRow(), dialog->EditedColumn()), std::make_pair(0, 2));
    EXPECT_EQ(ElementAt(0, 1)->GetSize(), 8) << "typed in the cell before";
    EXPECT_EQ(tab(false), std::make_pair(1, 0));
    EXPECT_EQ(tab(false), std::make_pair(1, 2)) << "past the diagonal";
    EXPECT_EQ(tab(false), std::make_pair(2, 0));
    EXPECT_EQ(tab(false), std::make_pair(2, 1));
    // From 2, 1, the last cell with an element, Tab wraps to 0, 1, since 0, 0 is on the diagonal.
    // Shift then undoes exactly this step.
    EXPECT_EQ(tab(false), std::make_pair(0, 1)) << "round the matrix";
    EXPECT_EQ(tab(true), std::make_pair(2, 1));
    EXPECT_EQ(tab(true), std::make_pair(2, 0));
    EXPECT_EQ(dialog->Editor().size->GetElement(), ElementAt(2, 0));
}

TEST_F(ParamsDialog, RowsDrawEachCellAsItsControlsShowIt)
{
    MakeSet(3);
    // Done before the dialog is created, so that the row is built with the zero size; Open would
    // leave no room for this between its two steps.
    set.GetItem(1)->GetElement(0)->SetSize(0); // row 1, column 0
    dialog = std::make_unique<Dialog>(TestPlugin(), &set, nullptr, 0, 254.0, &mainListener, &mainBroadcaster);
    ASSERT_NE(dialog->Create(TestPlugin(), nullptr, Dialog::kDialogID, 0, 8, nullptr), nullptr);
    EXPECT_EQ(dialog->Row(1)->SizeText(0), "0");
    EXPECT_EQ(dialog->Row(1)->HardnessText(0), "") << "no hardness without a size";
    // Color components have 16 bits; their high bytes are averaged to a gray of 0 to 255, the
    // scale of the expected values below.
    const auto gray = [](const _t_ADMRGBColor* c) {
        return ((c->red >> 8) + (c->green >> 8) + (c->blue >> 8)) / 3;
    };
    const int diagonal = gray(GetPanelColor(18)), cell = gray(GetPanelColor(1));
    // The cases allow a difference of 2, so without a clear gap a cell drawn in the wrong state
    // could still pass.
    ASSERT_GT(std::abs(diagonal - cell), 8) << "the two states differ on this panel";

    WindowShot shot(dialog->GetDialog());
    ASSERT_TRUE(shot.Valid());
    const auto at = [&](int32_t row, int32_t column, int32_t h, int32_t v) {
        // Cell-local points become dialog coordinates here, so that one pair h, v names the same
        // spot in whichever cell is sampled.
        const _t_ADMRect r = dialog->CellBounds(row, column);
        return shot.Gray(r.left + h, r.top + v);
    };
    struct Case
    {
        const char* what;
        int32_t row, column, h, v;
        int expected;
    };
    // The point 26, 29 is sampled in two cells: it is black where the slider is drawn and has the
    // panel's color where the size is 0, which shows that the slider is left out and not merely
    // moved.
    const Case cases[] = {
        {"the diagonal's panel", 1, 1, 72, 40, diagonal},
        {"a cell's panel", 2, 0, 72, 40, cell},
        {"the size box", 2, 0, 40, 12, 255},
        {"the hardness slider at 80 %", 2, 0, 26, 29, 0},
        {"the size box without a size", 1, 0, 40, 12, 255},
        {"no slider without a size", 1, 0, 26, 29, cell},
        // The cell the live controls stand over (the first with an element) looks as the
        // drawn ones do.
        {"the live size box", 0, 1, 40, 12, 255},
        {"the frame", 2, 1, 0, 20, gray(GetPanelColor(11))},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(at(c.row, c.column, c.h, c.v), c.expected, 2) << c.what;
    // The size's digits: darker pixels in the box's left part.
    int darkest = 255;
    // A whole area is searched because the exact pixels of a digit depend on the font, and the
    // limit of 128 leaves room for smoothed edges.
    for (int32_t h = 6; h < 20; ++h)
        for (int32_t v = 6; v < 18; ++v)
            darkest = std::min(darkest, at(2, 0, h, v));
    EXPECT_LT(darkest, 128) << "the size is written in the box";
}

TEST_F(ParamsDialog, UnitsPopupReachesEverySizeField)
{
    Open(3);
    // 5 px at 254 ppi.
    const std::pair<int32_t, double> cases[] = {{3, 0.5}, {4, 0.05}, {0, 5.0}};
    // 5 px at 254 to the inch are 5 / 254 * 25.4 = 0.5 mm or 0.05 cm, the values expected for
    // entries 3 and 4; entry 0 shows the 5 px themselves.
    for (const auto& [units, shown] : cases) {
        SCOPED_TRACE(units);
        // The entry is selected first and the notifier sent after it, so that the dialog finds the
        // new unit when it is told.
        jovADMEntrySuite().Select(jovADMListSuite().IndexEntry(sADMItem.GetList(Item(Dialog::kUnits)), units),
                                  1);
        Click(Dialog::kUnits);
        for (int32_t t = 0; t < 3; ++t) {
            EXPECT_EQ(dialog->Row(t)->Units(), units);
            for (int32_t s = 0; s < 3; ++s) {
                if (s == t)
                    continue;
                // Only the number at the start of the text is read, and the tolerance allows for
                // rounding in the display.
                EXPECT_NEAR(std::stod(dialog->Row(t)->SizeText(s)), shown, 0.01) << t << ", " << s;
            }
        }
        EXPECT_EQ(dialog->Editor().size->Units(), units);
        EXPECT_NEAR(sADMItem.GetFloatValue(dialog->Editor().size->GetItem()), shown, 0.01);
        // Laid over another cell, the controls show it in the same unit.
        EXPECT_NEAR(sADMItem.GetFloatValue(Edit(2, 0).size->GetItem()), shown, 0.01);
        // Puts the controls back over the first cell, so that each unit starts from the same
        // state.
        Edit(0, 1);
    }
    EXPECT_TRUE(stage.heard.empty()) << "a unit is the dialog's own business";
}

TEST_F(ParamsDialog, ColumnFillShowsInEveryCellOfTheColumn)
{
    Open(3);
    // Shows the 5 of this cell once before the fill changes it, so that a value kept from this
    // visit would be noticed when the controls return below.
    Edit(2, 1);
    Type(*Edit(0, 1).size, 9);
    dialog->Editor().fill->ChooseEntry(1);
    for (int32_t t = 0; t < 3; ++t) {
        // Row 1 meets column 1 on the diagonal, where there is no element to fill.
        if (t == 1)
            continue;
        SCOPED_TRACE(t);
        EXPECT_EQ(ElementAt(t, 1)->GetSize(), 9);
        EXPECT_EQ(dialog->Row(t)->SizeText(1), "9");
    }
    EXPECT_NEAR(sADMItem.GetFloatValue(Edit(2, 1).size->GetItem()), 9.0, 0.01);
    EXPECT_EQ(ElementAt(1, 2)->GetSize(), 5) << "other columns keep their sizes";
    // A fill is told as a change of the set, not of one item. The number of messages is left open;
    // at least one has to arrive.
    EXPECT_GE(stage.Count(msg::kSetChanged), 1) << "with Show on the fill reaches the stage";
}

TEST_F(ParamsDialog, ShowDecidesWhatReachesTheMainBroadcaster)
{
    Open(2);
    Type(*Edit(0, 1).size, 7);
    ASSERT_EQ(stage.Count(msg::kItemChanged), 1) << "an element change is told as its item's";
    // The parameter is the item of the row edited, here item 0 for cell 0, 1.
    EXPECT_EQ(stage.params.back(), set.GetItem(0));

    Click(Dialog::kShow);
    EXPECT_FALSE(dialog->ShowFlag());
    ASSERT_FALSE(stage.heard.empty());
    // The switch itself is told at once, even when it goes off; only the later value changes are
    // held back.
    EXPECT_EQ(stage.heard.back(), std::make_pair(msg::kShowTraps, 0));
    // Both records are emptied together, so that the last parameter read below belongs to a
    // message sent after this point.
    stage.heard.clear();
    stage.params.clear();
    Type(*Edit(1, 0).size, 3);
    EXPECT_TRUE(stage.heard.empty()) << "with Show off changes wait for OK";
    // The set is edited at once whether Show is on or off; only the message waits for OK.
    EXPECT_EQ(set.GetItem(1)->GetElement(0)->GetSize(), 3);
    Click(Dialog::kOK);
    // The held-back changes arrive as a single message for the whole set, with the set as its
    // parameter.
    ASSERT_EQ(stage.Count(msg::kSetChanged), 1);
    EXPECT_EQ(stage.params.back(), &set);
    EXPECT_TRUE(mainListener.heard.empty()) << "the main dialog does not hear its own broadcasts";
}

TEST_F(ParamsDialog, CancelPutsEveryValueBack)
{
    // Run both ways because the stage has seen the edits only with Show on, and only then does it
    // need a message to go back.
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show);
        dialog.reset();
        set.DeleteAllItems();
        stage.heard.clear();
        Open(3);
        if (!show)
            Click(Dialog::kShow);
        Type(*Edit(0, 2).size, 11);
        // Entry 0 fills along the row: the 11 typed in column 2 also reaches column 1, which is
        // element 0 of item 0 and is checked below. Entry 1 fills the column instead.
        dialog->Editor().fill->ChooseEntry(0);
        Edit(2, 1).shape->ChooseEntry(1);
        ASSERT_EQ(set.GetItem(0)->GetElement(0)->GetSize(), 11);
        // Shape entries count from 0 but are stored from 1, so entry 1 reads back as 2. These two
        // checks make sure there is something for Cancel to undo.
        ASSERT_EQ(set.GetItem(2)->GetElement(1)->GetShape(), 2);
        // Drops the messages of the edits, so that the count below holds only what Cancel sends.
        stage.heard.clear();
        Click(Dialog::kCancel);
        for (int32_t t = 0; t < 3; ++t)
            for (int32_t e = 0; e < 2; ++e) {
                // Fetched anew from the set, because an element pointer taken before Cancel may no
                // longer be valid.
                const CTrappingItemElement* element = set.GetItem(t)->GetElement(e);
                EXPECT_EQ(element->GetSize(), 5);
                EXPECT_EQ(element->GetHardness(), 80);
                EXPECT_EQ(element->GetShape(), 1);
            }
        EXPECT_EQ(stage.Count(msg::kSetChanged), show ? 1 : 0) << "the preview returns to the old traps";
        // The cell controls hold the restored element of their cell, not the one let go.
        EXPECT_EQ(dialog->Editor().size->GetElement(), ElementAt(2, 1));
        EXPECT_NEAR(sADMItem.GetFloatValue(dialog->Editor().size->GetItem()), 5.0, 0.01);
    }
}

TEST_F(ParamsDialog, KeepsItsPositionWhenClosed)
{
    const auto folder = ProcessFolder("saltrix-params");
    const std::string path = (folder / "Params.xprf").string();
    // A position left in the file by an earlier run could let the restore pass without this dialog
    // having saved one.
    std::filesystem::remove(path);
    // Lives from before the dialog opens until the restored bounds are checked, so that saving and
    // restoring both fall within its lifetime; it is released before its folder is removed.
    auto prefs = std::make_unique<CStPrefFileXML>(NPath(path));
    Open(2);
    sADMDialog.Move(dialog->GetDialog(), 40, 30);
    // Closing the dialog deletes its object.
    sADMDialog.Destroy(dialog.release()->GetDialog());
    // A plain dialog of the same resource is moved only by the explicit restore, so the bounds
    // read below come from what was saved.
    TestDialog again;
    ASSERT_NE(again.Create(TestPlugin(), nullptr, Dialog::kDialogID, 0, 0, nullptr), nullptr);
    EXPECT_TRUE(RestoreDialogBounds(again.GetDialog(), Dialog::kPositionKey));
    _t_ADMRect r{};
    sADMDialog.GetBoundsRect(again.GetDialog(), &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    prefs.reset();
    std::filesystem::remove_all(folder);
}

} // namespace
