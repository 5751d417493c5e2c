/*
 * Runs a modal dialog around one text field: InitLook styles it and obtains the two button panes,
 * Notify handles showing and clicks, and OnDestroy frees the panes, with the destructor as a
 * second chance.
 */
#include "plugins/colorations/dialogs/OneLineDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <wx/dialog.h>

OneLineDialog::~OneLineDialog()
{
    DeletePanes();
}

void OneLineDialog::DeletePanes()
{
    delete m_okPane;
    delete m_cancelPane;
    // Cleared so that the second call, from the destructor after OnDestroy, deletes null pointers
    // and does nothing.
    m_okPane = m_cancelPane = nullptr;
}

void OneLineDialog::InitLook(std::initializer_list<int32_t> labels, int32_t separator)
{
    ApplyDialogLook(m_dialog, labels, separator, kDialogSeparatorColor);
    SetDialogButtons(m_dialog, m_okPane, m_cancelPane);
}

void OneLineDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        if (wxControl* field = sADMDialog.GetItem(m_dialog, m_field)) {
            sADMItem.Activate(field, 1);
            sADMItem.SelectAll(field);
        }
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        if (id == kOk) {
            if (Accept())
                sADMDialog.EndModal(m_dialog, kOk, 0);
            else
                sADMBasic.Beep();
        } else if (id == kCancel) {
            sADMDialog.EndModal(m_dialog, kCancel, 1);
        }
    }
    BaseADMDialog::Notify(notifier);
}

void OneLineDialog::OnDestroy()
{
    // BeforeDestroy comes before DeletePanes so that an override still finds the panes, and it is
    // skipped when there is no dialog.
    if (m_dialog)
        BeforeDestroy();
    DeletePanes();
}
