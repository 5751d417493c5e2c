// What the SpectroPad prints is outside input: any bytes are received as characters, then
// polled and read as a spot reading.

#include "platform/instruments/SpectroPadSimControl.h"
#include "plugins/colorations/instruments/CSpectroPad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CSpectroPad driver(false);
    if (size > (1u << 20))
        return 0;
    jovSPSim_QueueReceived(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    float color[4] = {};
    int16_t space = 0;
    // Every line of the input, as a measuring dialog would read them.
    for (int i = 0; i < 4 && driver.Poll() != 0; ++i)
        driver.MeasureSpot(2, 3, color, &space, 0);
    unsigned char text[256];
    driver.GetMessage(0, text);
    jovSPSim_Reset();
    return 0;
}
