/*
 * Treats a column of dialog panes and loose items as one group that can grow or shrink in height.
 * The constructor registers the items and panes with the base group; ResizeBy then gives the
 * height change to the two lists and shifts what lies below them. The members are kept as plain
 * pointers and not deleted here, so they must stay valid as long as the group is resized.
 */
#include "plugins/kalidor/SeparationEditGroup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/BaseADMDialog.h"

#include <initializer_list>
#include <wx/control.h>
#include <wx/dialog.h>

SeparationEditGroup::SeparationEditGroup(BaseADMDialog* dialog, const Members& members, const Items& items)
    : GroupPane(dialog, items.frame), m_dialog(dialog), m_members(members), m_items(items)
{
    for (int32_t id :
         {items.logo, items.version, items.ok, items.cancel, items.make, items.topLine, items.bottomLine})
        AddItemID(id);
    for (ItemPane* pane : {members.profileChip, members.valueText, members.inkText, members.intensityGroup,
                           members.filterListGroup, members.separationGroup, members.optionTabs})
        AddPane(pane);
}

SeparationEditGroup::SeparationEditGroup(BaseADMDialog* dialog, const Members& members)
    : SeparationEditGroup(dialog, members, Items{})
{
}

SeparationEditGroup::~SeparationEditGroup() = default;

// The width change is ignored. A negative dh shrinks the lists and moves the rest up by the same
// amount.
void SeparationEditGroup::ResizeBy(int32_t, int32_t dh)
{
    const Members& m = m_members;
    // Both lists take the full dh, not half each, so they keep pace with the panes moved below.
    for (ItemPane* list : {m.filterListGroup, m.separationGroup})
        if (list)
            list->ResizeBy(0, dh);
    for (ItemPane* below : {m.profileChip, m.valueText, m.inkText, m.intensityGroup, m.optionTabs})
        if (below)
            below->MoveBy(0, dh);
    wxDialog* dialog = m_dialog ? m_dialog->GetDialog() : nullptr;
    // Without a dialog each lookup gives null, so the lines and the frame are skipped while the
    // panes above have still been adjusted.
    auto item = [dialog](int32_t id) { return dialog ? sADMDialog.GetItem(dialog, id) : nullptr; };
    for (int32_t id : {m_items.topLine, m_items.bottomLine})
        if (wxControl* line = item(id)) {
            _t_ADMRect r{};
            sADMItem.GetBoundsRect(line, &r);
            // Only the top changes: with dh = 40 a line at 300 goes to 340.
            sADMItem.Move(line, r.left, r.top + dh);
        }
    // The frame stands for the column's extent.
    if (wxControl* frame = item(m_items.frame)) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(frame, &r);
        // The width is passed on unchanged and the height grows by dh, so a frame 500 high becomes
        // 540 with dh = 40.
        sADMItem.Size(frame, r.right - r.left, r.bottom - r.top + dh);
    }
}
