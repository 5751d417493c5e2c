/*
 * Shows a large preview of the drape and, on Make, runs the simulation into a document under the
 * name typed. The caller's run record supplies the target document, the preview's data and the
 * routine that does the work, and receives the final name. Init switches the drape to the display
 * the preview needs, builds the panes and then grows the window to the workspace. Make settles a
 * clash with an open document, calls the routine and closes the dialog. The drape's own display
 * settings are put back by OnDestroy or, failing that, by the destructor.
 */
#include "plugins/drapescope/ui/DrapescopeSimulationDialog.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/DrapescopeChecks.h"
#include "plugins/drapescope/DrapescopeDialogItems.h"
#include "plugins/drapescope/ui/DrapescopeDialogRules.h"
#include "plugins/drapescope/ui/DrapescopeGroups.h"

#include <wx/dialog.h>

namespace {

constexpr int32_t kNameBytes = 256;
// Stands in as the result when the run record has no routine, so that case reaches the same
// failure alert as a failed run.
constexpr int32_t kNoRoutine = int32_t(0x5061726D); // 'Parm'

int32_t Width(const _t_ADMRect& r)
{
    return r.right - r.left;
}

int32_t Height(const _t_ADMRect& r)
{
    return r.bottom - r.top;
}

void MoveItemBy(wxDialog* dialog, int32_t id, int32_t dh, int32_t dv)
{
    // An item the dialog does not have is skipped; the others keep their size and only change
    // position.
    if (wxControl* item = sADMDialog.GetItem(dialog, id)) {
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(item, &bounds);
        sADMItem.Move(item, bounds.left + dh, bounds.top + dv);
    }
}

// The target again, found by its ID: closing another document moves the indexes.
void SelectTarget(int32_t targetID)
{
    gCurrentDocumentIndex = 0;
    const int32_t index = PSFindDocumentByID(targetID);
    // An index of 0 or less means the target was not found, and the selection is then left alone.
    if (index > 0)
        PSSelectDocument(index);
}

} // namespace

DrapescopeSimulationDialog::DrapescopeSimulationDialog(DrapescopeSimulationRun& run)
    : CBroadcaster(GetGlobalDataController()), m_run(run)
{
}

DrapescopeSimulationDialog::~DrapescopeSimulationDialog()
{
    DeletePanes();
    RestoreDrape();
}

void DrapescopeSimulationDialog::DeletePanes()
{
    // The preview has to leave the listener list before it is deleted, or a later broadcast would
    // reach a dangling pointer.
    if (m_preview)
        RemoveListener(m_preview);
    delete m_make;
    delete m_cancel;
    delete m_progress;
    delete m_preview;
    m_make = m_cancel = nullptr;
    m_progress = nullptr;
    m_preview = nullptr;
}

void DrapescopeSimulationDialog::RestoreDrape()
{
    // Called from both OnDestroy and the destructor; the flag lets only the first call act, so a
    // display mode set after the window closed is not overwritten.
    if (m_drapeSaved && m_run.drape)
        m_run.drape->SetDisplay(m_savedMode, m_savedSmooth);
    m_drapeSaved = false;
}

