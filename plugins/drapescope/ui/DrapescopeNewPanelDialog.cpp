/*
 * Runs a modal dialog that edits the name, mask and shadows of a panel the caller owns. Init fills
 * the name field and builds the popup and button panes; Notify then writes each name change
 * straight into the panel and ends the dialog on OK or Cancel. Nothing is held back until OK, so
 * Cancel ends with its own result but restores no earlier values here.
 */
#include "plugins/drapescope/ui/DrapescopeNewPanelDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/DrapescopeDialogItems.h"
#include "plugins/drapescope/ui/DrapescopeChannelPopups.h"

// The panel is held by reference and must outlive the dialog; the channel list is copied, so the
// caller's span need not.
DrapescopeNewPanelDialog::DrapescopeNewPanelDialog(CDrapescopePanel& panel,
                                                   std::span<const PSChannelInfo> channels)
    : m_panel(panel), m_channels(channels.begin(), channels.end())
{
}

DrapescopeNewPanelDialog::~DrapescopeNewPanelDialog()
{
    DeletePanes();
}

// Called from both OnDestroy and the destructor; nulling the pointers makes the second call a
// no-op.
void DrapescopeNewPanelDialog::DeletePanes()
{
    delete m_ok;
    delete m_cancel;
    delete m_mask;
    delete m_shadows;
    m_ok = m_cancel = nullptr;
    m_mask = nullptr;
    m_shadows = nullptr;
}

int32_t DrapescopeNewPanelDialog::Init()
{
    const GlobalsADMItem globals;
    StyleDialogItems(m_dialog, {kOK, kCancel, kName, kMask, kShadows, 6, 7, 8, kLine});
    for (const int32_t id : {6, 7, 8})
        if (wxControl* label = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetJustify(label, ADMJustify(2));
    char name[256] = {};
    m_panel.GetName(name, sizeof name);
    if (wxControl* field = sADMDialog.GetItem(m_dialog, kName))
        SetItemTextUTF8(field, UnmarkedText(name));
    if (wxControl* mask = sADMDialog.GetItem(m_dialog, kMask)) {
        m_mask = new DrapescopeMaskPopupPane(mask, m_channels);
        // The constructor gets only the item and channels, so this message is what tells the popup
        // which panel to edit.
        m_mask->ListenToMessage(drapescope_messages::kCurrentPanel, &m_panel);
    }
    if (wxControl* shadows = sADMDialog.GetItem(m_dialog, kShadows)) {
        m_shadows = new DrapescopeShadowsPopupPane(shadows, m_channels);
        m_shadows->ListenToMessage(drapescope_messages::kCurrentPanel, &m_panel);
    }
    MakeButtonPanes(m_dialog, m_ok, m_cancel);
    RestoreDialogBounds(m_dialog, kPositionKey);
    return BaseADMDialog::Init();
}

void DrapescopeNewPanelDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    // Selecting the whole name on show lets the first keystroke replace it.
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier))
        if (wxControl* field = sADMDialog.GetItem(m_dialog, kName)) {
            sADMItem.Activate(field, 1);
            sADMItem.SelectAll(field);
        }
    if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        // OK ends with 1 and false, Cancel with 2 and true.
        const int32_t id = sADMItem.GetID(item);
        if (id == kName)
            m_panel.SetName(GetItemTextUTF8(item).c_str()); // the panel cuts it to 63 bytes
        else if (id == kOK || id == kCancel)
            sADMDialog.EndModal(m_dialog, id, id == kCancel);
    }
    BaseADMDialog::Notify(notifier);
}

void DrapescopeNewPanelDialog::OnDestroy()
{
    DeletePanes();
    SaveDialogBounds(m_dialog, kPositionKey);
}
