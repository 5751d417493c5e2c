// The trapping parameters dialog on the module's dialog resource: the matrix built from
// the template items for sets of several channels, the units popup reaching every size
// field, fills shown in every cell, Show deciding what reaches the main dialog's
// broadcaster, Cancel putting the set back, and the position kept.

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/TrappingCellPanes.h"
#include "plugins/saltrix/TrappingParamsDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;
namespace msg = trapping_messages;

namespace {

using Dialog = TrappingParamsDialog;

class ParamsDialog : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("saltrix-module", SALTRIX_XRC));
        mainBroadcaster.AddListener(&stage);
        stage.valueBytes = 1; // the show flag is a byte; sets and items are kept as params
    }
    void TearDown() override
    {
        dialog.reset();
        DialogTest::TearDown();
    }
    // A set of n channels "C0".. with every element 5 px, hardness 80, round, maximum.
    void MakeSet(int32_t n)
    {
        for (int32_t t = 0; t < n; ++t) {
            CTrappingItem* item = set.AddItem(nullptr);
            ASSERT_NE(item, nullptr);
            item->SetName(("C" + std::to_string(t)).c_str());
            item->SetChannel(int16_t(t));
            for (int32_t s = 0; s < n; ++s) {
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
        ASSERT_NE(dialog->Create(TestPlugin(), nullptr, Dialog::kDialogID, 0, 8, nullptr), nullptr);
    }
    wxControl* Item(int32_t id) { return sADMDialog.GetItem(dialog->GetDialog(), id); }
    static _t_ADMRect Bounds(wxControl* item)
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        return r;
    }
    void Click(int32_t id) { sADMItem.SendNotify(Item(id), kADMUserChangedNotifier); }
    void Type(const ChannelSizeETextPane& field, float value)
    {
        sADMItem.SetFloatValue(field.GetItem(), value);
        sADMItem.SendNotify(field.GetItem(), kADMUserChangedNotifier);
    }
    CTrappingItemElement* ElementAt(int32_t row, int32_t column)
    {
        return dialog->CellAt(row, column)->size->GetElement();
    }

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
        dialog.reset();
        set.DeleteAllItems();
        Open(c.channels);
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
        EXPECT_EQ(Bounds(Item(Dialog::kUnits)).left, before.units.left - (c.labelShown ? 0 : unitsWidth + 2));
        EXPECT_EQ(Item(Dialog::kUnitsLabel)->IsShown(), c.labelShown);
        for (int32_t id = Dialog::kColumnColor; id <= Dialog::kCellFrame; ++id)
            EXPECT_FALSE(Item(id)->IsShown()) << "template " << id << " stays hidden";

        for (int32_t t = 0; t < c.channels; ++t) {
            for (int32_t s = 0; s < c.channels; ++s) {
                const Dialog::Cell* cell = dialog->CellAt(t, s);
                ASSERT_NE(cell, nullptr);
                ASSERT_NE(cell->frame, nullptr);
                EXPECT_EQ(cell->frame->State(), s == t ? 18 : 1);
                EXPECT_EQ(cell->size != nullptr, s != t);
                EXPECT_EQ(cell->fill != nullptr, s != t);
                if (s == t)
                    continue;
                EXPECT_EQ(cell->size->GetElement()->GetChannel(), s) << "row " << t;
                // Each cell a column step right and a row step down of the one before.
                const _t_ADMRect frame = Bounds(cell->frame->GetItem());
                const _t_ADMRect origin = Bounds(dialog->CellAt(0, 0)->frame->GetItem());
                EXPECT_EQ(frame.left - origin.left, s * 77);
                EXPECT_EQ(frame.top - origin.top, t * 45);
            }
            // Without a coloration the headers stay black.
            const _t_ADMRGBColor black{0, 0, 0};
            EXPECT_EQ(dialog->ColumnHeader(t)->Color().red, black.red);
        }
        EXPECT_EQ(dialog->CellAt(c.channels, 0), nullptr);
        EXPECT_EQ(sADMDialog.GetDefaultItemID(dialog->GetDialog()), Dialog::kOK) << "Enter is OK";
        EXPECT_EQ(sADMDialog.GetCancelItemID(dialog->GetDialog()), Dialog::kCancel) << "Escape is Cancel";
        EXPECT_TRUE(stage.heard.empty()) << "opening tells the stage nothing";
    }
}

