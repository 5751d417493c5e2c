/*
 * Turns the float readings of a driver's MeasureSpot and MeasureScan into bytes by measuring into
 * zeroed buffers and passing the values through ToByte; the result code goes back unchanged.
 */
#include "plugins/colorations/instruments/InstrumentDriver.h"

#include "plugins/colorations/instruments/InstrumentValues.h"

#include <algorithm>
#include <vector>

int16_t CInstrumentDriver::MeasureSpot8(int32_t mode, int16_t type, uint8_t color[4], int16_t* typeOut,
                                        int32_t option)
{
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const int16_t result = MeasureSpot(mode, type, values, typeOut, option);
    // Done whatever the result: after a failure the bytes come from what MeasureSpot left, zeros
    // if it wrote nothing. A reading of 0.5 gives 127.5, rounded to 128.
    if (color) {
        for (int i = 0; i < 4; ++i)
            color[i] = tvrk::instruments::ToByte(values[i]);
    }
    return result;
}

int16_t CInstrumentDriver::MeasureScan8(int32_t mode, int16_t type, int32_t capacity, uint8_t* colors,
                                        int32_t* count, int16_t* typeOut, void* scanParameter)
{
    const size_t patches = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    // One patch of room more than asked for, so that MeasureScan gets a real buffer even when
    // capacity is 0 or negative.
    std::vector<float> values(patches * 4 + 4, 0.0f);
    int32_t measured = 0;
    const int16_t result =
        MeasureScan(mode, type, capacity, values.data(), &measured, typeOut, scanParameter);
    // Held to the capacity whatever number is reported: capacity 2 with 3 measured converts 2
    // patches, or 8 bytes, while count still answers 3.
    const size_t converted = std::min(patches, measured > 0 ? static_cast<size_t>(measured) : size_t{0});
    if (colors) {
        for (size_t i = 0; i < converted * 4; ++i)
            colors[i] = tvrk::instruments::ToByte(values[i]);
    }
    if (count)
        *count = measured;
    return result;
}

int32_t CInstrumentDriver::Parameter(int32_t index)
{
    int32_t value = 0;
    GetParameter(index, &value);
    return value;
}
