/*
 * Runs the calibration dialog from setup to teardown. The dialog's first item and the instrument's
 * button, which the timer polls, both end in Calibrate, which stores the outcome in m_result and
 * closes the dialog on success. A failure leaves the dialog open for another attempt, while item 2
 * ends the run as cancelled. Init acquires the panes, the timer and the polling that OnDestroy
 * gives back.
 */
#include "framework/panes/UPSCalibrateSpectrometerDialog.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "framework/panes/SpectrometerDialogParts.h"
#include "framework/panes/SpectrometerDialogs.h"

namespace {

constexpr int32_t kInstructionItem = 3;
constexpr int32_t kAbsoluteItem = 4;
constexpr int32_t kSurfaceItem = 5;
constexpr int32_t kSeparatorItem = 7;
constexpr int32_t kFocusItem = 8;
constexpr int32_t kStatusItem = 6;

} // namespace

UPSCalibrateSpectrometerDialog::~UPSCalibrateSpectrometerDialog() = default;

int32_t UPSCalibrateSpectrometerDialog::Init()
{
    EnterSpectrometerDialog();
    StyleSpectrometerDialog(m_dialog, kSeparatorItem, kStatusItem);
    m_radios[0] = new RadioButtonPane(sADMDialog.GetItem(m_dialog, kAbsoluteItem), 0, nullptr);
    m_radios[1] = new RadioButtonPane(sADMDialog.GetItem(m_dialog, kSurfaceItem), 0, nullptr);
    StSpectrometerStartPolling();
    const int16_t mode = GetSpectrometerMeasuringMode();
    // Mode 2 shows both radio buttons and modes 1 and 3 hide them; with another mode they keep the
    // visibility they had. For mode 3, the test mode == 2 is false, so both are hidden.
    if (mode == 1 || mode == 3 || mode == 2)
        for (int32_t id : {kAbsoluteItem, kSurfaceItem})
            sADMItem.Show(sADMDialog.GetItem(m_dialog, id), mode == 2);
    SetWhiteBase(m_whiteBase);
    // TimerProc is static and receives just the dialog and the timer, so it finds this object
    // through the instruction item's custom data. The pointer is stored before the timer is
    // created so that the first tick can find it.
    sADMItem.SetCustomData(sADMDialog.GetItem(m_dialog, kInstructionItem), this);
    m_timer =
        sADMDialog.CreateTimer(m_dialog, 100, 0, &UPSCalibrateSpectrometerDialog::TimerProc, nullptr, 0);
    if (!StSpectrometerCanMeasure())
        sADMItem.Enable(sADMDialog.GetItem(m_dialog, 1), 0);
    UpdateStatus(true);
    SetDefaultAndCancelItems(m_dialog);
    m_buttons[0] = new PushButtonPane(sADMDialog.GetItem(m_dialog, 1), nullptr);
    m_buttons[1] = new PushButtonPane(sADMDialog.GetItem(m_dialog, 2), nullptr);
    FinishSpectrometerDialog(*this, m_dialog);
    m_result = 0;
    return 0;
}

// The field and the radio buttons change together, so the base that Calibrate passes to the
// instrument is the one selected on screen.
void UPSCalibrateSpectrometerDialog::SetWhiteBase(int32_t whiteBase)
{
    m_whiteBase = whiteBase;
    SetRadioPair(m_dialog, kAbsoluteItem, kSurfaceItem, whiteBase);
}

void UPSCalibrateSpectrometerDialog::Calibrate()
{
    m_result = StSpectrometerCalibrate(GetSpectrometerMeasuringMode(), m_whiteBase, 0);
    sADMBasic.Beep();
    UpdateStatus(false);
    if (m_result == 0)
        sADMDialog.EndModal(m_dialog, 1, 0);
}

int UPSCalibrateSpectrometerDialog::TimerProc(wxDialog* dialog, wxTimer* timer)
{
    auto* self = static_cast<UPSCalibrateSpectrometerDialog*>(
        sADMItem.GetCustomData(sADMDialog.GetItem(dialog, kInstructionItem)));
    // 1 is returned while the run goes on: without an object, without a button press, or after a
    // failed calibration, so that a later press can try again. 0 follows a successful calibration.
    if (!self || StSpectrometerPoll() == 0)
        return 1;
    self->Calibrate();
    if (self->m_result != 0)
        return 1;
    // The run ends and the dialog manager drops the timer that called; a call from
    // elsewhere leaves the dialog's timer to its destruction.
    if (timer == self->m_timer)
        self->m_timer = nullptr;
    return 0;
}

void UPSCalibrateSpectrometerDialog::Notify(jovADMNotifier* notifier)
{
    const int32_t id = SpectrometerNotification(m_dialog, notifier, kFocusItem);
    if (id == 1) {
        Calibrate();
    } else if (id == 2) {
        m_result = kSpectrometerCancelled;
        sADMDialog.EndModal(m_dialog, 2, 1);
    } else if (id == kAbsoluteItem || id == kSurfaceItem) {
        SetWhiteBase(id == kAbsoluteItem ? 1 : 2);
    }
    BaseADMDialog::Notify(notifier);
}

void UPSCalibrateSpectrometerDialog::UpdateStatus(bool clear)
{
    ShowSpectrometerStatus(m_dialog, m_result, clear, false);
}

// Releases what Init acquired. If the dialog's timer started the successful calibration, TimerProc
// has already set m_timer to null; otherwise it still holds what CreateTimer returned.
void UPSCalibrateSpectrometerDialog::OnDestroy()
{
    DeletePanes(m_buttons);
    DeletePanes(m_radios);
    StopDialogTimer(m_dialog, m_timer);
    LeaveSpectrometerDialog();
    StSpectrometerStopPolling();
}
