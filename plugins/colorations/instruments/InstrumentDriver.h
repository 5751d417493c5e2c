#pragma once
// What the instrument drivers share on top of the instrument interface: readings as
// bytes, the measuring dialogs' names of two operations, and the parameters as values.

#include "framework/cms/CStSpectrometer.h"

#include <cstdint>

class CInstrumentDriver : public CStSpectrometer
{
public:
    using CStSpectrometer::CStSpectrometer;

    // MeasureSpot into four floats that start at 0, each then x 255, rounded half away from
    // zero and held to a byte (0 to 255); MeasureSpot's code is answered.
    int16_t MeasureSpot8(int32_t mode, int16_t type, uint8_t color[4], int16_t* typeOut,
                         int32_t option) final;
    // MeasureScan into floats of capacity x 4 (zeros first), then the patches counted
    // turned into bytes as MeasureSpot8 does.
    int16_t MeasureScan8(int32_t mode, int16_t type, int32_t capacity, uint8_t* colors, int32_t* count,
                         int16_t* typeOut, void* scanParameter) final;

    // The measuring dialogs' names of two operations of the interface.
    bool PrepareMode(int32_t mode) { return IsCalibrated(mode, 0); }
    void GetMessage(int16_t code, unsigned char* text) { GetErrorText(code, text); }

protected:
    // Parameter index's value (0 for an index outside the sixteen).
    int32_t Parameter(int32_t index);
};
