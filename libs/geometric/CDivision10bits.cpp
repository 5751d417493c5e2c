/*
 * Fills the reciprocal table at compile time and again on each construction, with the same values.
 */
#include "libs/geometric/CDivision10bits.h"

namespace {
constexpr uint32_t kOne = uint32_t{1} << 18;

constexpr std::array<uint32_t, kReciprocalCount> MakeTable()
{
    std::array<uint32_t, kReciprocalCount> table{};
    // Starts at 1 to avoid dividing by zero; R[3] is 87381, and 9 / 3 needs the added 1023 to
    // reach 3 instead of 2.
    for (int32_t d = 1; d < kReciprocalCount; ++d)
        table[static_cast<size_t>(d)] = kOne / static_cast<uint32_t>(d);
    return table;
}
} // namespace

constinit std::array<uint32_t, kReciprocalCount> gReciprocalTable = MakeTable();

CDivision10bits::CDivision10bits()
{
    gReciprocalTable = MakeTable();
}

CDivision10bits::~CDivision10bits() = default;
