// Group panes on a real dialog: bounds with and without a frame item, moving,
// sizing, showing and hiding every member, the target kept by the outermost group,
// messages passed on to listening members, and cloning.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/GroupPane.h"
#include "framework/panes/ItemADMPane.h"
#include "framework/panes/PushButtonPane.h"

#include <wx/control.h>

using namespace panetest;

namespace {

class CountingPane : public PushButtonPane
{
public:
    using PushButtonPane::PushButtonPane;
    void TargetGained() override { ++gained; }
    void TargetLost() override { ++lost; }
    void ListenToMessage(int32_t message, void* parameter) override
    {
        heard.push_back(message);
        PushButtonPane::ListenToMessage(message, parameter);
    }
    int gained = 0;
    int lost = 0;
    std::vector<int32_t> heard;
};

class GroupPanes : public DialogTest
{
protected:
    _t_ADMRect Bounds(int32_t id)
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(dialog->Item(id), &r);
        return r;
    }
    void Place(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        const _t_ADMRect r{left, top, right, bottom};
        sADMItem.SetBoundsRect(dialog->Item(id), &r);
    }
    bool Visible(int32_t id) { return sADMItem.IsVisible(dialog->Item(id)) != 0; }
};

bool operator==(const PaneRect& a, const PaneRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

TEST_F(GroupPanes, BoundsAreTheUnionOfVisibleMembersOrTheFrame)
{
    Place(kButtonID, 10, 20, 50, 40);
    Place(kStaticID, 30, 5, 90, 25);
    Place(kCheckID, 0, 0, 200, 200);
    auto* button = new CountingPane(dialog->Item(kButtonID), nullptr);
    {
        GroupPane group(dialog.get());
        PaneRect r{1, 1, 1, 1};
        group.GetBounds(r);
        EXPECT_TRUE((r == PaneRect{0, 0, 0, 0})) << "no member: all zeros";

        group.AddPane(button);
        EXPECT_EQ(button->GetSuperPane(), &group);
        group.AddItemID(kStaticID);
        group.AddItemID(kCheckID);
        sADMItem.Show(dialog->Item(kCheckID), 0); // hidden plain items do not count
        group.GetBounds(r);
        EXPECT_TRUE((r == PaneRect{5, 10, 40, 90}))
            << r.top << " " << r.left << " " << r.bottom << " " << r.right;

        // The first visible member starts the union, whichever list it is in.
        button->Hide();
        group.GetBounds(r);
        EXPECT_TRUE((r == PaneRect{5, 30, 25, 90}));
        button->Show(true);

        group.MoveBy(5, -5);
        EXPECT_EQ(Bounds(kButtonID).left, 15);
        EXPECT_EQ(Bounds(kButtonID).top, 15);
        EXPECT_EQ(Bounds(kStaticID).left, 35);
        EXPECT_EQ(Bounds(kStaticID).top, 0);
        group.MoveTo(100, 50); // the union's corner (15, 0) goes to (100, 50)
        EXPECT_EQ(Bounds(kButtonID).left, 100);
        EXPECT_EQ(Bounds(kButtonID).top, 65);
        EXPECT_EQ(Bounds(kStaticID).left, 120);
        EXPECT_EQ(Bounds(kStaticID).top, 50);
        group.ResizeBy(4, 2);
        EXPECT_EQ(Bounds(kButtonID).right - Bounds(kButtonID).left, 44);
        EXPECT_EQ(Bounds(kStaticID).bottom - Bounds(kStaticID).top, 22);
        group.SizeTo(33, 11);
        for (int32_t id : {kButtonID, kStaticID, kCheckID}) {
            EXPECT_EQ(Bounds(id).right - Bounds(id).left, 33) << id;
            EXPECT_EQ(Bounds(id).bottom - Bounds(id).top, 11) << id;
        }

        group.Hide();
        EXPECT_FALSE(group.IsVisible());
        EXPECT_FALSE(button->IsVisible());
        EXPECT_FALSE(Visible(kStaticID));
        group.Show(true);
        EXPECT_TRUE(group.IsVisible());
        EXPECT_TRUE(button->IsVisible());
        EXPECT_TRUE(Visible(kStaticID));
        EXPECT_TRUE(Visible(kCheckID));

        group.RemovePane(button);
        group.RemoveItemID(kStaticID);
        EXPECT_EQ(group.CountPanes(), 0);
        EXPECT_EQ(group.CountItemIDs(), 1);
        group.MoveBy(1, 1);
        EXPECT_EQ(Bounds(kButtonID).left, 100) << "a removed pane is left alone";
    }

    // With a frame item, the frame stands for the group and stays hidden.
    Place(kPopupID, 60, 70, 160, 170);
    GroupPane framed(dialog.get(), kPopupID);
    EXPECT_FALSE(Visible(kPopupID));
    framed.AddItemID(kStaticID);
    PaneRect r{};
    framed.GetBounds(r);
    EXPECT_TRUE((r == PaneRect{70, 60, 170, 160}));
    const _t_ADMRect before = Bounds(kStaticID);
    framed.MoveTo(80, 75);
    EXPECT_EQ(Bounds(kPopupID).left, 80);
    EXPECT_EQ(Bounds(kPopupID).top, 75);
    EXPECT_EQ(Bounds(kStaticID).left, before.left + 20);
    EXPECT_EQ(Bounds(kStaticID).top, before.top + 5);
    framed.Show(true);
    EXPECT_FALSE(Visible(kPopupID));
    EXPECT_TRUE(Visible(kStaticID));
    framed.Hide();
    EXPECT_FALSE(Visible(kStaticID));
    delete button;
}

TEST_F(GroupPanes, TheOutermostGroupKeepsTheTargetAndMembersHearItsMessages)
{
    auto* first = new CountingPane(dialog->Item(kButtonID), nullptr);
    auto* second = new CountingPane(dialog->Item(kCheckID), nullptr);
    GroupPane outer(dialog.get());
    auto* inner = new GroupPane(dialog.get());
    outer.AddPane(inner);
    inner->AddPane(first);
    outer.AddPane(second);

    EXPECT_TRUE(first->IsTarget(first)) << "with no target every pane counts as it";
    first->SetTarget(first);
    EXPECT_EQ(outer.GetTarget(), first);
    EXPECT_EQ(inner->GetTarget(), first);
    EXPECT_EQ(first->gained, 1);
    first->SetTarget(first);
    EXPECT_EQ(first->gained, 1) << "the same target again changes nothing";
    EXPECT_FALSE(second->IsTarget(second));
    second->SetTarget(second);
    EXPECT_EQ(first->lost, 1);
    EXPECT_EQ(second->gained, 1);
    EXPECT_TRUE(inner->IsTarget(second));
    outer.SetTarget(nullptr);
    EXPECT_EQ(second->lost, 1);
    EXPECT_EQ(outer.GetTarget(), nullptr);

    // A move message reaches every listening member, nested ones too.
    second->listening = false;
    PanePoint by{3, 7}; // v, h
    _t_ADMRect r0{};
    sADMItem.GetBoundsRect(first->GetItem(), &r0);
    outer.ListenToMessage(kPaneMoveBy, &by);
    EXPECT_EQ(first->heard, std::vector<int32_t>{kPaneMoveBy});
    EXPECT_TRUE(second->heard.empty());
    _t_ADMRect r1{};
    sADMItem.GetBoundsRect(first->GetItem(), &r1);
    EXPECT_EQ(r1.left, r0.left + 7);
    EXPECT_EQ(r1.top, r0.top + 3);

    delete inner;
    delete first;
    delete second;
}

TEST_F(GroupPanes, APaneTakenOutOfAGroupOutlivesIt)
{
    auto* member = new CountingPane(dialog->Item(kButtonID), nullptr);
    auto* group = new GroupPane(dialog.get());
    group->AddPane(member);
    EXPECT_EQ(member->GetSuperPane(), group);
    group->RemovePane(member);
    EXPECT_EQ(member->GetSuperPane(), nullptr);
    EXPECT_EQ(group->CountPanes(), 0);
    delete group;

    // Target questions are answered by the pane alone now, not sent to the deleted
    // group (the sanitizer build reports a use after free if they are).
    member->SetTarget(member);
    EXPECT_EQ(member->GetTarget(), nullptr);
    EXPECT_TRUE(member->IsTarget(member));
    delete member;

    // A target taken out of a group (and deleted) is no longer the group's target.
    GroupPane outer(dialog.get());
    auto* target = new CountingPane(dialog->Item(kStaticID), nullptr);
    auto* other = new CountingPane(dialog->Item(kCheckID), nullptr);
    outer.AddPane(target);
    outer.AddPane(other);
    target->SetTarget(target);
    outer.RemovePane(target);
    EXPECT_EQ(target->lost, 1);
    EXPECT_EQ(outer.GetTarget(), nullptr);
    delete target;
    other->SetTarget(other); // told no deleted pane that it lost the target
    EXPECT_EQ(outer.GetTarget(), other);
    EXPECT_TRUE(other->IsTarget(other));
    outer.RemovePane(other);
    delete other;
}

TEST_F(GroupPanes, ACloneCopiesMembersAndPlainItemsUnderNewIDs)
{
    // The dialog manager here creates no push or radio buttons at run time, so the
    // members are a check box pane and a static text and slider.
    auto* button = new ItemADMPane(dialog->Item(kCheckID), nullptr);
    GroupPane group(dialog.get());
    group.AddPane(button);
    group.AddItemID(kStaticID);
    group.AddItemID(kSliderID);
    std::unique_ptr<ItemPane> copy(group.Clone());
    auto* cloned = dynamic_cast<GroupPane*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    ASSERT_EQ(cloned->CountPanes(), 1);
    EXPECT_NE(cloned->GetPane(0), button);
    EXPECT_EQ(cloned->GetPane(0)->GetSuperPane(), cloned);
    ASSERT_EQ(cloned->CountItemIDs(), 2);
    // The pane's clone took the next id first; the plain items follow one by one.
    const int32_t a = cloned->GetItemID(0);
    const int32_t b = cloned->GetItemID(1);
    EXPECT_GT(a, kHighestID);
    EXPECT_EQ(b, a + 1);
    wxControl* copyOfStatic = sADMDialog.GetItem(dialog->GetDialog(), a);
    ASSERT_NE(copyOfStatic, nullptr);
    EXPECT_STREQ(sADMItem.GetItemType(copyOfStatic), sADMItem.GetItemType(dialog->Item(kStaticID)));
    _t_ADMRect r0{}, r1{};
    sADMItem.GetBoundsRect(dialog->Item(kStaticID), &r0);
    sADMItem.GetBoundsRect(copyOfStatic, &r1);
    EXPECT_EQ(r0.left, r1.left);
    EXPECT_EQ(r0.bottom, r1.bottom);
    delete cloned->GetPane(0);
    delete button;

    // A framed group's clone has the frame's copy as its hidden frame.
    Place(kPopupID, 60, 70, 160, 170);
    GroupPane framed(dialog.get(), kPopupID);
    framed.AddItemID(kStaticID);
    std::unique_ptr<ItemPane> framedCopy(framed.Clone());
    auto* second = dynamic_cast<GroupPane*>(framedCopy.get());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->CountItemIDs(), 2);
    wxControl* frameCopy = sADMDialog.GetItem(dialog->GetDialog(), second->GetItemID(0));
    ASSERT_NE(frameCopy, nullptr);
    EXPECT_FALSE(sADMItem.IsVisible(frameCopy));
    PaneRect r{};
    second->GetBounds(r);
    EXPECT_TRUE((r == PaneRect{70, 60, 170, 160}));
    second->Show(true);
    EXPECT_FALSE(sADMItem.IsVisible(frameCopy));
    EXPECT_TRUE(sADMItem.IsVisible(sADMDialog.GetItem(dialog->GetDialog(), second->GetItemID(1))));
}
