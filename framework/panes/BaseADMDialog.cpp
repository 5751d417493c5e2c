/*
 * Connects a dialog-manager dialog to a C++ object: static callbacks look the object up in the
 * dialog's user data and call its virtual methods. Create and Modal pass the object as user data
 * together with InitProc, which records the dialog and calls Init, where the remaining callbacks
 * are installed. Teardown can start on either side, by deleting a modeless object or by the
 * manager destroying the dialog, and m_dialog and m_modal decide who releases what.
 */
#include "framework/panes/BaseADMDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ModuleIcon.h"

#include <wx/dialog.h>
#include <wx/icon.h>

namespace {

BaseADMDialog* ObjectOf(wxDialog* dialog)
{
    return static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog));
}

} // namespace

int32_t BaseADMDialog::Init()
{
    // An override that does not call this version leaves the dialog without its draw, track and
    // notify callbacks, so those virtual methods are not reached.
    sADMDialog.SetDrawProc(m_dialog, &BaseADMDialog::DrawProc);
    sADMDialog.SetTrackProc(m_dialog, &BaseADMDialog::TrackProc);
    sADMDialog.SetNotifyProc(m_dialog, &BaseADMDialog::NotifyProc);
    sADMDialog.SetDestroyProc(m_dialog, &BaseADMDialog::DestroyProc);
    return 0;
}

void BaseADMDialog::Draw(NDrawer* drawer)
{
    sADMDialog.DefaultDraw(m_dialog, drawer);
}

int32_t BaseADMDialog::Track(jovADMTracker* tracker)
{
    return sADMDialog.DefaultTrack(m_dialog, tracker);
}

void BaseADMDialog::Notify(jovADMNotifier* notifier)
{
    sADMDialog.DefaultNotify(m_dialog, notifier);
}

void BaseADMDialog::OnDestroy() {}

BaseADMDialog::~BaseADMDialog()
{
    if (m_modal || !m_dialog)
        return;
    // The link is cut in both directions before Destroy. If the user data still pointed here,
    // DestroyProc would find the object and delete it a second time.
    wxDialog* dialog = m_dialog;
    m_dialog = nullptr;
    sADMDialog.SetUserData(dialog, nullptr);
    sADMDialog.SetDrawProc(dialog, nullptr);
    sADMDialog.SetNotifyProc(dialog, nullptr);
    sADMDialog.SetDestroyProc(dialog, nullptr);
    sADMDialog.Destroy(dialog);
}

wxDialog* BaseADMDialog::Create(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                                int32_t options, wxDialog* parent)
{
    m_dialog = sADMDialog.Create(plugin, name, dialogID, style, &BaseADMDialog::InitProc,
                                 &BaseADMDialog::DestroyProc, this, options, parent);
    return m_dialog;
}

int32_t BaseADMDialog::Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                             int32_t options, wxDialog* parent)
{
    // Set before the call because the dialog can be destroyed while Modal is still running;
    // DestroyProc would otherwise take the object for a modeless one and delete it.
    m_modal = 1;
    return sADMDialog.Modal(plugin, name, dialogID, style, &BaseADMDialog::InitProc,
                            &BaseADMDialog::DestroyProc, this, options, parent);
}

int BaseADMDialog::InitProc(wxDialog* dialog)
{
    BaseADMDialog* object = ObjectOf(dialog);
    if (!object)
        return 0;
    // Stored before Init, so that overrides of Init can already use m_dialog to create their
    // panes.
    object->m_dialog = dialog;
    // Every dialog of a module carries the module's icon.
    wxIcon icon;
    if (LoadModuleIcon(sADMDialog.GetPluginRef(dialog), kModuleIconID, icon))
        dialog->SetIcon(icon);
    return object->Init();
}

void BaseADMDialog::DrawProc(wxDialog* dialog, NDrawer* drawer)
{
    if (BaseADMDialog* object = ObjectOf(dialog))
        object->Draw(drawer);
}

int BaseADMDialog::TrackProc(wxDialog* dialog, jovADMTracker* tracker)
{
    BaseADMDialog* object = ObjectOf(dialog);
    return object ? object->Track(tracker) : 0;
}

void BaseADMDialog::NotifyProc(wxDialog* dialog, jovADMNotifier* notifier)
{
    if (BaseADMDialog* object = ObjectOf(dialog))
        object->Notify(notifier);
}

void BaseADMDialog::DestroyProc(wxDialog* dialog)
{
    BaseADMDialog* object = ObjectOf(dialog);
    if (!object)
        return;
    // OnDestroy runs while m_dialog is still set, so a subclass can still reach the dialog as it
    // deletes its panes.
    object->OnDestroy();
    // The dialog manager is destroying the dialog itself: the object forgets it
    // first, so that deleting a modeless object does not destroy it a second time.
    object->m_dialog = nullptr;
    // A modeless object must therefore be allocated with new, and no pointer to it may be used
    // once its dialog is gone.
    if (!object->m_modal)
        delete object;
}
