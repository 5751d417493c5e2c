/*
 * Holds the steps that small dialogs share when they are set up and when they are notified. Set-up
 * styles the items, fills the number fields and names the default and cancel buttons; a dialog's
 * notify code then asks whether a field changed or a button ended it. Set-up looks items up by id
 * and passes over an id the dialog lacks.
 */
#include "plugins/drapescope/DrapescopeDialogItems.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"

void StyleDialogItems(wxDialog* dialog, std::initializer_list<int32_t> items)
{
    sADMDialog.SetFont(dialog, 2);
    for (int32_t id : items)
        if (wxControl* item = sADMDialog.GetItem(dialog, id))
            sADMItem.SetFont(item, ADMFont(2));
}

int32_t PopupSelection(wxControl* item)
{
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMEntry* entry = list ? list->GetActiveEntry() : nullptr;
    // A missing item, a missing list and a list with nothing active all end here as -1.
    return entry ? entry->GetID() : -1;
}

bool EndOnButton(wxDialog* dialog, jovADMNotifier* notifier)
{
    wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
    if (!item || !jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier))
        return false;
    const int32_t id = sADMItem.GetID(item);
    if (id != 1 && id != 2)
        return false;
    // The button's id becomes the dialog's result, so 1 means confirmed.
    sADMDialog.EndModal(dialog, id, id == 2);
    return true;
}

void MakeButtonPanes(wxDialog* dialog, PushButtonPane*& ok, PushButtonPane*& cancel)
{
    sADMDialog.SetDefaultItemID(dialog, 1);
    sADMDialog.SetCancelItemID(dialog, 2);
    // Each pointer is written only when its item exists, so the caller must have initialised both.
    // The new panes are handed over to the caller.
    if (wxControl* item = sADMDialog.GetItem(dialog, 1))
        ok = new PushButtonPane(item, nullptr);
    if (wxControl* item = sADMDialog.GetItem(dialog, 2))
        cancel = new PushButtonPane(item, nullptr);
}

void SetUpField(wxDialog* dialog, int32_t id, double value, float minimum, float maximum)
{
    if (wxControl* item = sADMDialog.GetItem(dialog, id)) {
        sADMItem.SetPrecision(item, 3);
        sADMItem.SetMinFloatValue(item, minimum);
        sADMItem.SetMaxFloatValue(item, maximum);
        sADMItem.SetFloatValue(item, float(value));
    }
}

bool ChangedValue(jovADMNotifier* notifier, int32_t id, double& value)
{
    wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
    if (!item || sADMItem.GetID(item) != id ||
        !jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier))
        return false;
    // The value is written only when true is returned, so a caller can try several fields in turn
    // with one variable.
    value = sADMItem.GetFloatValue(item);
    return true;
}
