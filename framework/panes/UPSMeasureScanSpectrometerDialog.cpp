/*
 * Collects one or more passes over a strip and turns them into averaged colours in the caller's
 * buffer. Each pass fills its own layer of m_readings, and m_readingIndex moves on when a pass
 * succeeds with enough colours, so a failed or short pass is overwritten by the next. The
 * conversion of all colours waits for the last pass. Between Opening and Closing this object is on
 * the abort tester stack, which lets Cancel reach a running scan.
 */
#include "framework/panes/UPSMeasureScanSpectrometerDialog.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/SpectrometerDialogParts.h"

#include <cstdint>

UPSMeasureScanSpectrometerDialog::UPSMeasureScanSpectrometerDialog(void* colors, int32_t depth,
                                                                   int32_t expectedCount,
                                                                   int16_t requestedSpace,
                                                                   int32_t readingsPerColor, bool start,
                                                                   int64_t scanParameter)
    : SpectrometerReadingDialog(colors, depth, expectedCount, requestedSpace, readingsPerColor, start),
      m_scanParameter(scanParameter)
{
}

UPSMeasureScanSpectrometerDialog::~UPSMeasureScanSpectrometerDialog() = default;

void UPSMeasureScanSpectrometerDialog::Opening()
{
    // The object registers itself by address, so the pop in Closing has to match this push before
    // the dialog goes away.
    PushTestAbort(this);
}

void UPSMeasureScanSpectrometerDialog::Closing()
{
    PopTestAbort();
}

void UPSMeasureScanSpectrometerDialog::Cancel()
{
    // The flag is raised before the base class acts, so TestAbort already answers true during the
    // rest of the cancel.
    m_abort = 1;
    SpectrometerReadingDialog::Cancel();
}

int16_t UPSMeasureScanSpectrometerDialog::Read()
{
    // After a final pass whose conversion failed the run goes on with every slot used.
    if (m_readingIndex >= m_readingsPerColor)
        return m_result;
    m_result = StSpectrometerMeasureScan(GetSpectrometerMeasuringMode(), m_requestedSpace, kMaxScanColors,
                                         &m_readings[m_readingIndex][0][0], &m_colorsRead, &m_readSpace,
                                         reinterpret_cast<void*>(static_cast<intptr_t>(m_scanParameter)));
    sADMBasic.Beep();
    // If 24 colours are expected and 20 arrive, the pass is refused and its slot stays free.
    // Surplus colours are accepted but left out of the averaging, which stops at m_colorCount.
    if (m_result == 0 && m_colorsRead < m_colorCount) {
        m_result = kSpectrometerTooFewColors;
    } else if (m_result == 0 && ++m_readingIndex >= m_readingsPerColor) {
        // The stride of kMaxScanColors * 4 floats leads from a colour in one pass to the same
        // colour in the next. A failed conversion does not stop the loop: the remaining colours
        // are still processed, and the error stays in m_result.
        for (int32_t i = 0; i < m_colorCount; ++i)
            if (!StoreAveragedReading(&m_readings[0][i][0], m_readingsPerColor, kMaxScanColors * 4, m_colors,
                                      m_depth, i, m_readSpace, m_requestedSpace))
                m_result = kSpectrometerConversionFailed;
        if (m_result == 0 && m_dialog)
            sADMDialog.EndModal(m_dialog, 1, 0);
    }
    ShowReading();
    return m_result;
}

void UPSMeasureScanSpectrometerDialog::UpdateCounts()
{
    ShowReadingCounts(m_dialog, m_measurementLabel, m_readingIndex + 1, m_readingsPerColor, m_colorLabel,
                      m_colorsRead, m_colorCount);
}
