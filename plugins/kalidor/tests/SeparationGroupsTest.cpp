// The groups of the separation editor's left column on real dialog items: the separation
// list's group and the filter list's group wired both ways, their geometry, the
// preferences button, and the edit group that gives the lists the dialog's extra height.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/separation/CSeparation.h"
#include "framework/cms/separation/CSeparationItem.h"
#include "framework/cms/separation/CSeparationMarked.h"
#include "framework/host/ADMSuiteObjects.h"
#include "framework/host/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/LayoutKinds.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/KalidorAutoPreferencesDialog.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/SepItemNewBtnPane.h"
#include "plugins/kalidor/SepItemViewGroup.h"
#include "plugins/kalidor/SeparationEditGroup.h"
#include "plugins/kalidor/SeparationNewBtnPane.h"
#include "plugins/kalidor/SeparationPrefBtnPane.h"
#include "plugins/kalidor/SeparationViewGroup.h"
#include "plugins/kalidor/tests/EditorTestSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;
using Msg = KalidorMessages;

namespace {

PaneRect Bounds(ItemPane* pane)
{
    PaneRect r{};
    pane->GetBounds(r);
    return r;
}

_t_ADMRect ItemBounds(wxDialog* dialog, int32_t id)
{
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(sADMDialog.GetItem(dialog, id), &r);
    return r;
}

// The left column's items at the places of the editor's dialog (ids as there).
class LeftColumn : public kalidortest::EditorDialogTest
{
protected:
    LeftColumn() : EditorDialogTest("sepgroups") {}
    void SetUp() override
    {
        EditorDialogTest::SetUp();
        // Separation list, its scroll bar, its three buttons and its name field; then the
        // filter list's; the read-outs and the two lines below them; the frame.
        Make(20, "ADM User Type", {10, 20, 150, 200});
        Make(21, "ADM Scrollbar Type", {150, 20, 166, 200});
        for (int32_t id : {23, 24, 119})
            Make(id, "ADM User Type", {10 + (id % 3) * 30, 205, 34 + (id % 3) * 30, 229});
        Make(98, "ADM Text Edit Type", {-30000, -30000, -29984, -29984});
        Make(26, "ADM User Type", {180, 20, 260, 200});
        Make(27, "ADM Scrollbar Type", {260, 20, 276, 200});
        Make(29, "ADM User Type", {180, 205, 196, 221});
        Make(99, "ADM Text Edit Type", {-30000, -30000, -29984, -29984});
        Make(30, "ADM User Type", {10, 240, 50, 260});
        Make(25, "ADM User Type", {60, 240, 200, 260});
        Make(72, "ADM Text Static Type", {10, 235, 270, 236});
        Make(73, "ADM Text Static Type", {10, 265, 270, 266});
        Make(141, "ADM User Type", {5, 5, 280, 300});

        SeparationViewGroup::Setup s;
        s.dialog = dialog->GetDialog();
        s.controller = &controller;
        s.data = data.get();
        s.layout = layout.get();
        s.fill = &fill;
        s.texts = {"S", "Copia", {}};
        separationGroup = std::make_unique<SeparationViewGroup>(s);
        SepItemViewGroup::Setup f;
        f.dialog = dialog->GetDialog();
        f.controller = &controller;
        f.layout = layout.get();
        f.fill = &fill;
        f.kindNames = {"HSL", "HSB", "CMY", "Negro", "Blanco", "Canal", "Sep.", "Indx.", "Mediana", "Lab"};
        f.copyWord = "Copia";
        filterGroup = std::make_unique<SepItemViewGroup>(f);
        // The editor's link between the two lists.
        separationGroup->GetList()->AddListener(filterGroup->GetList());
        filterGroup->GetList()->AddListener(separationGroup->GetList());
        separationGroup->GetList()->AddListener(&heard);
        separationGroup->GetPrefButton()->AddListener(&heard);
    }
    void TearDown() override
    {
        filterGroup.reset();
        separationGroup.reset();
        EditorDialogTest::TearDown();
    }
    void Make(int32_t id, const char* type, _t_ADMRect r)
    {
        ASSERT_NE(sADMDialog.CreateItem(dialog->GetDialog(), id, type, &r, nullptr, nullptr, 0), nullptr)
            << id;
    }
    Recorder heard;
    std::unique_ptr<SeparationViewGroup> separationGroup;
    std::unique_ptr<SepItemViewGroup> filterGroup;
};

TEST_F(LeftColumn, MembersTalkToTheirListBothWays)
{
    SeparationViewListPane* list = separationGroup->GetList();
    // The new button's key reaches the list, and the list's new item enables the contrast
    // button (one current item) and shows the item in the filter list, whose button
    // follows.
    EXPECT_FALSE(sADMItem.IsEnabled(sADMDialog.GetItem(dialog->GetDialog(), 24)));
    EXPECT_FALSE(sADMItem.IsEnabled(sADMDialog.GetItem(dialog->GetDialog(), 29)));
    EXPECT_TRUE(Key('N', 0x40));
    ASSERT_EQ(separation->GetCount(), 1);
    EXPECT_TRUE(sADMItem.IsEnabled(sADMDialog.GetItem(dialog->GetDialog(), 24)));
    EXPECT_EQ(filterGroup->GetList()->GetShownItem(), separation->GetSepItem(0));
    EXPECT_TRUE(sADMItem.IsEnabled(sADMDialog.GetItem(dialog->GetDialog(), 29)));
    EXPECT_TRUE(Key('L', 0x40 | 0x80)) << "the filter button's key";
    EXPECT_EQ(separation->GetSepItem(0)->GetCount(), 1);

    // The name editor opens on the list's request and its answer renames the item as one
    // step; a command while it is open takes its text first.
    auto edit = [&](int32_t row) {
        ViewCellRecord record;
        record.cell = row;
        record.element.kind = kLayoutKindField;
        std::strcpy(record.element.dataName, "Name");
        list->BroadcastItemEdit(record);
        return record.accepted != 0;
    };
    ASSERT_TRUE(edit(0));
    EXPECT_TRUE(separationGroup->GetNameEditor()->IsActive());
    SetItemTextUTF8(sADMDialog.GetItem(dialog->GetDialog(), 98), "Rojo");
    EXPECT_TRUE(Key('N', 0x40));
    EXPECT_FALSE(separationGroup->GetNameEditor()->IsActive());
    ASSERT_EQ(separation->GetCount(), 2);
    EXPECT_EQ(separation->GetSepItem(0)->Name(), "Rojo");
    EXPECT_EQ(separation->GetSepItem(1)->Name(), "S-2");

    // Two items selected: no current item, the contrast button goes off.
    data->Mark(0, CContainerMarked::kSelected);
    list->BroadcastCellSelected(0);
    EXPECT_FALSE(sADMItem.IsEnabled(sADMDialog.GetItem(dialog->GetDialog(), 24)));
    EXPECT_EQ(filterGroup->GetList()->GetShownItem(), nullptr);
}

TEST_F(LeftColumn, ListGroupsFollowTheirListsEdges)
{
    for (EditorListGroup* group :
         std::initializer_list<EditorListGroup*>{separationGroup.get(), filterGroup.get()}) {
        SCOPED_TRACE(group == separationGroup.get() ? "separation" : "filters");
        ItemPane* list = group == separationGroup.get() ? static_cast<ItemPane*>(separationGroup->GetList())
                                                        : filterGroup->GetList();
        ItemPane* scroll = group == separationGroup.get()
                               ? static_cast<ItemPane*>(separationGroup->GetScrollBar())
                               : filterGroup->GetScrollBar();
        ItemPane* button = group == separationGroup.get()
                               ? static_cast<ItemPane*>(separationGroup->GetPrefButton())
                               : filterGroup->GetButton();
        const PaneRect l0 = Bounds(list), s0 = Bounds(scroll), b0 = Bounds(button), g0 = Bounds(group);
        EXPECT_EQ(g0.top, l0.top);
        EXPECT_EQ(g0.right, s0.right);
        EXPECT_EQ(g0.bottom, b0.bottom);
        group->ResizeBy(10, 100);
        const PaneRect l1 = Bounds(list), s1 = Bounds(scroll), b1 = Bounds(button);
        EXPECT_EQ(l1.bottom - l1.top, l0.bottom - l0.top + 100);
        EXPECT_EQ(l1.right - l1.left, l0.right - l0.left + 10);
        EXPECT_EQ(s1.left, s0.left + 10) << "the scroll bar keeps to the list's right edge";
        EXPECT_EQ(s1.bottom, s0.bottom + 100);
        EXPECT_EQ(s1.top, s0.top);
        EXPECT_EQ(b1.top, b0.top + 100) << "the buttons keep to the list's bottom edge";
        EXPECT_EQ(b1.left, b0.left);
        group->MoveTo(l1.left + 7, l1.top - 3);
        EXPECT_EQ(Bounds(button).left, b1.left + 7);
        EXPECT_EQ(Bounds(scroll).top, s1.top - 3);
        group->Show(false);
        EXPECT_FALSE(group->IsVisible());
        EXPECT_FALSE(list->IsVisible());
        EXPECT_FALSE(button->IsVisible());
    }
    // The name editors are never moved by their group.
    EXPECT_EQ(ItemBounds(dialog->GetDialog(), 98).left, -30000);
}

TEST_F(LeftColumn, EditGroupGivesTheListsTheExtraHeight)
{
    PushButtonPane chip(sADMDialog.GetItem(dialog->GetDialog(), 30), nullptr);
    PushButtonPane values(sADMDialog.GetItem(dialog->GetDialog(), 25), nullptr);
    SeparationEditGroup::Members members;
    members.profileChip = &chip;
    members.valueText = &values;
    members.filterListGroup = filterGroup.get();
    members.separationGroup = separationGroup.get();
    SeparationEditGroup edit(dialog.get(), members);
    const PaneRect list0 = Bounds(separationGroup->GetList()), filters0 = Bounds(filterGroup->GetList());
    const PaneRect button0 = Bounds(separationGroup->GetNewButton()), chip0 = Bounds(&chip);
    const _t_ADMRect line0 = ItemBounds(dialog->GetDialog(), 73), ok0 = ItemBounds(dialog->GetDialog(), 1);
    edit.ResizeBy(40, 100);
    const PaneRect list1 = Bounds(separationGroup->GetList()), filters1 = Bounds(filterGroup->GetList());
    EXPECT_EQ(list1.bottom, list0.bottom + 100);
    EXPECT_EQ(list1.right, list0.right) << "the width does not change";
    EXPECT_EQ(filters1.bottom, filters0.bottom + 100);
    EXPECT_EQ(Bounds(separationGroup->GetNewButton()).top, button0.top + 100);
    EXPECT_EQ(Bounds(&chip).top, chip0.top + 100);
    EXPECT_EQ(Bounds(&values).left, Bounds(&values).left);
    EXPECT_EQ(ItemBounds(dialog->GetDialog(), 73).top, line0.top + 100);
    EXPECT_EQ(ItemBounds(dialog->GetDialog(), 72).top, 235 + 100);
    EXPECT_EQ(ItemBounds(dialog->GetDialog(), 1).top, ok0.top) << "the buttons at the top stay";
    // The frame stands for the column.
    PaneRect frame{};
    edit.GetBounds(frame);
    EXPECT_EQ(frame.bottom, 300 + 100);
    // Geometry messages reach the groups like every pane.
    const PanePoint down{20, 0};
    separationGroup->ListenToMessage(Msg::kMoveBy, const_cast<PanePoint*>(&down));
    EXPECT_EQ(Bounds(separationGroup->GetList()).top, list1.top + 20);
}

TEST_F(LeftColumn, PreferencesButtonSendsTheCurvePathOnOk)
{
    PrefSetText(kalidor_prefs::kProductionCurvePath, "/curves/press.amp");
    struct Case
    {
        int32_t button;
        int broadcasts;
    };
    // The path lives only during the broadcast.
    struct PathListener : CListener
    {
        PathListener() : CListener(GetGlobalDataController()) {}
        void ListenToMessage(int32_t message, void* parameter) override
        {
            if (message == Msg::kLoadProductionCurve)
                paths.push_back(static_cast<const char*>(parameter));
        }
        std::vector<std::string> paths;
    } curve;
    separationGroup->GetPrefButton()->AddListener(&curve);
    for (const Case& c :
         {Case{KalidorAutoPreferencesDialog::kCancel, 0}, Case{KalidorAutoPreferencesDialog::kOK, 1}}) {
        curve.paths.clear();
        kalidortest::WithModal([&](wxDialog* d) { Click(d, c.button); },
                               [&] { EXPECT_TRUE(Key('K', 0x40)); });
        EXPECT_EQ(curve.paths, std::vector<std::string>(size_t(c.broadcasts), "/curves/press.amp"))
            << c.button;
    }
    // The click runs the same dialog.
    kalidortest::WithModal([&](wxDialog* d) { Click(d, KalidorAutoPreferencesDialog::kOK); },
                           [&] { separationGroup->GetPrefButton()->Broadcast(); });
    EXPECT_EQ(curve.paths.size(), 2u);
}

} // namespace
