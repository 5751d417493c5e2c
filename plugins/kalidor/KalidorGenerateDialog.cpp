/*
 * Asks which of three kinds of output to generate and hands the answer back through the caller's
 * variable. Init turns the incoming code into a mode and checks the matching radio button, Choose
 * follows the user's clicks in m_mode, and OK converts the mode back into a code. Until OK the
 * caller's variable is untouched, so Cancel keeps the earlier choice.
 */
#include "plugins/kalidor/KalidorGenerateDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"

namespace {

// The radio item of each mode of the dialog.
constexpr int32_t kRadioOfMode[3] = {KalidorGenerateDialog::kSeparations, KalidorGenerateDialog::kColoration,
                                     KalidorGenerateDialog::kHybrid};

} // namespace

// Keeps a reference, not a copy, so the caller's variable must outlive the dialog.
KalidorGenerateDialog::KalidorGenerateDialog(GenerationMode& generationMode)
    : m_generationMode(generationMode)
{
}

KalidorGenerateDialog::~KalidorGenerateDialog()
{
    DeletePanes();
}

// A code other than coloration or hybrid counts as separations, so an unknown recorded value still
// gives a usable selection.
int32_t KalidorGenerateDialog::ModeOf(GenerationMode code)
{
    return code == kGenerateColoration ? kModeColoration
           : code == kGenerateHybrid   ? kModeHybrid
                                       : kModeSeparations;
}

// Reverses ModeOf for the three known modes, with the same fallback to separation.
GenerationMode KalidorGenerateDialog::CodeOf(int32_t mode)
{
    return mode == kModeColoration ? kGenerateColoration
           : mode == kModeHybrid   ? kGenerateHybrid
                                   : kGenerateSeparation;
}

void KalidorGenerateDialog::DeletePanes()
{
    delete m_okPane;
    delete m_cancelPane;
    m_okPane = m_cancelPane = nullptr;
    // The loop variable is a reference to the pointer, so the array's own entries are cleared and
    // a second call from the destructor deletes nothing twice.
    for (RadioButtonPane*& pane : m_radios) {
        delete pane;
        pane = nullptr;
    }
}

int32_t KalidorGenerateDialog::Init()
{
    // The panel colours are read while this holds them.
    const GlobalsADMItem globals;
    m_mode = ModeOf(m_generationMode);
    StyleDialogItems(m_dialog);
    // The loop index is compared with ModeOf's result, so kRadioOfMode must keep the order of the
    // mode constants. For a hybrid code only the third button starts checked.
    for (int32_t mode = 0; mode < 3; ++mode)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, kRadioOfMode[mode]))
            m_radios[mode] = new RadioButtonPane(item, mode == m_mode, nullptr);
    sADMDialog.SetDefaultItemID(m_dialog, kOK);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    if (wxControl* ok = sADMDialog.GetItem(m_dialog, kOK))
        m_okPane = new PushButtonPane(ok, nullptr);
    if (wxControl* cancel = sADMDialog.GetItem(m_dialog, kCancel))
        m_cancelPane = new PushButtonPane(cancel, nullptr);
    RestoreDialogBounds(m_dialog, kPositionKey);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void KalidorGenerateDialog::Choose(int32_t mode)
{
    m_mode = mode;
    // All three buttons are set on each click, the chosen one on and the others off, so
    // exclusivity comes from this loop.
    for (int32_t m = 0; m < 3; ++m)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, kRadioOfMode[m]))
            sADMItem.SetBooleanValue(item, m == mode);
}

void KalidorGenerateDialog::Notify(jovADMNotifier* notifier)
{
    if (jovADMNotifierSuite2().IsNotifierType(notifier, kADMShowWindowNotifier)) {
        // The focus goes to the hidden field so that no radio button holds it.
        if (wxControl* focus = sADMDialog.GetItem(m_dialog, kFocus)) {
            sADMItem.Activate(focus, 1);
            sADMItem.SelectAll(focus);
        }
    }
    // Some notifications may carry no item, so the pointer is tested before its ID is read.
    wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
    if (item && jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kSeparations:
            Choose(kModeSeparations);
            break;
        case kHybrid:
            Choose(kModeHybrid);
            break;
        case kColoration:
            Choose(kModeColoration);
            break;
        case kOK:
            // The only write to the caller's variable, done before the modal loop ends so that the
            // result is ready when the caller resumes.
            m_generationMode = CodeOf(m_mode);
            sADMDialog.EndModal(m_dialog, kOK, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

void KalidorGenerateDialog::OnDestroy()
{
    DeletePanes();
    // The position is saved after OK and Cancel alike, under the key Init restores from.
    SaveDialogBounds(m_dialog, kPositionKey);
}
