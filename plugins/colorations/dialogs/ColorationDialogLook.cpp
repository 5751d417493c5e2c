/*
 * Helpers that the dialogs call on a raw wxDialog or wxControl; nothing is kept here between
 * calls. Two of them prepare a whole dialog, its look and its buttons, and the others read, focus
 * or draw a single item.
 */
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"

#include <wx/dialog.h>

void ApplyDialogLook(wxDialog* dialog, std::initializer_list<int32_t> rightLabels, int32_t separator,
                     uint32_t separatorColor)
{
    ScaleDialogToScreen(dialog);
    StyleDialogItems(dialog);
    for (int32_t id : rightLabels)
        if (wxControl* label = sADMDialog.GetItem(dialog, id))
            sADMItem.SetJustify(label, ADMJustify(2));
    if (wxControl* line = sADMDialog.GetItem(dialog, separator))
        sADMItem.SetItemBackgroundColour(line, *GetPanelColor(separatorColor));
}

void SetDialogButtons(wxDialog* dialog, PushButtonPane*& ok, PushButtonPane*& cancel)
{
    // A pane pointer is written only when its item exists, so the caller passes pointers already
    // set to null. The panes are created with new and belong to the caller, who deletes them.
    sADMDialog.SetDefaultItemID(dialog, 1);
    sADMDialog.SetCancelItemID(dialog, 2);
    if (wxControl* item = sADMDialog.GetItem(dialog, 1))
        ok = new PushButtonPane(item, nullptr);
    if (wxControl* item = sADMDialog.GetItem(dialog, 2))
        cancel = new PushButtonPane(item, nullptr);
    SetPanelBackground(dialog);
}

int32_t ChosenPopupEntry(wxControl* item)
{
    // No item, no list and no active entry all end in -1, so callers need a single test.
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    return active ? jovADMEntrySuite().GetIndex(active) : -1;
}

double HeldFloatValue(wxControl* edit)
{
    const float value = sADMItem.GetFloatValue(edit);
    sADMItem.SetFloatValue(edit, value);
    return value;
}

void FocusItemSelected(wxDialog* dialog, int32_t id)
{
    if (wxControl* holder = sADMDialog.GetItem(dialog, id)) {
        sADMItem.Activate(holder, 1);
        sADMItem.SelectAll(holder);
    }
}

void DrawWarningPicture(wxControl* item, NDrawer* drawer, bool shown)
{
    constexpr uint32_t kWarningPicture = 18060;
    // The default drawing comes first so that the picture lies on top of it.
    sADMItem.DefaultDraw(item, drawer);
    if (!shown)
        return;
    _t_ADMRect r{};
    // The picture's corner is taken in the item's local coordinates, the ones its drawer uses.
    sADMItem.GetLocalRect(item, &r);
    const _t_ADMPoint at{r.left, r.top};
    jovADMDrawerSuite5().DrawResPicture(drawer, sADMItem.GetPluginRef(item), kWarningPicture, &at);
}
