/*
 * Runs the modal coverage dialog on behalf of its client, which owns the channel data and does the
 * counting. Init sizes the window, builds the popup, list and button panes from the client's state
 * and starts a one-shot timer; its tick reaches ComputeOnce, which has the client count and then
 * repaints. Notify turns user events into a stored export mode, a resize, a cancel or MakeReport,
 * which settles the path before the client writes anything. OnDestroy stops a pending timer, saves
 * the bounds and drops the panes.
 */
#include "plugins/inkovar/InkovarDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/inkovar/CChnlViewItem.h"
#include "plugins/inkovar/CLayoutFillFromChnlViewList.h"
#include "plugins/inkovar/ChnlViewListGroup.h"
#include "plugins/inkovar/InkovarKeys.h"

#include <wx/dialog.h>

#include <cstring>

namespace {

constexpr int32_t kSmallFont = 1;
constexpr int32_t kLogoPicture = 16000;

bool AskWithSaveDialog(wxDialog* owner, std::string& path, const char* extension)
{
    // The zeroed struct and the copy limits of size minus one keep both strings terminated, even
    // when the extension fills the field.
    FileDialogFilter filter{};
    std::strncpy(filter.description, extension, sizeof filter.description - 1);
    std::strncpy(filter.extension, extension, sizeof filter.extension - 1);
    if (RunSaveFileDialog(owner, nullptr, path, &filter, 1, 1, nullptr) != 0)
        return false;
    path = UnmarkedText(path.c_str());
    return true;
}

InkovarDialog::SaveQuestion& CurrentSaveQuestion()
{
    // A function-local static is built on first use, so the question is ready however early it is
    // replaced. All dialogs share it.
    static InkovarDialog::SaveQuestion question = AskWithSaveDialog;
    return question;
}

// Returns -1 when the item, its list or an active entry is missing. Notify stores the result
// directly as the export mode, so the popup's entry order must match the mode numbers.
int32_t SelectedIndex(wxControl* item)
{
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    return active ? jovADMEntrySuite().GetIndex(active) : -1;
}

std::string WithoutExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // Only a dot inside the last path part, and not at its start, begins an extension: "/a.b/plan"
    // and "/a/.plan" come back unchanged, "/a/plan.psd" gives "/a/plan". Without a slash, npos + 1
    // wraps to 0, so the last test also covers a bare ".plan".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return path;
    return path.substr(0, dot);
}

} // namespace

InkovarDialog::InkovarDialog(InkovarDialogClient& client) : m_plugin(client) {}

InkovarDialog::~InkovarDialog()
{
    // Repeats what OnDestroy does; resetting pointers that are already empty has no effect.
    DeletePanes();
}

void InkovarDialog::SetSaveQuestion(SaveQuestion question)
{
    // An empty question restores the built-in one, so MakeReport never calls an empty
    // std::function, which would throw.
    CurrentSaveQuestion() = question ? std::move(question) : SaveQuestion(AskWithSaveDialog);
}

std::string InkovarDialog::ProposedReportPath(const std::string& documentPath, const std::string& title,
                                              const char* extension)
{
    // With "xml", "/art/plan.psd" becomes "/art/plan.xml"; with no path and the title "Draft",
    // "txt" gives "Draft.txt".
    return WithoutExtension(documentPath.empty() ? title : documentPath) + "." + extension;
}

void InkovarDialog::DeletePanes()
{
    m_list.reset();
    m_formatPane.reset();
    m_makePane.reset();
    m_cancelPane.reset();
}

int32_t InkovarDialog::Init()
{
    const GlobalsADMItem globals;
    // Scaling comes before the bounds are read, so the size limits and the resize baseline below
    // hold the scaled size.
    ScaleDialogToScreen(m_dialog);
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(m_dialog, &bounds);
    // Fixed width; it grows only downwards.
    sADMDialog.SetMinWidth(m_dialog, bounds.right - bounds.left);
    sADMDialog.SetMaxWidth(m_dialog, bounds.right - bounds.left);
    sADMDialog.SetMinHeight(m_dialog, bounds.bottom - bounds.top);
    // The baseline that OnResize measures against. It must be set before saved bounds are restored
    // further down, since that step can call OnResize.
    m_bounds = bounds;

    sADMDialog.SetText(m_dialog, kInkovarProductName);
    StyleDialogItems(m_dialog);
    for (int32_t id : {kChannelCaption, kAmountCaption, kCoverageCaption})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id)) {
            sADMItem.SetFont(item, ADMFont(kSmallFont));
            FitItemToText(item);
        }
    StyleSeparatorLine(sADMDialog.GetItem(m_dialog, kSeparator));
    SetLogoAndVersionText(m_dialog, kLogo, kVersion, kInkovarVersionText, "", kLogoPicture, 10);
    if (wxControl* caption = sADMDialog.GetItem(m_dialog, kFormatCaption))
        sADMItem.SetJustify(caption, ADMJustify(2));

    if (wxControl* format = sADMDialog.GetItem(m_dialog, kFormat)) {
        InsertPopupEntryFromResource(format, inkovar_keys::kTextFile, 0, nullptr, 0);
        InsertPopupEntryFromResource(format, inkovar_keys::kXmlFile, 1, nullptr, 0);
        // Only modes 0 and 1 have a popup entry. With another mode the pane gets -1 and no entry
        // is selected here.
        const int32_t mode = m_plugin.ExportMode();
        m_formatPane = std::make_unique<PopupPane>(format, mode == 0 || mode == 1 ? mode : -1, nullptr);
        if (mode == 0 || mode == 1)
            SelectPopupEntry(format, mode);
    }

    // The record borrows the client's objects. They must exist before Init runs and stay alive
    // until the list group is gone.
    ChnlViewListGroup::Record record;
    record.listItem = kList;
    record.controller = m_plugin.Controller();
    record.marks = m_plugin.Marks();
    record.layout = m_plugin.RowLayout();
    record.filler = m_plugin.Filler();
    m_list = std::make_unique<ChnlViewListGroup>(this, record, kScrollBar);

    sADMDialog.SetDefaultItemID(m_dialog, kMake);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    if (wxControl* make = sADMDialog.GetItem(m_dialog, kMake))
        m_makePane = std::make_unique<PushButtonPane>(make, nullptr);
    if (wxControl* cancel = sADMDialog.GetItem(m_dialog, kCancel))
        m_cancelPane = std::make_unique<PushButtonPane>(cancel, nullptr);

    // Restored bounds can differ from the initial size, so the items are moved to match at once.
    // The list has to exist by now or it would not be lengthened.
    if (RestoreDialogBounds(m_dialog, kInkovarDialogPositionKey))
        OnResize();
    else
        CenterDialogOnWorkspace(m_dialog);
    SetPanelBackground(m_dialog);
    m_timer =
        sADMDialog.CreateTimer(m_dialog, kFirstComputeMilliseconds, 0, &FirstComputeTimerProc, nullptr, 0);
    return BaseADMDialog::Init();
}

