/*
 * Shows a message with a box that can silence it for good. ShowMessageInfo is the way in: it
 * checks the preference first, runs the dialog only if needed, and stores the flag afterwards from
 * the answer and the box. Inside the dialog, Init fills the items and Notify copies the box's
 * state into m_doNotShow just before the dialog ends, since the caller asks for it when the modal
 * run is over.
 */
#include "plugins/colorations/dialogs/ColorationsMessageInfoDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/colorations/core/ColorationsPrefs.h"

#include <wx/dialog.h>

namespace {
constexpr int32_t kBoldFont = 5;
constexpr int32_t kCentred = 1;
} // namespace

ColorationsMessageInfoDialog::~ColorationsMessageInfoDialog()
{
    DeletePanes();
}

// Called from both OnDestroy and the destructor; the null pointers make the second call do
// nothing.
void ColorationsMessageInfoDialog::DeletePanes()
{
    delete m_continuePane;
    delete m_cancelPane;
    delete m_boxPane;
    m_continuePane = m_cancelPane = nullptr;
    m_boxPane = nullptr;
}

int32_t ColorationsMessageInfoDialog::Init()
{
    BaseADMDialog::Init();
    const GlobalsADMItem globals;
    ScaleDialogToScreen(m_dialog);
    StyleDialogItems(m_dialog);
    // Each item is looked up before use, so a dialog resource that lacks one of them still opens
    // with the rest.
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kTitleItem)) {
        sADMItem.SetFont(title, ADMFont(kBoldFont));
        sADMItem.SetJustify(title, ADMJustify(kCentred));
        SetItemTextUTF8(title, m_title);
    }
    if (wxControl* message = sADMDialog.GetItem(m_dialog, kMessageItem))
        SetItemTextUTF8(message, m_message);
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kDoNotShowBox))
        m_boxPane = new CheckBoxPane(box, 0, nullptr);
    sADMDialog.SetDefaultItemID(m_dialog, kContinue);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kContinue))
        m_continuePane = new PushButtonPane(item, nullptr);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kCancel))
        m_cancelPane = new PushButtonPane(item, nullptr);
    CenterDialogOnWorkspace(m_dialog);
    SetPanelBackground(m_dialog);
    return 0;
}

void ColorationsMessageInfoDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        if (id == kContinue || id == kCancel) {
            // The box is read here and not at each click, as only its final state counts. This
            // must come before EndModal, while the item can still be asked; without a box the
            // member keeps its false.
            if (wxControl* box = sADMDialog.GetItem(m_dialog, kDoNotShowBox))
                m_doNotShow = sADMItem.GetBooleanValue(box) != 0;
            // The last argument is true only for the cancel item, which sets a cancel apart from a
            // normal end.
            sADMDialog.EndModal(m_dialog, id, id == kCancel);
        }
    }
    BaseADMDialog::Notify(notifier);
}

void ColorationsMessageInfoDialog::OnDestroy()
{
    DeletePanes();
}

int32_t ShowMessageInfo(SPPlugin* plugin, int32_t dialogID, int32_t titleText, int32_t messageText,
                        const char* key)
{
    // A silenced message answers like a press on Continue, so callers need no separate case for
    // it.
    if (ColorationsPrefs::ReadFlag(key))
        return ColorationsMessageInfoDialog::kContinue;
    ColorationsMessageInfoDialog dialog(titleText ? GetPluginString(plugin, titleText) : std::string(),
                                        messageText ? GetPluginString(plugin, messageText) : std::string());
    const int32_t answer = dialog.Modal(plugin, nullptr, dialogID, 0, 0, nullptr);
    // Both conditions are needed. Continue with the box ticked writes the flag and the next call
    // returns 1 at once; Cancel with the box ticked writes nothing, and the message shows again.
    if (answer == ColorationsMessageInfoDialog::kContinue && dialog.DoNotShowAgain())
        ColorationsPrefs::WriteFlag(key, true);
    return answer;
}
