// ACV curves images and curve XML texts come from users: any bytes load, or
// fail with -1, and every curve that loads rasterises inside its tables.
#include "libs/geometric/NCurve.h"
#include "libs/geometric/NCurveACV.h"
#include "libs/utilities/NXML.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static std::vector<int32_t> table(65536);

    NCurveACV map;
    std::istringstream image(bytes);
    map.LoadFromStream(image);
    for (int c = 0; c < map.Count() && c < 64; ++c) {
        map.Raster8(table.data(), c);
        map.Raster16(table.data(), c);
    }
    std::ostringstream written;
    map.WriteStream(written);
    NCurveACV again;
    std::istringstream back(written.str());
    // Every map written reads back as itself.
    if (again.LoadFromStream(back) != 0 || !again.IsEqual(map))
        __builtin_trap();

    // The same bytes as the text of a curve element.
    NXML xml;
    if (xml.CreateDocument("Curve") == 0 && xml.SetValue("Curve", bytes)) {
        NCurve curve(xml);
        for (int c = 0; c < curve.CountCurves() && c < 4; ++c)
            curve.RasterCurve16(table.data(), c);
    }
    return 0;
}
