/*
 * Carries a reading dialog from opening to closing, while the derived class supplies the reading
 * itself and the counters. Init prepares the items, the timer and the buttons; after that the Read
 * button, the start flag and the instrument's button all lead to the same Read. m_result holds the
 * outcome for the status line and for whoever ran the dialog. OnDestroy undoes what Init set up,
 * with the instrument's polling started first and stopped last.
 */
#include "framework/panes/SpectrometerReadingDialog.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/SpectrometerDialogParts.h"
#include "framework/panes/SpectrometerDialogs.h"

#include <algorithm>

namespace {

constexpr int32_t kMeasurementItem = 4;
constexpr int32_t kColorItem = 5;
constexpr int32_t kStatusItem = 6;
constexpr int32_t kSeparatorItem = 7;
constexpr int32_t kFocusItem = 8;

} // namespace

SpectrometerReadingDialog::SpectrometerReadingDialog(void* colors, int32_t depth, int32_t colorCount,
                                                     int16_t requestedSpace, int32_t readingsPerColor,
                                                     bool start)
    : m_readingsPerColor(std::clamp(readingsPerColor, 1, 3)), m_start(start), m_colors(colors),
      m_depth(depth), m_colorCount(colorCount), m_requestedSpace(requestedSpace)
{
}

SpectrometerReadingDialog::~SpectrometerReadingDialog() = default;

int32_t SpectrometerReadingDialog::Init()
{
    StSpectrometerStartPolling();
    Opening();
    EnterSpectrometerDialog();
    StyleSpectrometerDialog(m_dialog, kSeparatorItem, kStatusItem);
    // Labels are read before the counters are first written, because ShowReadingCounts puts label
    // and numbers together into these same items.
    m_measurementLabel = ReadLabel(m_dialog, kMeasurementItem);
    if (m_colorCount < 2)
        sADMItem.SetText(sADMDialog.GetItem(m_dialog, kColorItem), "");
    else
        m_colorLabel = ReadLabel(m_dialog, kColorItem);
    // TimerProc is static and receives only the dialog, so it finds the object through this item's
    // custom data, which has to be set before the timer is created.
    sADMItem.SetCustomData(sADMDialog.GetItem(m_dialog, kMeasurementItem), this);
    m_timer = sADMDialog.CreateTimer(m_dialog, 100, 0, &SpectrometerReadingDialog::TimerProc, nullptr, 0);
    if (!StSpectrometerCanMeasure())
        sADMItem.Enable(sADMDialog.GetItem(m_dialog, 1), 0);
    UpdateCounts();
    UpdateStatus(true);
    SetDefaultAndCancelItems(m_dialog);
    m_buttons[0] = new PushButtonPane(sADMDialog.GetItem(m_dialog, 1), nullptr);
    m_buttons[1] = new PushButtonPane(sADMDialog.GetItem(m_dialog, 2), nullptr);
    FinishSpectrometerDialog(*this, m_dialog);
    m_result = 0;
    return 0;
}

int SpectrometerReadingDialog::TimerProc(wxDialog* dialog, wxTimer*)
{
    auto* self = static_cast<SpectrometerReadingDialog*>(
        sADMItem.GetCustomData(sADMDialog.GetItem(dialog, kMeasurementItem)));
    // While the start flag is set the instrument is not polled; once the flag is cleared after
    // that reading, later ticks depend on the instrument's button alone.
    if (self && (self->m_start || StSpectrometerPoll() != 0)) {
        self->UpdateStatus(true);
        self->Read();
        self->m_start = false;
    }
    return 1;
}

void SpectrometerReadingDialog::Notify(jovADMNotifier* notifier)
{
    const int32_t id = SpectrometerNotification(m_dialog, notifier, kFocusItem);
    if (id == 1)
        Read();
    else if (id == 2)
        Cancel();
    BaseADMDialog::Notify(notifier);
}

void SpectrometerReadingDialog::Cancel()
{
    m_result = kSpectrometerCancelled;
    sADMDialog.EndModal(m_dialog, 2, 1);
}

void SpectrometerReadingDialog::UpdateStatus(bool clear)
{
    ShowSpectrometerStatus(m_dialog, m_result, clear, true);
}

void SpectrometerReadingDialog::ShowReading()
{
    // Read can also be called without running the dialog, as MeasureSpotColors does for a single
    // immediate reading, and then there are no items to update.
    if (!m_dialog)
        return;
    UpdateCounts();
    UpdateStatus(false);
}

void SpectrometerReadingDialog::OnDestroy()
{
    DeletePanes(m_buttons);
    // The timer stops before the instrument's polling does, so no later tick polls after
    // StSpectrometerStopPolling.
    StopDialogTimer(m_dialog, m_timer);
    LeaveSpectrometerDialog();
    Closing();
    StSpectrometerStopPolling();
}
