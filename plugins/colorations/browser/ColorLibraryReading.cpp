// Reading library colours from the instrument: spot by spot on a timer, or stripes of
// patches scanned at once; each reading is appended as new swatches (command 99).
#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "libs/utilities/CDataContainer.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/browser/ScopedFlag.h"
#include "plugins/colorations/dialogs/ColorLibraryViewContainerStripeCountDialog.h"
#include "plugins/colorations/instruments/CSpectroPad.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryContainers.h"

#include <cstdint>
#include <exception>
#include <vector>
#include <wx/dialog.h>
#include <wx/timer.h>

namespace {

// Tags the records that both kinds of reading put into m_measured.
constexpr uint32_t kMeasuredLab = libcontainer::Tag("fLab");
constexpr int16_t kLabSpace = 3;
constexpr int16_t kScanMode = 3;
constexpr int32_t kReadingInterval = 500; // ms
// Failures in a row after which a stripe reading gives up: an instrument that is gone
// would otherwise be scanned again for ever.
constexpr int kMostScanFailures = 3;

// The process-wide measuring mode while a stripe is read; restored on every way out.
class ScanModeScope
{
public:
    ScanModeScope() : m_saved(GetSpectrometerMeasuringMode()) { SetSpectrometerMeasuringMode(kScanMode); }
    ~ScanModeScope() { SetSpectrometerMeasuringMode(m_saved); }
    ScanModeScope(const ScanModeScope&) = delete;
    ScanModeScope& operator=(const ScanModeScope&) = delete;

private:
    int16_t m_saved;
};

// Ties polling to a block, so that each way out of the stripe loop, a cancel or an exception
// included, ends it.
class PollingScope
{
public:
    PollingScope() { StSpectrometerStartPolling(); }
    ~PollingScope() { StSpectrometerStopPolling(); }
    PollingScope(const PollingScope&) = delete;
    PollingScope& operator=(const PollingScope&) = delete;
};

} // namespace

// A non-null timer means that reading is running, so a second call does nothing. If the instrument
// does not take the mode at once it must be calibrated first, and a calibration that returns
// anything but 0 leaves polling and timer unstarted.
void ColorLibraryViewContainerPane::StartSpotReading()
{
    if (m_readingTimer)
        return;
    if (!StSpectrometerSetMode(GetSpectrometerMeasuringMode(), 0)) {
        const int16_t calibrated =
            m_calibration ? m_calibration() : CalibrateSpectrometer(sADMItem.GetPluginRef(m_item));
        if (calibrated != 0)
            return;
    }
    StSpectrometerStartPolling();
    m_readingTimer = new wxTimer();
    m_readingTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ReadingTick(); });
    m_readingTimer->Start(kReadingInterval);
}

// Undoes StartSpotReading and may be called when nothing runs. The null check keeps the stop of
// polling paired with its start.
void ColorLibraryViewContainerPane::StopSpotReading()
{
    if (!m_readingTimer)
        return;
    m_readingTimer->Stop();
    delete m_readingTimer;
    m_readingTimer = nullptr;
    StSpectrometerStopPolling();
}

void ColorLibraryViewContainerPane::ReadingTick()
{
    // The record set can go away while the timer runs; reading then ends by itself.
    if (!m_records) {
        StopSpotReading();
        return;
    }
    // A tick that arrives while a spectrometer dialog is open, or while an earlier tick is still
    // at work, is dropped; the next comes half a second later.
    if (IsSpectrometerDialogOpen() || m_readingBusy)
        return;
    const ScopedFlag busy(m_readingBusy);
    try {
        if (StSpectrometerPoll() == 0)
            return;
        float lab[4] = {};
        int16_t space = 0;
        // A failed measurement costs only this tick and the timer goes on; an exception, in
        // contrast, ends the reading below.
        if (StSpectrometerMeasureSpot(GetSpectrometerMeasuringMode(), kLabSpace, lab, &space, 0) != 0)
            return;
        // Cleared first, so that the append command finds this one reading and does not add
        // earlier ones again.
        m_measured->Clear();
        if (m_measured->AddRecord(kMeasuredLab, 0, "", lab, sizeof(lab), nullptr) != 0)
            return;
        int32_t append = kAppendMeasured;
        ListenToMessage(kLibraryCommand, &append);
    } catch (const std::exception&) {
        StopSpotReading();
        Tell(kLibraryChanged, m_records);
    }
}

