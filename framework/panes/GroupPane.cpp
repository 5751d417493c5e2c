/*
 * Applies each pane operation to two lists, member panes and plain item ids, by walking them with
 * ForEachPane and ForEachItem. Both walks run over copies, so a callback may change the lists.
 * AddPane links a member back to the group and RemovePane undoes the link, which lets target
 * requests climb from group to group up to the outermost one. The frame item sits in the id list
 * like any other item, and the methods that treat it differently compare against its id.
 */
#include "framework/panes/GroupPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemADMPane.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CListLock.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kGrowStep = 20;

} // namespace

GroupPane::GroupPane(BaseADMDialog* dialog) : ItemPane(GetGlobalDataController())
{
    Init(dialog, -1);
}

GroupPane::GroupPane(BaseADMDialog* dialog, int32_t frameItemID) : ItemPane(GetGlobalDataController())
{
    // Called from a constructor, this runs the Init of this class even when a derived class
    // overrides it.
    Init(dialog, frameItemID);
    if (wxControl* frame = m_dialog && m_dialog->GetDialog()
                               ? sADMDialog.GetItem(m_dialog->GetDialog(), frameItemID)
                               : nullptr)
        sADMItem.Show(frame, 0);
}

GroupPane::~GroupPane()
{
    DeleteLists();
}

void GroupPane::Init(BaseADMDialog* dialog, int32_t frameItemID)
{
    m_dialog = dialog;
    m_frameItemID = frameItemID;
    m_visible = true;
    m_target = nullptr;
    m_panes = std::make_unique<CList>(kGrowStep, GetGlobalDataController(), int32_t(sizeof(ItemPane*)));
    m_itemIDs = std::make_unique<CList>(kGrowStep, GetGlobalDataController(), int32_t(sizeof(int32_t)));
    // As a member of the id list the frame moves and resizes with the rest, which keeps the bounds
    // it stands for in step.
    if (frameItemID != -1)
        AddItemID(frameItemID);
}

// The other methods test the lists for null, so afterwards the group behaves as an empty one. The
// member panes themselves are not deleted.
void GroupPane::DeleteLists()
{
    m_panes.reset();
    m_itemIDs.reset();
}

void GroupPane::AddPane(ItemPane* pane)
{
    if (!m_panes || !pane)
        return;
    // The list elements are the pointers themselves, so the list calls take the address of the
    // pointer variable.
    m_panes->AddItems(&pane, 1);
    pane->SetSuperPane(this);
}

void GroupPane::AddItemID(int32_t id)
{
    if (m_itemIDs)
        m_itemIDs->AddItems(&id, 1);
}

// The target is given up first, so an ItemADMPane hears TargetLost while it is still a member. The
// back link is cleared only if it names this group, so a pane that already joined another one
// keeps its new link.
void GroupPane::RemovePane(ItemPane* pane)
{
    // A pane taken out stops being the dialog's target: the outermost group would
    // otherwise keep it and tell it of the next change after it is gone.
    if (pane && GetTarget() == pane)
        SetTarget(nullptr);
    if (m_panes)
        m_panes->RemoveItem(&pane);
    // A pane taken out may outlive the group: it must not keep pointing at it.
    if (pane && pane->GetSuperPane() == this)
        pane->SetSuperPane(nullptr);
}

void GroupPane::RemoveItemID(int32_t id)
{
    if (m_itemIDs)
        m_itemIDs->RemoveItem(&id);
}

int32_t GroupPane::CountPanes() const
{
    return m_panes ? m_panes->GetCount() : 0;
}

ItemPane* GroupPane::GetPane(int32_t index) const
{
    ItemPane* pane = nullptr;
    if (m_panes)
        m_panes->GetItem(index, &pane);
    return pane;
}

int32_t GroupPane::CountItemIDs() const
{
    return m_itemIDs ? m_itemIDs->GetCount() : 0;
}

int32_t GroupPane::GetItemID(int32_t index) const
{
    // Stays -1 without a list, the same value that stands for no frame item.
    int32_t id = -1;
    if (m_itemIDs)
        m_itemIDs->GetItem(index, &id);
    return id;
}

// A member may remove itself from the group while the walk calls it, so the walk
// goes over a copy taken under the lock.
template <typename F> void GroupPane::ForEachPane(F&& f)
{
    if (!m_panes)
        return;
    // The lock ends with the inner block, before the callbacks run. The copy holds bare pointers,
    // so a callback must not delete a member that the walk has yet to reach.
    std::vector<ItemPane*> panes;
    {
        CListLock lock(*m_panes);
        for (int32_t i = 0; i < m_panes->GetCount(); ++i)
            panes.push_back(GetPane(i));
    }
    for (ItemPane* pane : panes)
        if (pane)
            f(pane);
}

template <typename F> void GroupPane::ForEachItem(F&& f)
{
    if (!m_itemIDs || !m_dialog || !m_dialog->GetDialog())
        return;
    std::vector<int32_t> ids;
    {
        CListLock lock(*m_itemIDs);
        for (int32_t i = 0; i < m_itemIDs->GetCount(); ++i)
            ids.push_back(GetItemID(i));
    }
    // Each id is looked up only when its turn comes, so ids without an item in the dialog are
    // skipped.
    for (int32_t id : ids)
        if (wxControl* item = sADMDialog.GetItem(m_dialog->GetDialog(), id))
            f(id, item);
}

