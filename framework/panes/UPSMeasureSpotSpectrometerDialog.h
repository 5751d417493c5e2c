#pragma once
// Spot readings (dialog 17902): the caller's colours are read one patch at a time, each
// as the average of one to three readings. A failed reading is simply taken again; the
// last colour read without a failed conversion ends the run.

#include "framework/panes/SpectrometerReadingDialog.h"

class UPSMeasureSpotSpectrometerDialog : public SpectrometerReadingDialog
{
public:
    UPSMeasureSpotSpectrometerDialog(void* colors, int32_t depth, int32_t colorCount, int16_t requestedSpace,
                                     int32_t readingsPerColor, bool start);
    ~UPSMeasureSpotSpectrometerDialog() override;

    void UpdateCounts() override;
    // Once every colour is read, further readings are ignored.
    int16_t Read() override;

    int32_t GetColorIndex() const { return m_colorIndex; }

protected:
    float m_readings[3][4] = {};
    int32_t m_colorIndex = 0;
};
