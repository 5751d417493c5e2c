// What the X-Rite prints is outside input: any bytes are parsed as a reply, then read
// as a reading in both forms.

#include "plugins/colorations/instruments/CXRite.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CXRite* driver = [] {
        // A port that cannot open: the driver keeps its reply object without a line.
        ::setenv("TVRK_SERIAL_PORTS", "COM1=/dev/tvrk-no-such-port", 1);
        auto* made = new CXRite(false);
        made->Open();
        return made;
    }();
    // The line reader never hands over more than this.
    if (size > 1023)
        return 0;
    driver->GetReply()->ParseReply(reinterpret_cast<const char*>(data), size);
    float color[4];
    uint8_t bytes[4];
    int16_t space = 0;
    driver->MeasureSpot(2, 3, color, &space, 0);
    driver->MeasureSpot8(2, 3, bytes, &space, 0);
    return 0;
}
