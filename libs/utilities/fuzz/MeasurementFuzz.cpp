// Measurement texts typed by users: parsing, unit detection and the conversion to
// repeat pixels must answer any text without crashing or reading past it.
#include "libs/utilities/MeasurementUnits.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the default unit and the resolution, the rest is the text.
    const int32_t unit = data[0] % 8;
    const double resolution = 1.0 + data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)ParseMeasurementNumber(text);
    (void)ParseMeasurementUnit(text);
    const double points = ParseMeasurement(text, unit);
    (void)MeasurementToPixels(text, 100 + data[0], resolution);
    (void)FormatMeasurement(points, unit, (data[0] & 1) != 0);
    (void)ParseMeasurement(text.c_str(), unit); // stops at the first zero byte
    return 0;
}