int32_t DrapescopeSimulationDialog::Init()
{
    const GlobalsADMItem globals;
    // The preview shows what Make writes: colour or texture, at high quality.
    if (m_run.drape) {
        // Both settings are saved before SetDisplay replaces them, and the flag records that there
        // is something to restore.
        m_savedMode = m_run.drape->GetDisplayMode();
        m_savedSmooth = m_run.drape->GetSmooth();
        m_drapeSaved = true;
        m_run.drape->SetDisplay(2, 1);
    }
    m_pluginRef = sADMDialog.GetPluginRef(m_dialog);
    ScaleDialogToScreen(m_dialog);
    sADMDialog.GetLocalRect(m_dialog, &m_local);
    // The size before Grow becomes the minimum, so the window cannot be made smaller than its
    // original layout.
    sADMDialog.SetMinWidth(m_dialog, Width(m_local));
    sADMDialog.SetMinHeight(m_dialog, Height(m_local));

    StyleDialogItems(m_dialog, {kMake, kCancel, kName, kNameLabel, kProgress});
    for (const int32_t id : {int32_t(kMake), int32_t(kCancel), int32_t(kNameLabel)})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            ColorPanelItem(item);
    if (wxControl* label = sADMDialog.GetItem(m_dialog, kNameLabel))
        sADMItem.SetJustify(label, ADMJustify(2));
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kName))
        SetItemTextUTF8(name, m_run.name);

    auto item = [this](int32_t id) { return sADMDialog.GetItem(m_dialog, id); };
    const PreviewItems items{item(5), item(6), item(7), item(8), item(9), item(10), item(11)};
    // Without a chain in the run record there is no preview, and m_preview stays null.
    if (items.preview && m_run.preview.chain) {
        m_preview = new DrapescopePreviewGroup(
            this, items, ZoomPopupRecord{item(kZoomPopup), 16130, 16131, 16132}, m_run.preview);
        // Must come before Grow, whose resize message is how the preview learns of the new size.
        AddListener(m_preview);
        if (PreviewPane* pane = m_preview->GetPreviewPane()) {
            _t_ADMRect area{};
            sADMItem.GetLocalRect(items.preview, &area);
            pane->ZoomTo(0, 0,
                         SimulationFitZoom(Width(area), Height(area), m_run.preview.documentWidth,
                                           m_run.preview.documentHeight),
                         true);
        }
    }
    if (wxControl* bar = item(kProgress)) {
        m_progress = new ProgressBarPlusPane(bar, nullptr);
        // The bar stays hidden in the dialog until a run needs it.
        m_progress->HideProgress();
    }
    Grow();

    // Neither Enter nor Escape makes or closes anything.
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, 0);
    for (const int32_t id : {int32_t(kMake), int32_t(kCancel)})
        if (wxControl* button = item(id)) {
            (id == kMake ? m_make : m_cancel) = new PushButtonPane(button, nullptr);
            sADMItem.Activate(button, 0);
        }
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void DrapescopeSimulationDialog::Grow()
{
    _t_ADMRect workspace{};
    // With no workspace bounds the dialog keeps its original size and layout.
    if (!QueryWorkspaceBounds(workspace))
        return;
    _t_ADMRect before{};
    sADMDialog.GetBoundsRect(m_dialog, &before);
    const _t_ADMRect wanted{workspace.top + kWorkspaceMargin, workspace.left + kWorkspaceMargin,
                            workspace.bottom - kWorkspaceMargin, workspace.right - kWorkspaceMargin};
    sADMDialog.SetBoundsRect(m_dialog, &wanted);
    _t_ADMRect after{};
    sADMDialog.GetBoundsRect(m_dialog, &after);
    // Measured from the bounds the window really took, not from those asked for, so the items
    // still line up if the request was not met in full.
    const int32_t dh = Width(after) - Width(before), dv = Height(after) - Height(before);
    // The buttons follow the bottom right corner, the name and its label only the bottom edge. The
    // progress bar takes half the added width to stay centred: 400 pixels wider moves it by 200.
    MoveItemBy(m_dialog, kMake, dh, dv);
    MoveItemBy(m_dialog, kCancel, dh, dv);
    MoveItemBy(m_dialog, kName, 0, dv);
    MoveItemBy(m_dialog, kNameLabel, 0, dv);
    MoveItemBy(m_dialog, kProgress, dh / 2, dv);
    if (dh != 0 || dv != 0) {
        // Both distances travel in one packed integer, passed by the address of a local that is
        // valid only during the broadcast.
        int32_t packed = PackPanePoint(dh, dv);
        BroadcastMessage(kPaneResizeBy, &packed);
    }
    sADMDialog.GetLocalRect(m_dialog, &m_local);
}

void DrapescopeSimulationDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    // Typing in the name field needs no handling here, because Make reads the field when it is
    // pressed.
    if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        const int32_t id = sADMItem.GetID(item);
        if (id == kMake)
            Make();
        else if (id == kCancel)
            sADMDialog.EndModal(m_dialog, kCancel, 1);
    }
    BaseADMDialog::Notify(notifier);
}

void DrapescopeSimulationDialog::Make()
{
    wxControl* field = sADMDialog.GetItem(m_dialog, kName);
    // Without a name field the name from the run record is used. Either one is normalised first,
    // so the search for an open document uses the same form as the run.
    const std::string name = NormalisedDocumentName(field ? GetItemTextUTF8(field, kNameBytes) : m_run.name);
    const int32_t open = PSFindDocumentByTitle(name.c_str());
    if (open > 0) {
        // The document the command runs on is never the one replaced.
        if (open == PSFindDocumentByID(m_run.targetID)) {
            sADMBasic.Beep();
            return;
        }
        // Any answer but 1 goes back to the open dialog with nothing closed, so another name can
        // be typed.
        if (AskQuestionResource(m_pluginRef, kReplaceQuestion, m_dialog) != 1)
            return;
        try {
            // The close call names no document and relies on the selection, so it runs only when
            // selecting the old one succeeded.
            if (PSSelectDocument(open) == 0)
                PSCloseDocument(&RequireActionControlSuite(), &RequireDescriptorSuite());
        } catch (...) {
            tvrk::TellCurrentFailure("DrapescopeSimulationDialog::Make");
            // Without the host's suites the run below reports the failure.
        }
        // Done whether or not the close worked, since the selection may have moved to the document
        // being replaced and the run needs the target.
        SelectTarget(m_run.targetID);
    }
    // Stored before the run, because RunSimulation passes m_run.name to the routine; the caller
    // finds the final name there too.
    m_run.name = name;
    int32_t result = 0;
    try {
        result = RunSimulation();
    } catch (...) {
        tvrk::TellCurrentFailure("DrapescopeSimulationDialog::Make");
        // An exception is turned into an error code, so it takes the same path as a failed result
        // and does not escape through the dialog's event handling.
        result = psapi::kPSUserCanceledErr;
    }
    // The alert comes before EndModal because it uses this dialog as its parent.
    if (result != 0) {
        SelectTarget(m_run.targetID);
        ShowErrorAlertResourceNumber(m_pluginRef, kRunFailed, result, m_dialog);
    }
    // Reached after a failed run as well, so the answer for Make says that the button was carried
    // through, not that a document was made.
    sADMDialog.EndModal(m_dialog, kMake, 0);
}

int32_t DrapescopeSimulationDialog::RunSimulation()
{
    if (!m_run.make)
        return kNoRoutine;
    // The progress pane is null when the dialog has no bar item, so the routine has to accept
    // that.
    return m_run.make(m_run.name, m_progress);
}

void DrapescopeSimulationDialog::OnDestroy()
{
    // The preview is gone before the drape's display changes back, so it never shows the restored
    // mode.
    DeletePanes();
    RestoreDrape();
    BaseADMDialog::OnDestroy();
}

int32_t RunDrapescopeSimulationDialog(SPPlugin* plugin, DrapescopeSimulationRun& run)
{
    // The dialog keeps a reference to run, which therefore has to live until the modal call has
    // returned.
    DrapescopeSimulationDialog dialog(run);
    const int32_t answer =
        dialog.Modal(plugin, nullptr, DrapescopeSimulationDialog::kDialogID, 0, 0, nullptr);
    // Answers other than 1 and 2, such as a dialog that could not be run, are folded into -1,
    // giving the caller three cases to tell apart.
    return answer == 1 || answer == 2 ? answer : -1;
}