TEST_F(ParamsDialog, UnitsPopupReachesEverySizeField)
{
    Open(3);
    // 5 px at 254 ppi.
    const std::pair<int32_t, double> cases[] = {{3, 0.5}, {4, 0.05}, {0, 5.0}};
    for (const auto& [units, shown] : cases) {
        SCOPED_TRACE(units);
        jovADMEntrySuite().Select(jovADMListSuite().IndexEntry(sADMItem.GetList(Item(Dialog::kUnits)), units),
                                  1);
        Click(Dialog::kUnits);
        for (int32_t t = 0; t < 3; ++t)
            for (int32_t s = 0; s < 3; ++s)
                if (const Dialog::Cell* cell = dialog->CellAt(t, s); cell->size) {
                    EXPECT_EQ(cell->size->Units(), units);
                    EXPECT_NEAR(sADMItem.GetFloatValue(cell->size->GetItem()), shown, 0.01);
                }
    }
    EXPECT_TRUE(stage.heard.empty()) << "a unit is the dialog's own business";
}

TEST_F(ParamsDialog, ColumnFillShowsInEveryCellOfTheColumn)
{
    Open(3);
    Type(*dialog->CellAt(0, 1)->size, 9);
    dialog->CellAt(0, 1)->fill->ChooseEntry(1);
    for (int32_t t = 0; t < 3; ++t) {
        if (t == 1)
            continue;
        SCOPED_TRACE(t);
        EXPECT_EQ(ElementAt(t, 1)->GetSize(), 9);
        EXPECT_NEAR(sADMItem.GetFloatValue(dialog->CellAt(t, 1)->size->GetItem()), 9.0, 0.01);
    }
    EXPECT_EQ(ElementAt(1, 2)->GetSize(), 5) << "other columns keep their sizes";
    EXPECT_GE(stage.Count(msg::kSetChanged), 1) << "with Show on the fill reaches the stage";
}

TEST_F(ParamsDialog, ShowDecidesWhatReachesTheMainBroadcaster)
{
    Open(2);
    Type(*dialog->CellAt(0, 1)->size, 7);
    ASSERT_EQ(stage.Count(msg::kItemChanged), 1) << "an element change is told as its item's";
    EXPECT_EQ(stage.params.back(), set.GetItem(0));

    Click(Dialog::kShow);
    EXPECT_FALSE(dialog->ShowFlag());
    ASSERT_FALSE(stage.heard.empty());
    EXPECT_EQ(stage.heard.back(), std::make_pair(msg::kShowTraps, 0));
    stage.heard.clear();
    stage.params.clear();
    Type(*dialog->CellAt(1, 0)->size, 3);
    EXPECT_TRUE(stage.heard.empty()) << "with Show off changes wait for OK";
    EXPECT_EQ(set.GetItem(1)->GetElement(0)->GetSize(), 3);
    Click(Dialog::kOK);
    ASSERT_EQ(stage.Count(msg::kSetChanged), 1);
    EXPECT_EQ(stage.params.back(), &set);
    EXPECT_TRUE(mainListener.heard.empty()) << "the main dialog does not hear its own broadcasts";
}

TEST_F(ParamsDialog, CancelPutsEveryValueBack)
{
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show);
        dialog.reset();
        set.DeleteAllItems();
        stage.heard.clear();
        Open(3);
        if (!show)
            Click(Dialog::kShow);
        Type(*dialog->CellAt(0, 2)->size, 11);
        dialog->CellAt(0, 2)->fill->ChooseEntry(0);
        dialog->CellAt(2, 1)->shape->ChooseEntry(1);
        ASSERT_EQ(set.GetItem(0)->GetElement(0)->GetSize(), 11);
        ASSERT_EQ(set.GetItem(2)->GetElement(1)->GetShape(), 2);
        stage.heard.clear();
        Click(Dialog::kCancel);
        for (int32_t t = 0; t < 3; ++t)
            for (int32_t e = 0; e < 2; ++e) {
                const CTrappingItemElement* element = set.GetItem(t)->GetElement(e);
                EXPECT_EQ(element->GetSize(), 5);
                EXPECT_EQ(element->GetHardness(), 80);
                EXPECT_EQ(element->GetShape(), 1);
            }
        EXPECT_EQ(stage.Count(msg::kSetChanged), show ? 1 : 0) << "the preview returns to the old traps";
    }
}

TEST_F(ParamsDialog, KeepsItsPositionWhenClosed)
{
    const auto folder = ProcessFolder("saltrix-params");
    const std::string path = (folder / "Params.xprf").string();
    std::filesystem::remove(path);
    auto prefs = std::make_unique<CStPrefFileXML>(NPath(path));
    Open(2);
    sADMDialog.Move(dialog->GetDialog(), 40, 30);
    // Closing the dialog deletes its object.
    sADMDialog.Destroy(dialog.release()->GetDialog());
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
