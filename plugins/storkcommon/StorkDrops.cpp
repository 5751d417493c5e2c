/*
 * Turns a drop into a repeat record and back, with both counting ways sharing one pair of helpers.
 * The GRT side measures against the column height, the PUB side along the row, and the reader must
 * be given the same length as the writer.
 */
#include "plugins/storkcommon/StorkDrops.h"

namespace tvrk::stork {

namespace {

int64_t PositiveModulo(int64_t v, int64_t m)
{
    // The remainder takes the sign of v, hence the second step: -3 over 10 gives -3, then 7. m
    // must be positive.
    return ((v % m) + m) % m;
}

// The record of a shift along a repeat of `length` pixels; the repeat is v x h.
Rapport ShiftToRapport(int32_t length, int64_t shift, int32_t v, int32_t h)
{
    Rapport r{};
    r.offsetNum = 1;
    r.offsetDen = 1;
    if (length > 0) {
        shift = PositiveModulo(shift, length);
        if (shift != 0) {
            // Length 600 with shift 200 is stored as 1/3; shift 250 as 250 over 0.
            if (length % shift == 0) {
                r.offsetDen = int16_t(length / shift);
            } else {
                r.offsetNum = int16_t(shift);
                r.offsetDen = 0;
            }
        }
    }
    r.tileType = 0;
    r.tileBottom = r.extentV = int16_t(v);
    r.tileRight = r.extentH = int16_t(h);
    return r;
}

// The shift of the record in 0..length-1; 0 for a brick record.
int64_t ShiftFromRapport(const Rapport& record, int32_t length)
{
    if (record.tileType != 0 || length <= 0)
        return 0;
    const int64_t shift =
        record.offsetDen != 0 ? int64_t(length) * record.offsetNum / record.offsetDen : record.offsetNum;
    return PositiveModulo(shift, length);
}

} // namespace

Rapport GrtDropToRapport(int32_t width, int32_t height, int32_t drop)
{
    return ShiftToRapport(height, int64_t(height) - drop, height, width);
}

int32_t GrtDropFromRapport(const Rapport& record, int32_t height)
{
    const int64_t shift = ShiftFromRapport(record, height);
    // Shift 0 must give drop 0, not the full height.
    return shift != 0 ? int32_t(height - shift) : 0;
}

Rapport PubDropToRapport(int32_t lines, int32_t length, uint32_t drop)
{
    return ShiftToRapport(length, int64_t(drop), lines, length);
}

int32_t PubDropFromRapport(const Rapport& record, int32_t length)
{
    return int32_t(ShiftFromRapport(record, length));
}

} // namespace tvrk::stork