int InkovarDialog::FirstComputeTimerProc(wxDialog* dialog, wxTimer*)
{
    // The user data is read as the base class and then checked down to this one; a null result
    // makes the tick do nothing.
    auto* self = dynamic_cast<InkovarDialog*>(static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog)));
    if (self) {
        // The timer ends with this tick and deletes itself.
        self->m_timer = nullptr;
        self->ComputeOnce();
    }
    return 0;
}

void InkovarDialog::ComputeOnce()
{
    // The first flag turns away a nested call while the client is still counting, the second any
    // call after that.
    if (m_computing || m_computed)
        return;
    m_computing = true;
    m_plugin.ComputeCoverage();
    m_computing = false;
    m_computed = true;
    // The rows were drawn before the counts existed, so the whole dialog is repainted.
    if (m_dialog)
        sADMDialog.Invalidate(m_dialog);
}

void InkovarDialog::MakeReport()
{
    const int32_t mode = m_plugin.ExportMode();
    if (mode == 0 || mode == 1) {
        const char* extension = mode == 1 ? "xml" : "txt";
        std::string path = ProposedReportPath(m_plugin.DocumentPath(), m_plugin.DocumentTitle(), extension);
        // A cancelled question returns before the path, the preference or the report is touched.
        // Modes other than 0 and 1 skip the question altogether.
        if (!CurrentSaveQuestion()(m_dialog, path, extension))
            return;
        // The writer puts the extension back.
        m_plugin.SetOutputPath(WithoutExtension(path));
    }
    PrefSetLong(kInkovarExportModeKey, mode);
    // The client keeps the report's result itself; the dialog closes with kMake whatever that
    // result is.
    m_plugin.ReportFromDialog();
    sADMDialog.EndModal(m_dialog, kMake, 0);
}

void InkovarDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    // A bounds change without an item is taken as the dialog's own. Those that name an item do not
    // cause a new layout.
    if (notifiers.IsNotifierType(notifier, kADMBoundsChangedNotifier) && !notifiers.GetItem(notifier)) {
        OnResize();
        sADMDialog.Invalidate(m_dialog);
    }
    wxControl* item = notifiers.GetItem(notifier);
    if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kMake:
            MakeReport();
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kFormat:
            m_plugin.SetExportMode(SelectedIndex(item));
            break;
        default:
            break;
        }
    }
    // The base class sees every notification, including those handled above.
    BaseADMDialog::Notify(notifier);
}

void InkovarDialog::OnResize()
{
    int32_t dx = 0, dy = 0;
    // dx and dy take the change against m_bounds. Adding them to both edges moves an item without
    // resizing it: with dy = 40, top 100 and bottom 120 become 140 and 160.
    DialogSizeChange(m_dialog, m_bounds, dx, dy);
    if (dx == 0 && dy == 0)
        return;
    for (int32_t id : {kMake, kCancel, kFormat, kFormatCaption, kSeparator})
        if (wxControl* control = sADMDialog.GetItem(m_dialog, id)) {
            _t_ADMRect r{};
            sADMItem.GetBoundsRect(control, &r);
            r.left += dx;
            r.right += dx;
            r.top += dy;
            r.bottom += dy;
            sADMItem.SetBoundsRect(control, &r);
        }
    // The list is empty before Init builds it and after DeletePanes.
    if (m_list)
        m_list->ResizeBy(dx, dy);
}

void InkovarDialog::OnDestroy()
{
    // The tick clears m_timer, so only a timer that has not fired yet is aborted. Without this it
    // could fire for a dialog being torn down.
    if (m_timer)
        sADMDialog.AbortTimer(m_dialog, m_timer);
    m_timer = nullptr;
    SaveDialogBounds(m_dialog, kInkovarDialogPositionKey);
    DeletePanes();
}

int32_t RunInkovarDialog(InkovarDialogClient& client, SPPlugin* plugin, int32_t dialogID)
{
    // The object lives just for the modal call, so the client must outlive that call and nothing
    // may keep a pointer to the dialog.
    InkovarDialog dialog(client);
    return dialog.Modal(plugin, nullptr, dialogID, 0, 0, nullptr);
}
