#pragma once
// Strip readings (dialog 17903): the instrument reads a whole strip of up to 64 patches
// in one pass; a strip may be read up to three times and averaged colour by colour. A
// pass that delivers fewer colours than expected is not counted. While the dialog is
// open it is the process's abort tester, answering the user's cancel.

#include "framework/panes/SpectrometerDialogs.h"
#include "framework/panes/SpectrometerReadingDialog.h"
#include "framework/panes/UPSMeasureScanSpectrometerAbort.h"

class UPSMeasureScanSpectrometerDialog : public SpectrometerReadingDialog,
                                         public UPSMeasureScanSpectrometerAbort
{
public:
    UPSMeasureScanSpectrometerDialog(void* colors, int32_t depth, int32_t expectedCount,
                                     int16_t requestedSpace, int32_t readingsPerColor, bool start,
                                     int64_t scanParameter);
    ~UPSMeasureScanSpectrometerDialog() override;

    void UpdateCounts() override;
    // Once every pass is taken, further ones are ignored.
    int16_t Read() override;

    int32_t GetColorsRead() const { return m_colorsRead; }

protected:
    void Cancel() override;
    void Opening() override;
    void Closing() override;

    float m_readings[3][kMaxScanColors][4] = {};
    int32_t m_colorsRead = 0;
    int64_t m_scanParameter;
};
