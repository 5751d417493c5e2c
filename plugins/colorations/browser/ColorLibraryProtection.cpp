// Protecting a library with a password and removing the protection, for the toolbar's
// commands 11 and 12 of the swatch grid.
#include "framework/host/module/ADMSuiteObjects.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/dialogs/ColorLibraryLockDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryUnlockDialog.h"
#include "plugins/colorations/dialogs/DialogText.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryPassword.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <string>
#include <vector>
#include <wx/dialog.h>

namespace {

// The password is handed over only on result 1; after any other result the caller's string stays
// as it was.
int32_t RunLockDialog(wxControl* item, NString& password)
{
    ColorLibraryLockDialog dialog;
    const int32_t result =
        dialog.Modal(sADMItem.GetPluginRef(item), nullptr, kLockDialogID, 0, 0, sADMItem.GetDialog(item));
    if (result == 1)
        password = dialog.password;
    return result;
}

// The accepted values are added before the dialog runs, and its result is returned unchanged: 1
// lets UnprotectLibrary go on.
int32_t RunUnlockDialog(wxControl* item, const std::vector<NString>& accepted)
{
    ColorLibraryUnlockDialog dialog;
    for (const NString& value : accepted)
        dialog.AddAcceptedPassword(value);
    return dialog.Modal(sADMItem.GetPluginRef(item), nullptr, kUnlockDialogID, 0, 0,
                        sADMItem.GetDialog(item));
}

} // namespace

// Asks for a password, stores its hash and then locks the view. A cancelled question, an empty
// entry or a failed write leaves the library and the view's permissions as they were.
void ColorLibraryViewContainerPane::ProtectLibrary()
{
    const VDBDatabaseRef database = Database();
    if (!database)
        return;
    NString password;
    const int32_t result = m_lockQuestion ? m_lockQuestion(password) : RunLockDialog(m_item, password);
    std::string typed = password.GetUtf8();
    // Drops this copy early, so that typed is the one string left to wipe at the end.
    password = NString();
    if (result == 1 && !typed.empty()) {
        // Only the salted hash reaches the library; the typed bytes are wiped here.
        const std::string stored = HashLibraryPassword(typed);
        bool written = false;
        // A database exception is handled like a refused write, so control still reaches the wipe
        // below.
        try {
            written = VDBSetPassword(database, stored.c_str());
        } catch (const fbl::xException&) {
            written = false;
        }
        if (written) {
            // The permissions change only after the password is stored. Spot reading is stopped
            // too, since its timer would go on appending swatches to a library that is now locked.
            // Listeners are told last and so find the new state.
            SetEditingAllowed(false);
            SetInsertAllowed(false);
            StopSpotReading();
            Tell(kLibraryChanged, m_records);
            Redraw();
        }
    }
    // Reached after a cancel and after a failed write as well, since neither returns early.
    WipeText(typed);
}

void ColorLibraryViewContainerPane::UnprotectLibrary()
{
    const VDBDatabaseRef database = Database();
    if (!database)
        return;
    NString stored;
    // If reading throws, the method gives up here and the protection stays.
    try {
        if (!VDBGetPassword(database, stored))
            stored = NString();
    } catch (const fbl::xException&) {
        return;
    }
    std::vector<NString> accepted{stored};
    stored = NString();
    // The question is asked only when a stored value exists. That value is the salted hash if
    // ProtectLibrary wrote it, and nothing here compares it with typed text; the dialog receives
    // it as an accepted value.
    if (!accepted.front().GetUtf8().empty()) {
        const int32_t result =
            m_unlockQuestion ? m_unlockQuestion(accepted) : RunUnlockDialog(m_item, accepted);
        if (result != 1)
            return;
    }
    bool written = false;
    try {
        written = VDBSetPassword(database, "");
    } catch (const fbl::xException&) {
        written = false;
    }
    // A failed write leaves editing and inserting as they are, so the view does not open up ahead
    // of the library.
    if (!written)
        return;
    SetEditingAllowed(true);
    SetInsertAllowed(true);
    Tell(kLibraryChanged, m_records);
    Redraw();
}
