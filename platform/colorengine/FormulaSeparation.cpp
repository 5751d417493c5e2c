/*
 * Separates RGB into inverted ink values with integer arithmetic alone, keeping no state between
 * pixels. Each pixel's black is taken out first and the three colours are then stretched over the
 * range that is left.
 */
#include "platform/colorengine/FormulaSeparation.h"

#include <algorithm>

namespace tvrk::colorengine {

namespace {

constexpr uint32_t kFull = 65535;

// (ink - k) * 65535 / (65535 - k), rounded half up; den > 0.
inline uint32_t Scaled(uint32_t ink, uint32_t k, uint32_t den)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(ink - k) * kFull + den / 2) / den);
}

} // namespace

void FormulaSeparation::Separate(const uint16_t* rgb, uint16_t* out, size_t count) const
{
    // RGB 45535, 25535, 5535 gives inks 20000, 40000, 60000, so k is 20000 and den 45535. The
    // scaled inks are 0, 28784 and 57569, written as 65535, 36751, 7966 and 45535.
    for (size_t i = 0; i < count; ++i, rgb += 3, out += 4) {
        const uint32_t c = kFull - rgb[0];
        const uint32_t m = kFull - rgb[1];
        const uint32_t y = kFull - rgb[2];
        const uint32_t k = std::min({c, m, y});
        uint32_t cc = 0, mm = 0, yy = 0;
        // Full black would make den zero, so the colour inks keep their zeros.
        if (k != kFull) {
            const uint32_t den = kFull - k;
            cc = Scaled(c, k, den);
            mm = Scaled(m, k, den);
            yy = Scaled(y, k, den);
        }
        out[0] = static_cast<uint16_t>(kFull - cc);
        out[1] = static_cast<uint16_t>(kFull - mm);
        out[2] = static_cast<uint16_t>(kFull - yy);
        out[3] = static_cast<uint16_t>(kFull - k);
    }
}

} // namespace tvrk::colorengine
