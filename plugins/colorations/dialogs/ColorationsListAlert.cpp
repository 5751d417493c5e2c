/*
 * Shows a modal notice that lists files under a message. The folder is taken from the first path
 * alone and the list shows bare names, so the text is only complete when the paths share one
 * folder. Init records the dialog's bounds as the starting point; later size notifications reach
 * OnResize, which moves or stretches the three items by the difference.
 */
#include "plugins/colorations/dialogs/ColorationsListAlert.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"

#include <wx/dialog.h>

namespace {

// The slash stays with the folder: "/a/b.xcm" gives "/a/", and a path without a slash gives an
// empty text.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The counterpart of FolderOf: "/a/b.xcm" gives "b.xcm", so the two parts joined are the path
// again.
std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// dx moves both side edges and keeps the width, while growX and growY move only the right and the
// bottom edge. An item from 10 to 110 goes to 30 to 130 with dx 20, but to 10 to 130 with growX
// 20.
void Shift(wxControl* item, int32_t dx, int32_t growX, int32_t growY)
{
    if (!item)
        return;
    _t_ADMRect r{};
    sADMItem.GetBoundsRect(item, &r);
    r.left += dx;
    r.right += dx + growX;
    r.bottom += growY;
    sADMItem.SetBoundsRect(item, &r);
}

} // namespace

ColorationsListAlert::ColorationsListAlert(std::string message, std::vector<std::string> paths)
    : m_message(std::move(message)), m_paths(std::move(paths))
{
}

ColorationsListAlert::~ColorationsListAlert() = default;

std::string ColorationsListAlert::MessageText(const std::string& message,
                                              const std::vector<std::string>& paths)
{
    // The line break is there even when the list is empty and no folder follows.
    return message + "\n" + (paths.empty() ? std::string() : FolderOf(paths.front()));
}

std::string ColorationsListAlert::FilesText(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths) {
        if (!text.empty())
            text += "\n";
        text += NameOf(path);
    }
    return text;
}

int32_t ColorationsListAlert::Init()
{
    const GlobalsADMItem globals; // the panel colours are read while held
    // These first bounds serve twice: as the smallest size allowed and as the reference for the
    // first resize.
    sADMDialog.GetBoundsRect(m_dialog, &m_bounds);
    sADMDialog.SetMinWidth(m_dialog, m_bounds.right - m_bounds.left);
    sADMDialog.SetMinHeight(m_dialog, m_bounds.bottom - m_bounds.top);
    StyleDialogItems(m_dialog);
    SetItemTextUTF8(sADMDialog.GetItem(m_dialog, kMessage), MessageText(m_message, m_paths));
    SetItemTextUTF8(sADMDialog.GetItem(m_dialog, kFiles), FilesText(m_paths));
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kContinue)) {
        sADMDialog.SetDefaultItemID(m_dialog, kContinue);
        m_continuePane = std::make_unique<PushButtonPane>(item, nullptr);
    }
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void ColorationsListAlert::OnResize()
{
    int32_t dx = 0, dy = 0;
    DialogSizeChange(m_dialog, m_bounds, dx, dy);
    // Shift adds to the items' present bounds, so each change of size must be applied just once.
    if (dx == 0 && dy == 0)
        return;
    Shift(sADMDialog.GetItem(m_dialog, kContinue), dx, 0, 0);
    Shift(sADMDialog.GetItem(m_dialog, kMessage), 0, dx, 0);
    Shift(sADMDialog.GetItem(m_dialog, kFiles), 0, dx, dy);
}

void ColorationsListAlert::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    // A bounds change without an item concerns the dialog itself; one that carries an item does
    // not start the layout.
    if (!item && notifiers.IsNotifierType(notifier, kADMBoundsChangedNotifier)) {
        OnResize();
        sADMDialog.Invalidate(m_dialog);
    } else if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier) &&
               sADMItem.GetID(item) == kContinue) {
        sADMDialog.EndModal(m_dialog, kContinue, 0);
    }
    BaseADMDialog::Notify(notifier);
}

// Releases the pane at this point instead of leaving it to the alert object, which lives on until
// ShowColorationsListAlert returns.
void ColorationsListAlert::OnDestroy()
{
    // The button's pane goes with the dialog.
    m_continuePane.reset();
}

void ShowColorationsListAlert(SPPlugin* plugin, const std::string& message,
                              const std::vector<std::string>& paths)
{
    ColorationsListAlert alert(message, paths);
    alert.Modal(plugin, nullptr, kColorationsListAlertID, 0, 0, nullptr);
}
