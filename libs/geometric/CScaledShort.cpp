/*
 * Divides by the scale on setting and multiplies by it on reading, passing both results through
 * one rounding helper that refuses what 16 bits cannot hold. Assignment goes through the virtual
 * CopyFrom, while the copy constructor takes the raw value directly.
 */
#include "libs/geometric/CScaledShort.h"

#include <cmath>

namespace {
// x rounded with 0.499999 away from zero into *out; false outside the 16-bit range (and for NaN).
bool RoundToShort(double x, int16_t* out)
{
    const double t = x >= 0 ? std::floor(x + 0.499999) : std::ceil(x - 0.499999);
    // The rounded value is tested, so 32767.4 still passes as 32767. The negated form also rejects
    // NaN, for which both comparisons are false.
    if (!(t >= -32768.0 && t <= 32767.0))
        return false;
    *out = static_cast<int16_t>(t);
    return true;
}
} // namespace

CScaledShort::CScaledShort()
{
    Set(0, 1);
}

CScaledShort::CScaledShort(int16_t v, double scale)
{
    Set(v, scale);
}

CScaledShort::CScaledShort(const CScaledShort& other) : m_value(other.m_value) {}

CScaledShort::~CScaledShort() = default;

CScaledShort& CScaledShort::operator=(int16_t raw)
{
    m_value = raw;
    return *this;
}

CScaledShort& CScaledShort::operator=(const CScaledShort& other)
{
    if (&other != this)
        CopyFrom(other);
    return *this;
}

CScaledShort& CScaledShort::Assign(const CScaledShort& other, double sourceScale, double targetScale)
{
    if (&other != this)
        CopyFrom(other, sourceScale, targetScale);
    return *this;
}

int16_t CScaledShort::GetScaled(double scale) const
{
    int16_t t = 0;
    return RoundToShort(m_value * scale, &t) ? t : m_value;
}

int16_t CScaledShort::SetScaled(int16_t v, double scale)
{
    int16_t t = 0;
    // Setting 10 at scale 4 gives 2.5 and keeps 2, which reads back as 8. A scale of 0 gives an
    // infinity or NaN, so v itself is kept.
    m_value = RoundToShort(v / scale, &t) ? t : v;
    return m_value;
}

int16_t CScaledShort::Set(int16_t v, double scale)
{
    return SetScaled(v, scale);
}

void CScaledShort::Hook() {}

void CScaledShort::CopyFrom(const CScaledShort& other)
{
    m_value = other.m_value;
}

void CScaledShort::CopyFrom(const CScaledShort& other, double, double)
{
    CopyFrom(other);
}
