/*
 * Wraps one stored integer whose arithmetic works on the unscaled number; a scale enters only in
 * Get and Set, which multiply and divide by it.
 */
#include "framework/layout/CScaledLong.h"

#include "libs/geometric/CheckedScaling.h"

#include <cmath>
#include <limits>

CScaledLong::~CScaledLong() = default;

CScaledLong& CScaledLong::operator=(int32_t value)
{
    m_value = value;
    return *this;
}

CScaledLong& CScaledLong::operator=(const CScaledLong& other)
{
    m_value = other.m_value;
    return *this;
}

CScaledLong& CScaledLong::operator+=(int32_t value)
{
    m_value += value;
    return *this;
}

CScaledLong& CScaledLong::operator+=(const CScaledLong& other)
{
    m_value += other.m_value;
    return *this;
}

CScaledLong& CScaledLong::operator-=(int32_t value)
{
    m_value -= value;
    return *this;
}

CScaledLong& CScaledLong::operator-=(const CScaledLong& other)
{
    m_value -= other.m_value;
    return *this;
}

int32_t CScaledLong::Get(double scale) const
{
    // Scaling works on a copy, so reading at different scales adds no rounding error to m_value.
    int32_t value = m_value;
    ScaleLongChecked(value, scale);
    return value;
}

bool CScaledLong::Set(int32_t value, double scale)
{
    int32_t checked = value;
    if (DivideLongChecked(checked, scale)) {
        m_value = checked;
        return true;
    }
    // Without a usable quotient the old value stays.
    if (scale == 0 || !std::isfinite(scale))
        return false;
    const double quotient = std::trunc(static_cast<double>(value) / scale);
    // Both limits are exact in a double, so the cast stays in range: 2000000000 at scale 0.5 gives
    // 4e9 and stores 2147483647.
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    m_value = static_cast<int32_t>(std::fmin(std::fmax(quotient, kLow), kHigh));
    return false;
}
