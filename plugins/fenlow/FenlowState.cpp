/*
 * Does the arithmetic on a layer offset record held in memory, with no file or host access and no
 * state kept between calls. AddMove finds or claims a slot for each layer and adds the six values
 * to it, while RescaleOffsets multiplies the pixel and relative values by the new document size
 * over the stored tile's. Neither calls IsSetUp, so that test is left to the caller. Both look for
 * infinity and NaN before they store, AddMove layer by layer and RescaleOffsets for the record as
 * a whole.
 */
#include "plugins/fenlow/FenlowState.h"

#include "plugins/repeatfamily/OndavelParameters.h"
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using tvrk::framework::AutoRapport;

namespace fenlow {

bool IsSetUp(const AutoRapport& record)
{
    static const char kVersion[] = "8.5";
    // sizeof counts the terminator, so four bytes are compared and a longer text such as "8.51"
    // does not pass.
    return record.flag != 0 && std::memcmp(record.text2, kVersion, sizeof kVersion) == 0;
}

int32_t AddMove(AutoRapport& record, const std::vector<int32_t>& layers, const Offsets& move)
{
    for (const double v : move)
        if (!std::isfinite(v))
            return kFailure;
    int32_t status = 0;
    for (const int32_t id : layers) {
        int32_t entry = -1;
        for (int32_t s = 0; s < AutoRapport::kSlots && entry < 0; ++s)
            if (record.layerIds[s] == id)
                entry = s;
        // Reached with entry still -1 only when the id has no slot. The values are cleared because
        // a free slot may hold old ones.
        for (int32_t s = 0; s < AutoRapport::kSlots && entry < 0; ++s)
            if (record.layerIds[s] == AutoRapport::kFreeSlot) {
                entry = s;
                record.layerIds[s] = id;
                std::fill(std::begin(record.values[s]), std::end(record.values[s]), 0.0);
            }
        if (entry < 0) {
            status = kFailure;
            continue;
        }
        Offsets sum{};
        bool finite = true;
        for (size_t k = 0; k < move.size(); ++k) {
            sum[k] = record.values[entry][k] + move[k];
            finite = finite && std::isfinite(sum[k]);
        }
        // A stored value that the move would carry past the doubles stays as it is.
        if (!finite) {
            status = kFailure;
            continue;
        }
        std::copy(sum.begin(), sum.end(), std::begin(record.values[entry]));
    }
    return status;
}

int32_t RescaleOffsets(AutoRapport& record, double width, double height, const VRapport& stored)
{
    const double tileWidth = double(stored.tileRight) - double(stored.tileLeft);
    const double tileHeight = double(stored.tileBottom) - double(stored.tileTop);
    if (!(tileWidth > 0) || !(tileHeight > 0))
        return kStop;
    // A 40 by 30 tile and an 80 by 60 document give 2 and 2, so 6 down and 10 across become 12 and
    // 20.
    const double fx = width / tileWidth;
    const double fy = height / tileHeight;
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return kStop;
    // Into a copy first: a product past the doubles leaves the record as it was.
    AutoRapport scaled = record;
    for (auto& entry : scaled.values) {
        entry[0] *= fy; // vertical pixels
        entry[1] *= fx; // horizontal pixels
        entry[2] *= fy; // vertical relative
        entry[3] *= fx; // horizontal relative
        // Percentages and free slots are tested too, so one bad value anywhere refuses the whole
        // rescale.
        for (const double v : entry)
            if (!std::isfinite(v))
                return kStop;
    }
    record = scaled;
    return 0;
}

std::optional<bool> AutoRapportActiveOf(const std::string& text)
{
    // Read twice from both defaults: the property is there only when both reads agree.
    OndavelParameters off, on;
    // An absent property leaves each object at its own start value, so the two must start out
    // different.
    on.autoRapportActive = true;
    if (!ReadRepeatParameterObject(text, RepeatObjectKind::kAutoRapport, off) ||
        !ReadRepeatParameterObject(text, RepeatObjectKind::kAutoRapport, on) ||
        off.autoRapportActive != on.autoRapportActive)
        return std::nullopt;
    return off.autoRapportActive;
}

} // namespace fenlow
