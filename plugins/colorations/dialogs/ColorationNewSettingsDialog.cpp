/*
 * Places and styles the dialog before the base class initialises it, and on acceptance copies the
 * field's text into the public name member, where the caller reads it after the modal loop has
 * ended.
 */
#include "plugins/colorations/dialogs/ColorationNewSettingsDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "plugins/colorations/dialogs/DialogText.h"

int32_t ColorationNewSettingsDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    InitLook({kNameLabel}, kSeparator);
    CenterDialogOnRect(m_dialog, openerRect);
    return BaseADMDialog::Init();
}

bool ColorationNewSettingsDialog::Accept()
{
    name = NString(ReadFieldText(sADMDialog.GetItem(m_dialog, kNameField)), NString::kEncodingUTF8);
    return true;
}