void GroupPane::GetBounds(PaneRect& bounds)
{
    bounds = PaneRect{};
    if (m_frameItemID != -1) {
        // The return inside the lambda only goes on to the next id. If the frame item is not
        // found, the bounds stay all zeros.
        ForEachItem([&](int32_t id, wxControl* item) {
            if (id != m_frameItemID)
                return;
            _t_ADMRect r{};
            sADMItem.GetBoundsRect(item, &r);
            bounds = PaneRect{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
        });
        return;
    }
    // One flag serves both walks, so the union starts with the first visible member, whether that
    // is a pane or a plain item.
    bool first = true;
    ForEachPane([&](ItemPane* pane) {
        if (!pane->IsVisible())
            return;
        PaneRect r{};
        pane->GetBounds(r);
        UnitePaneRect(bounds, r, first);
    });
    ForEachItem([&](int32_t, wxControl* item) {
        if (!sADMItem.IsVisible(item))
            return;
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        UnitePaneRect(bounds, PaneRect{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)},
                      first);
    });
}

void GroupPane::RefreshBounds()
{
    PaneRect scratch{};
    GetBounds(scratch);
}

void GroupPane::MoveBy(int32_t dh, int32_t dv)
{
    ForEachPane([&](ItemPane* pane) { pane->MoveBy(dh, dv); });
    ForEachItem([&](int32_t, wxControl* item) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        // Move takes a position, not a distance: an item with left 10 and dh 5 goes to 15.
        sADMItem.Move(item, r.left + dh, r.top + dv);
    });
}

void GroupPane::ResizeBy(int32_t dw, int32_t dh)
{
    ForEachPane([&](ItemPane* pane) { pane->ResizeBy(dw, dh); });
    ForEachItem([&](int32_t, wxControl* item) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        // The new size is the present one plus the change: an item from 10 to 110 with dw 20
        // becomes 120 wide.
        sADMItem.Size(item, r.right - r.left + dw, r.bottom - r.top + dh);
    });
}

void GroupPane::MoveTo(int32_t h, int32_t v)
{
    PaneRect bounds{};
    GetBounds(bounds);
    // Turns the position into a shift that keeps the members' spacing: with bounds.left 40 and h
    // 100 everything moves by 60. Hidden members move as well, though without a frame they do not
    // count in the bounds.
    MoveBy(h - bounds.left, v - bounds.top);
}

void GroupPane::SizeTo(int32_t width, int32_t height)
{
    ForEachPane([&](ItemPane* pane) { pane->SizeTo(width, height); });
    ForEachItem([&](int32_t, wxControl* item) { sADMItem.Size(item, width, height); });
}

void GroupPane::Show(bool show)
{
    ForEachPane([&](ItemPane* pane) { pane->Show(show); });
    ForEachItem([&](int32_t id, wxControl* item) {
        // Unlike Hide, this leaves the frame item alone for either value of show.
        if (id != m_frameItemID)
            sADMItem.Show(item, show ? 1 : 0);
    });
    m_visible = show;
}

void GroupPane::Hide()
{
    ForEachPane([](ItemPane* pane) { pane->Hide(); });
    ForEachItem([](int32_t, wxControl* item) { sADMItem.Show(item, 0); });
    m_visible = false;
}

bool GroupPane::IsVisible()
{
    return m_visible;
}

// Only the outermost group stores the target. The old pane is told before the new one, and
// m_target changes last, so GetTarget still answers the old pane during both calls. Panes that are
// no ItemADMPane become or stop being the target without being told.
void GroupPane::SetTarget(ItemPane* pane)
{
    if (m_superPane) {
        m_superPane->SetTarget(pane);
        return;
    }
    if (pane == m_target)
        return;
    if (auto* old = dynamic_cast<ItemADMPane*>(m_target))
        old->TargetLost();
    if (auto* gained = dynamic_cast<ItemADMPane*>(pane))
        gained->TargetGained();
    m_target = pane;
}

ItemPane* GroupPane::GetTarget()
{
    return m_superPane ? m_superPane->GetTarget() : m_target;
}

bool GroupPane::IsTarget(ItemPane* pane)
{
    if (m_superPane)
        return m_superPane->IsTarget(pane);
    // While no target is set, every pane passes as the target.
    return !m_target || pane == m_target;
}

void GroupPane::ListenToMessage(int32_t message, void* parameter)
{
    ForEachPane([&](ItemPane* pane) {
        // Tested when the walk reaches the pane, so a member switched off by an earlier one in the
        // same round gets no message.
        if (pane->listening)
            pane->ListenToMessage(message, parameter);
    });
}

ItemPane* GroupPane::Clone()
{
    // Made without a frame id, because the original's id names the original's item; the loop over
    // the items sets the new one.
    auto* copy = new GroupPane(m_dialog);
    ForEachPane([&](ItemPane* pane) {
        if (ItemPane* cloned = pane->Clone())
            copy->AddPane(cloned);
    });
    if (!m_dialog || !m_dialog->GetDialog())
        return copy;
    wxDialog* dialog = m_dialog->GetDialog();
    // The copy of the frame item becomes the clone's frame, hidden like the original,
    // so the clone keeps the same extent and shows no stray frame.
    ForEachItem([&](int32_t oldID, wxControl* item) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        // Searched again for each item, since every item created raises the highest id: with 12 as
        // the highest, the copies become 13, 14 and so on.
        const int32_t id = FindHighestItemID(dialog) + 1;
        wxControl* made =
            sADMDialog.CreateItem(dialog, id, sADMItem.GetItemType(item), &r, nullptr, nullptr, 0);
        if (!made)
            return;
        copy->AddItemID(id);
        if (oldID == m_frameItemID) {
            copy->m_frameItemID = id;
            sADMItem.Show(made, 0);
        }
    });
    return copy;
}
