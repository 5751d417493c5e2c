/*
 * Runs the modal options dialog that WriteStart shows before it writes a GRT file.
 * RunStorkGRTDialog makes the dialog and blocks until it closes; meanwhile Init prepares the
 * window and Notify turns item clicks into either an end of the modal loop or a nested engraver or
 * plotter dialog. Cancelling undoes no edits here: WriteStart simply drops its records on any
 * answer but 1.
 */
#include "plugins/storkgrt/module/StorkGRTDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/storkcommon/dialogs/StorkDialogLook.h"
#include "plugins/storkcommon/dialogs/StorkParameterDialogs.h"

#include <wx/dialog.h>

#include <memory>
#include <new>

namespace {

// Serves both as an item ID and as the answer WriteStart tests for.
constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
constexpr int32_t kEngraver = 5;
constexpr int32_t kPlotter = 6;
constexpr int32_t kHiddenText = 7;

} // namespace

StorkGRTDialog::StorkGRTDialog(SPPlugin* plugin, tvrk::stork::CSTK_SEP_Outputdata& record,
                               tvrk::stork::GrtRasterBlock* raster)
    : m_plugin(plugin), m_record(record), m_raster(raster)
{
}

StorkGRTDialog::~StorkGRTDialog() = default;

int32_t StorkGRTDialog::Init()
{
    tvrk::stork::DressStorkDialog(m_dialog, 0, -1);
    sADMItem.Show(sADMDialog.GetItem(m_dialog, kHiddenText), 0);
    tvrk::stork::SetStorkBanner(m_dialog, m_plugin);
    tvrk::stork::PlaceStorkDialog(m_dialog);
    return BaseADMDialog::Init();
}

void StorkGRTDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        // A notifier without an item gets 0, which matches none of the IDs below.
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        if (id == kOk)
            sADMDialog.EndModal(m_dialog, kOk, 0);
        else if (id == kCancel)
            sADMDialog.EndModal(m_dialog, kCancel, 1);
        else if (id == kEngraver)
            tvrk::stork::RunEngraverDialog(m_plugin, m_record, m_raster);
        else if (id == kPlotter)
            tvrk::stork::RunPlotterDialog(m_plugin, m_record, m_raster);
    }
    BaseADMDialog::Notify(notifier);
}

int32_t RunStorkGRTDialog(SPPlugin* plugin, tvrk::stork::CSTK_SEP_Outputdata& record,
                          tvrk::stork::GrtRasterBlock* raster)
{
    // The nothrow form turns a failed allocation into -148, which WriteStart passes on as its
    // result.
    std::unique_ptr<StorkGRTDialog> dialog(new (std::nothrow) StorkGRTDialog(plugin, record, raster));
    if (!dialog)
        return -148;
    const int32_t closed = tvrk::stork::RunStorkDialog(*dialog, plugin, kStorkGRTDialogID);
    // Any closing value other than 1 or -148 counts as a cancel, so 0 becomes 2.
    return closed == -148 ? closed : closed == kOk ? kOk : kCancel;
}
