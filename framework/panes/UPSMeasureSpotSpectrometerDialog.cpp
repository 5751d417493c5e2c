/*
 * Steps through the caller's colours, gathering m_readingsPerColor successful readings for each
 * before storing their average. Read is the single step: m_readingIndex counts the readings of the
 * current colour and m_colorIndex the colours finished. A failed measurement moves neither, so the
 * next one reuses the same slot.
 */
#include "framework/panes/UPSMeasureSpotSpectrometerDialog.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/SpectrometerDialogParts.h"
#include "framework/panes/SpectrometerDialogs.h"

UPSMeasureSpotSpectrometerDialog::UPSMeasureSpotSpectrometerDialog(void* colors, int32_t depth,
                                                                   int32_t colorCount, int16_t requestedSpace,
                                                                   int32_t readingsPerColor, bool start)
    : SpectrometerReadingDialog(colors, depth, colorCount, requestedSpace, readingsPerColor, start)
{
}

UPSMeasureSpotSpectrometerDialog::~UPSMeasureSpotSpectrometerDialog() = default;

int16_t UPSMeasureSpotSpectrometerDialog::Read()
{
    // After a last colour whose conversion failed the run goes on with nothing left to
    // read into.
    if (m_colorIndex >= m_colorCount)
        return m_result;
    m_result = StSpectrometerMeasureSpot(GetSpectrometerMeasuringMode(), m_requestedSpace,
                                         m_readings[m_readingIndex], &m_readSpace, 0);
    sADMBasic.Beep();
    // With three readings per colour, the third success raises the index to 3, the average is
    // stored, and the index returns to 0 for the next colour.
    if (m_result == 0 && ++m_readingIndex >= m_readingsPerColor) {
        if (!StoreAveragedReading(&m_readings[0][0], m_readingsPerColor, 4, m_colors, m_depth, m_colorIndex,
                                  m_readSpace, m_requestedSpace))
            m_result = kSpectrometerConversionFailed;
        // The colour counts as done even when its conversion failed, so it is not read again; the
        // error just keeps the last colour from closing the dialog.
        ++m_colorIndex;
        m_readingIndex = 0;
        if (m_colorIndex >= m_colorCount && m_result == 0 && m_dialog)
            sADMDialog.EndModal(m_dialog, 1, 0);
    }
    ShowReading();
    return m_result;
}

void UPSMeasureSpotSpectrometerDialog::UpdateCounts()
{
    ShowReadingCounts(m_dialog, m_measurementLabel, m_readingIndex + 1, m_readingsPerColor, m_colorLabel,
                      m_colorIndex + 1, m_colorCount);
}
