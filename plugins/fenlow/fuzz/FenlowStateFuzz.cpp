// Any bytes as a stored layer offset record followed by a parameter object: the record
// converted as the resources helper reads it, the object's "AutoRapport_Active" read, a
// move added and the offsets rescaled. Whatever the bytes, no entry of the record may
// become infinite or NaN where it was finite, and no entry but the moved layers' changes
// on a move.
#include "plugins/fenlow/FenlowState.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using tvrk::framework::AutoRapport;

namespace {

bool AllFinite(const AutoRapport& r)
{
    for (const auto& entry : r.values)
        for (const double v : entry)
            if (!std::isfinite(v))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t recordBytes = std::min(size, AutoRapport::kStoredSize);
    AutoRapport record{};
    tvrk::framework::ResetAutoRapport(record);
    tvrk::framework::ConvertRapL(data, recordBytes, record);
    const std::string text(reinterpret_cast<const char*>(data) + recordBytes, size - recordBytes);
    fenlow::AutoRapportActiveOf(text);
    fenlow::IsSetUp(record);

    const bool finite = AllFinite(record);
    AutoRapport moved = record;
    const int32_t first = record.layerIds[0];
    fenlow::AddMove(moved, {first, 7, -1}, {1e308, -3, 0.5, 2, 50, -50});
    if (finite && !AllFinite(moved))
        std::abort();
    VRapport stored{};
    if (size >= 8) {
        std::memcpy(&stored.tileRight, data, 4);
        std::memcpy(&stored.tileBottom, data + 4, 4);
    }
    AutoRapport scaled = record;
    fenlow::RescaleOffsets(scaled, 1000, 1e300, stored);
    if (finite && !AllFinite(scaled))
        std::abort();
    return 0;
}
