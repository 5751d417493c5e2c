/*
 * Checks a typed password against stored values added before the dialog opens, and ends with
 * success only on a match. Accept passes the typed text to Accepts, which holds the whole rule;
 * the field is wiped at closing and the stored values at destruction.
 */
#include "plugins/colorations/dialogs/ColorLibraryUnlockDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "plugins/colorations/dialogs/DialogText.h"
#include "plugins/colorations/library/LibraryPassword.h"

ColorLibraryUnlockDialog::~ColorLibraryUnlockDialog()
{
    std::string typed = password.GetUtf8();
    WipeText(typed);
    password = NString();
    // A stored value that is not in the hashed form is itself a password, so the list is wiped
    // too.
    for (std::string& stored : m_accepted)
        WipeText(stored);
}

void ColorLibraryUnlockDialog::AddAcceptedPassword(const NString& stored)
{
    m_accepted.push_back(stored.GetUtf8());
}

bool ColorLibraryUnlockDialog::Accepts(const std::string& typed) const
{
    // Refused before the list is looked at, so an empty stored value can never match.
    if (typed.empty())
        return false;
    for (const std::string& stored : m_accepted)
        if (VerifyLibraryPassword(typed, stored))
            return true;
    return false;
}

int32_t ColorLibraryUnlockDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    InitLook({kPasswordLabel}, kSeparator);
    RestoreDialogBounds(m_dialog, kUnlockDialogPositionKey);
    return BaseADMDialog::Init();
}

bool ColorLibraryUnlockDialog::Accept()
{
    std::string typed = ReadFieldText(sADMDialog.GetItem(m_dialog, kPasswordField));
    const bool accepted = Accepts(typed);
    // Kept even after a refusal, so it counts only once the dialog ended with 1.
    password = NString(typed, NString::kEncodingUTF8);
    WipeText(typed);
    return accepted;
}

void ColorLibraryUnlockDialog::BeforeDestroy()
{
    WipeField(sADMDialog.GetItem(m_dialog, kPasswordField));
    if (HasPanes())
        SaveDialogBounds(m_dialog, kUnlockDialogPositionKey);
}
