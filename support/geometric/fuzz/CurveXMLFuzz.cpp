// Curve XML texts come from callers outside: any bytes give a handle or null,
// and every query on a handle stays inside the buffers it is given.
#include "support/geometric/jovGeometricDLL.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The cap of 1 MiB keeps runs short and lies below the loader's own 16 MiB limit.
    if (size > (1u << 20))
        return 0;
    // The copy supplies the closing NUL the loader needs; bytes after an embedded NUL are not
    // parsed.
    const std::string text(reinterpret_cast<const char*>(data), size);
    NCurve* handle = jovGE_LoadCurveMapFromXML(text.c_str());
    if (handle == nullptr)
        return 0;
    static std::vector<int> table(65536);
    const int curves = jovGE_CountCurves(handle);
    if (curves < 0)
        __builtin_trap();
    // The spare entry keeps the pointer non-null when there are no curves.
    std::vector<int> ids(static_cast<size_t>(curves) + 1, 0);
    jovGE_GetCurvesID(handle, ids.data(), curves);
    jovGE_GetCurveType(handle);
    // Indexes -1 and curves are out of range on purpose, and 64 bounds the work.
    for (int c = -1; c <= curves && c < 64; ++c) {
        unsigned count = 0;
        if (jovGE_GetPointsCurve(handle, c, nullptr, nullptr, &count) == 0) {
            std::vector<int> inputs(count);
            std::vector<int> outputs(count);
            // Sizes reported by the query must be enough for the copy.
            if (count > 0 && jovGE_GetPointsCurve(handle, c, inputs.data(), outputs.data(), &count) != 0)
                __builtin_trap();
        }
        unsigned length = 0;
        if (jovGE_GetXMLCurve(handle, c, nullptr, &length) == 0) {
            std::vector<char> buffer(length);
            if (jovGE_GetXMLCurve(handle, c, buffer.data(), &length) != 0 || buffer.back() != '\0')
                __builtin_trap();
        }
        // Both depths share one table, sized for the larger.
        jovGE_RasterCurve(handle, c, 8, table.data(), nullptr);
        jovGE_RasterCurve(handle, c, 16, table.data(), nullptr);
    }
    jovGE_DeleteCurveMap(&handle);
    return 0;
}
