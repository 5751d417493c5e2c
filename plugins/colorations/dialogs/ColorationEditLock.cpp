/*
 * Reads and removes the lock on coloration records and decides, before an edit, what has to be
 * asked. UnlockColorationForEdit works from the location, the lock flag and the password, and
 * reaches the user only through the callbacks it is given. PluginLockQuestions builds the
 * callbacks that open the real dialogs and alerts. Changes go straight into the coloration's
 * fields, and the returned struct tells the caller what happened.
 */
#include "plugins/colorations/dialogs/ColorationEditLock.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneText.h"
#include "libs/color/NColoration.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/dialogs/ColorLibraryLockDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryUnlockDialog.h"
#include "plugins/colorations/dialogs/ColorationNames.h"

#include <wx/dialog.h>

bool IsRecordFlagOn(const NColorBaseXML& record, const char* key)
{
    NString value;
    // A missing or empty field counts as off. "Yes" and "y" are on, "true" and "1" are off.
    return record.GetString(key, value) && !value.GetUtf8().empty() &&
           (value.GetUtf8()[0] == 'Y' || value.GetUtf8()[0] == 'y');
}

bool IsEditLocked(const NColorBaseXML& record)
{
    return IsRecordFlagOn(record, "LockEdit");
}

void UnlockColoration(NColoration& coloration)
{
    // The password must go together with the flag: UnlockColorationForEdit chooses between the
    // plain question and the password dialog by whether "Password" is empty.
    coloration.SetCString("LockEdit", "N");
    coloration.SetString("Password", NString(""));
}

int32_t ColorationLocation(const NColoration& coloration)
{
    NString location;
    return coloration.GetString("Location", location) ? NColoration::ParseLocation(location.GetUtf8())
                                                      : NColoration::kLocationEmbedded;
}

std::string DefaultColorationLocation(const NColorationSettingsFolder* settings)
{
    NString location;
    // Null settings, no held coloration, and a missing or empty field all fall through to the
    // embedded name.
    if (settings)
        if (const NColorationSettings* held = settings->GetHeldColoration())
            if (held->GetString("Location", location) && !location.GetUtf8().empty())
                return location.GetUtf8();
    return NColoration::LocationName(NColoration::kLocationEmbedded);
}

void ConvertOldColoration(NColoration& coloration, const std::string& location)
{
    // Run this once per coloration: each call cuts another character, so "Inks" becomes "Ink" and
    // then "In".
    NString name;
    coloration.GetString("Name", name);
    coloration.SetString("Name", NString(WithoutLastCharacter(name.GetUtf8()), NString::kEncodingUTF8));
    UnlockColoration(coloration);
    coloration.SetCString("Location", location.c_str());
    coloration.SetCString("v80tov81", "Y");
}

ColorationLockQuestions PluginLockQuestions(wxControl* item)
{
    // The callbacks capture these two pointers by value and not the item, so they can be kept
    // after this call for as long as the plug-in reference and the window exist.
    SPPlugin* ref = item ? sADMItem.GetPluginRef(item) : nullptr;
    wxDialog* window = item ? sADMItem.GetDialog(item) : nullptr;
    const auto yesNo = [ref, window](int32_t question) {
        return [ref, window, question] {
            const std::string text = AlertMessageText(GetPluginString(ref, question));
            return sADMBasic.YesNoAlert(text.c_str(), window) == 1;
        };
    };
    ColorationLockQuestions questions;
    questions.lock = [ref, window](NString& password) {
        ColorLibraryLockDialog dialog;
        const int32_t result = dialog.Modal(ref, nullptr, kLockDialogID, 0, 0, window);
        // The caller's string is written only on 1; after any other result it keeps its old
        // content.
        if (result == 1)
            password = dialog.password;
        return result;
    };
    questions.unlock = [ref, window](const std::vector<NString>& accepted, NString& typed) {
        ColorLibraryUnlockDialog dialog;
        for (const NString& value : accepted)
            dialog.AddAcceptedPassword(value);
        const int32_t result = dialog.Modal(ref, nullptr, kUnlockDialogID, 0, 0, window);
        if (result == 1)
            typed = dialog.password;
        return result;
    };
    questions.oldFormat = [ref, window] {
        const std::string convert = GetPluginString(ref, kConvertButton, 64);
        const std::string duplicate = GetPluginString(ref, kDuplicateButton, 64);
        // The convert text goes first and the duplicate text second, matching the answers 1 and 0
        // that UnlockColorationForEdit switches on.
        sADMBasic.SetAlertButtonText(convert.c_str(), duplicate.c_str(), "");
        const std::string text = AlertMessageText(GetPluginString(ref, kOldFormatQuestion));
        return int32_t(sADMBasic.QuestionAlert(text.c_str(), window));
    };
    questions.noPassword = yesNo(kNoPasswordQuestion);
    questions.channel = yesNo(kChannelLockQuestion);
    return questions;
}

ColorationUnlock UnlockColorationForEdit(NColoration& coloration, const ColorationLockQuestions& questions,
                                         const std::string& defaultLocation)
{
    ColorationUnlock result;
    result.mayUnlock = ColorationLocation(coloration) != NColoration::kLocationRemote;
    if (ColorationLocation(coloration) == NColoration::kLocationBinary) {
        // An unset callback counts as -1 and takes the default branch, which leaves the coloration
        // as it is.
        switch (questions.oldFormat ? questions.oldFormat() : -1) {
        case 0:
            // Returns before the lock is looked at, so the original stays locked and unchanged.
            result.duplicated = true;
            return result;
        case 1:
            // The conversion also removes the lock, so the test below finds "LockEdit" off and no
            // second question follows.
            ConvertOldColoration(coloration, defaultLocation);
            result.changed = true;
            break;
        default:
            result.mayUnlock = false;
            break;
        }
    }
    if (IsEditLocked(coloration) && result.mayUnlock) {
        NString password;
        coloration.GetString("Password", password);
        NString typed;
        // An unset callback counts as a refusal. After a refusal mayUnlock stays true and
        // "LockEdit" stays on, so the caller has to read the lock itself to know whether editing
        // is open.
        const bool unlocked = password.GetUtf8().empty()
                                  ? questions.noPassword && questions.noPassword()
                                  : questions.unlock && questions.unlock({password}, typed) == 1;
        if (unlocked) {
            UnlockColoration(coloration);
            result.changed = true;
        }
    }
    return result;
}
