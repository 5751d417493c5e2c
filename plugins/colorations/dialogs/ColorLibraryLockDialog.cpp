/*
 * Takes a new password typed twice and lets the dialog end only when both entries match; the text
 * passes through temporary strings that are wiped after use, and the fields themselves are wiped
 * at closing.
 */
#include "plugins/colorations/dialogs/ColorLibraryLockDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "plugins/colorations/dialogs/DialogText.h"

int32_t ColorLibraryLockDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    InitLook({kPasswordLabel, kConfirmationLabel}, kSeparator);
    RestoreDialogBounds(m_dialog, kLockDialogPositionKey);
    return BaseADMDialog::Init();
}

bool ColorLibraryLockDialog::Accept()
{
    std::string typed = ReadFieldText(sADMDialog.GetItem(m_dialog, kPasswordField));
    std::string confirmed = ReadFieldText(sADMDialog.GetItem(m_dialog, kConfirmationField));
    // Set even when the two texts differ, so it counts only after the dialog ended with 1.
    password = NString(typed, NString::kEncodingUTF8);
    // Must be compared before the wipes below, which destroy both texts.
    const bool same = typed == confirmed;
    WipeText(typed);
    WipeText(confirmed);
    return same;
}

void ColorLibraryLockDialog::BeforeDestroy()
{
    WipeField(sADMDialog.GetItem(m_dialog, kPasswordField));
    WipeField(sADMDialog.GetItem(m_dialog, kConfirmationField));
    if (HasPanes())
        SaveDialogBounds(m_dialog, kLockDialogPositionKey);
}
