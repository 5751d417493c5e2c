// The entry routines of SpectrometerDialogs.h: each makes its dialog and runs it. Kept
// apart from the dialogs' shared declarations, which every dialog includes, so that
// the routines may include every dialog without the dialogs reaching back to them.
#include "framework/panes/SpectrometerDialogs.h"

#include "framework/panes/SpectrometerDialogParts.h"
#include "framework/panes/UPSCalibrateSpectrometerDialog.h"
#include "framework/panes/UPSMeasureScanSpectrometerDialog.h"
#include "framework/panes/UPSMeasureSpotConfigSpectrometerDialog.h"
#include "framework/panes/UPSMeasureSpotSpectrometerDialog.h"
#include "platform/psapi/PSCodes.h"

#include <memory>
#include <new>

namespace {

// A run ending with 1 gives the dialog's result, with 2 a cancel, any other end
// `otherwise`.
template <class Dialog>
int16_t RunDialog(Dialog& dialog, SPPlugin* parent, int32_t resourceID, int16_t otherwise = 0)
{
    const int32_t end = dialog.Modal(parent, nullptr, resourceID, 0, 0, nullptr);
    if (end == 1)
        return dialog.GetResult();
    if (end == 2)
        return kSpectrometerCancelled;
    return otherwise;
}

} // namespace

int16_t CalibrateSpectrometer(SPPlugin* parent)
{
    std::unique_ptr<UPSCalibrateSpectrometerDialog> dialog(new (std::nothrow) UPSCalibrateSpectrometerDialog);
    if (!dialog)
        return psapi::kPSArrayFullErr;
    return RunDialog(*dialog, parent, kCalibrateSpectrometerDialogID);
}

int16_t MeasureSpotColors(SPPlugin* parent, void* colors, int32_t depth, int32_t colorCount,
                          int16_t requestedSpace, int32_t readingsPerColor, bool start)
{
    std::unique_ptr<UPSMeasureSpotSpectrometerDialog> dialog(
        new (std::nothrow) UPSMeasureSpotSpectrometerDialog(colors, depth, colorCount, requestedSpace,
                                                            readingsPerColor, start));
    if (!dialog)
        return psapi::kPSArrayFullErr;
    // One reading of one colour asked for at once needs no dialog.
    if (dialog->GetReadingsPerColor() == 1 && readingsPerColor <= 1 && start)
        return dialog->Read();
    return RunDialog(*dialog, parent, kMeasureSpotDialogID);
}

int16_t RunSpotMeasurement(SPPlugin* parent, void* colors, int32_t depth, int32_t colorCount,
                           int16_t requestedSpace, int32_t readingsPerColor, int16_t unchanged)
{
    std::unique_ptr<UPSMeasureSpotSpectrometerDialog> dialog(
        new (std::nothrow) UPSMeasureSpotSpectrometerDialog(colors, depth, colorCount, requestedSpace,
                                                            readingsPerColor, false));
    if (!dialog)
        return psapi::kPSArrayFullErr;
    return RunDialog(*dialog, parent, kMeasureSpotDialogID, unchanged);
}

int16_t ConfigureSpotMeasurement(SPPlugin* parent, void* colors, int32_t depth, int32_t colorCount,
                                 int16_t requestedSpace, int32_t readingsMode)
{
    std::unique_ptr<UPSMeasureSpotConfigSpectrometerDialog> dialog(
        new (std::nothrow) UPSMeasureSpotConfigSpectrometerDialog(parent, colors, depth, colorCount,
                                                                  requestedSpace, readingsMode));
    if (!dialog)
        return psapi::kPSArrayFullErr;
    return RunDialog(*dialog, parent, kConfigureSpotDialogID);
}

int16_t MeasureScanColors(SPPlugin* parent, void* colors, int32_t depth, int32_t expectedCount,
                          int16_t requestedSpace, int32_t readingsPerColor, bool start, int64_t scanParameter)
{
    // A reading slot holds 64 colours: more would be averaged past the slots.
    if (expectedCount > kMaxScanColors)
        return kSpectrometerBadParameter;
    std::unique_ptr<UPSMeasureScanSpectrometerDialog> dialog(
        new (std::nothrow) UPSMeasureScanSpectrometerDialog(colors, depth, expectedCount, requestedSpace,
                                                            readingsPerColor, start, scanParameter));
    if (!dialog)
        return psapi::kPSArrayFullErr;
    return RunDialog(*dialog, parent, kMeasureScanDialogID);
}
