/*
 * Lets the user set the two writer flags and the engraver and plotter parameters of a SEP header
 * before the file is written. Init copies the flags into members and shows them, Notify keeps the
 * members in step with the check boxes, and Ok alone copies them back. The parameter dialogs work
 * on the record directly. RunStorkSEPDialog reduces the way the dialog closed to the three answers
 * the writer tells apart.
 */
#include "plugins/storksep/module/StorkSEPDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/storkcommon/dialogs/StorkDialogLook.h"
#include "plugins/storkcommon/dialogs/StorkParameterDialogs.h"

#include <wx/dialog.h>

#include <memory>
#include <new>

namespace {

// Ok and Cancel serve both as item numbers and as the codes the dialog closes with.
constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
constexpr int32_t kEngraver = 5;
constexpr int32_t kPlotter = 6;
constexpr int32_t kCompress = 7;
constexpr int32_t kPreview = 8;

} // namespace

StorkSEPDialog::StorkSEPDialog(SPPlugin* plugin, tvrk::stork::CSTK_SEP_Header& record)
    : m_plugin(plugin), m_record(record)
{
}

int32_t StorkSEPDialog::Init()
{
    // The members must be set before the user can press Ok, which writes both back whether or not
    // a box was touched.
    m_compress = m_record.CompressLines();
    m_preview = m_record.WritePreview();
    tvrk::stork::DressStorkDialog(m_dialog, 0, -1);
    tvrk::stork::SetStorkBanner(m_dialog, m_plugin);
    sADMItem.SetBooleanValue(sADMDialog.GetItem(m_dialog, kCompress), m_compress ? 1 : 0);
    sADMItem.SetBooleanValue(sADMDialog.GetItem(m_dialog, kPreview), m_preview ? 1 : 0);
    tvrk::stork::PlaceStorkDialog(m_dialog);
    return BaseADMDialog::Init();
}

void StorkSEPDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        // A notifier without an item gives 0, which matches no case and goes on to the base class.
        switch (item ? sADMItem.GetID(item) : 0) {
        case kOk:
            m_record.SetCompressLines(m_compress);
            m_record.SetWritePreview(m_preview);
            sADMDialog.EndModal(m_dialog, kOk, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kEngraver:
            tvrk::stork::RunEngraverDialog(m_plugin, m_record, nullptr);
            break;
        case kPlotter:
            tvrk::stork::RunPlotterDialog(m_plugin, m_record, nullptr);
            break;
        case kCompress:
            m_compress = sADMItem.GetBooleanValue(item) != 0;
            break;
        case kPreview:
            m_preview = sADMItem.GetBooleanValue(item) != 0;
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

int32_t RunStorkSEPDialog(SPPlugin* plugin, tvrk::stork::CSTK_SEP_Header& record)
{
    // The nothrow form turns a failed allocation into a null pointer, so the caller gets -148 and
    // no exception.
    std::unique_ptr<StorkSEPDialog> dialog(new (std::nothrow) StorkSEPDialog(plugin, record));
    if (!dialog)
        return -148;
    const int32_t closed = tvrk::stork::RunStorkDialog(*dialog, plugin, kStorkSEPDialogID);
    // Any other closing code becomes Cancel. A 0 in particular must not get out, because
    // WriteStart takes 0 to mean that there is no display.
    return closed == -148 ? closed : closed == kOk ? kOk : kCancel;
}