// Asks for the stripe's layout once and then scans stripe after stripe with it, appending each.
// The loop has no normal end: it is left by a cancel, by a full array or by too many failures in a
// row.
void ColorLibraryViewContainerPane::ReadStripe()
{
    // Declared before the polling scope and so destroyed after it: polling stops first, then the
    // old measuring mode comes back.
    const ScanModeScope mode;
    if (!StSpectrometerSetMode(kScanMode, 0)) {
        const int16_t calibrated =
            m_calibration ? m_calibration() : CalibrateSpectrometer(sADMItem.GetPluginRef(m_item));
        if (calibrated != 0)
            return;
    }
    int32_t count = 0;
    float width = 0;
    if (m_stripeQuestion) {
        if (m_stripeQuestion(count, width) != 1)
            return;
    } else {
        ColorLibraryViewContainerStripeCountDialog dialog;
        if (dialog.Modal(sADMItem.GetPluginRef(m_item), nullptr, kStripeCountDialogID, 0, 0,
                         sADMItem.GetDialog(m_item)) != 1)
            return;
        count = dialog.stripeCount;
        width = dialog.patchWidth;
    }
    const PollingScope polling;
    int failures = 0;
    int16_t lastFailure = 0;
    for (;;) {
        std::vector<float> lab;
        int16_t result = 0;
        if (m_stripeScan) {
            result = m_stripeScan(count, width, lab);
        } else {
            // Four floats a patch, so 6 patches need 24; a negative count is taken as 0 instead of
            // becoming a huge size.
            lab.assign(size_t(count > 0 ? count : 0) * 4, 0.0f);
            // The instrument takes the stripe's layout by address, as the scan parameter.
            SpectroPadScan layout{count, width};
            result = MeasureScanColors(sADMItem.GetPluginRef(m_item), lab.data(), 32, count, kLabSpace, 1,
                                       true, int64_t(reinterpret_cast<intptr_t>(&layout)));
        }
        // A cancel is the user's own stop and leaves without the alert; stripes already appended
        // stay.
        if (result == kSpectrometerCancelled)
            return;
        // The length is checked as well, because a scan that reports success with too few values
        // would be read past its end below.
        if (result == 0 && lab.size() >= size_t(count > 0 ? count : 0) * 4) {
            m_measured->Clear();
            bool added = true;
            // Stops at the first patch that cannot be added. A stripe is appended whole or not at
            // all, as the next good scan clears what was left.
            for (int32_t k = 0; k < count && added; ++k)
                added = m_measured->AddRecord(kMeasuredLab, 0, "", &lab[size_t(k) * 4], 16, nullptr) == 0;
            if (added) {
                // Only failures in a row count: two failures, a good stripe and another failure
                // leave the counter at 1.
                failures = 0;
                int32_t append = kAppendMeasured;
                ListenToMessage(kLibraryCommand, &append);
                continue;
            }
            result = -108;
        }
        // A scan that returned 0 but too few values has no code of its own, so -1 stands in and
        // the alert does not report a 0.
        lastFailure = result != 0 ? result : int16_t(-1);
        // A full array ends the loop at once, since scanning again would not help; other failures
        // are retried until the third in a row.
        if (result == psapi::kPSArrayFullErr || ++failures >= kMostScanFailures)
            break;
    }
    Alert(kReadingFailedStrings, lastFailure);
}
