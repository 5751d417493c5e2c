/*
 * Keeps one double divided by the scale it was set with and multiplies it back on reading, so a
 * length set at one scale can be read at another.
 */
#include "libs/geometric/CScaledDouble.h"

CScaledDouble::CScaledDouble()
{
    Set(0, 1);
}

CScaledDouble::CScaledDouble(double v, double scale)
{
    Set(v, scale);
}

CScaledDouble::CScaledDouble(const CScaledDouble& other) : m_value(other.m_value) {}

CScaledDouble::~CScaledDouble() = default;

CScaledDouble& CScaledDouble::operator=(double raw)
{
    // raw counts as base units already, so no scale is applied here, unlike in Set.
    m_value = raw;
    return *this;
}

CScaledDouble& CScaledDouble::operator=(const CScaledDouble& other)
{
    if (&other != this)
        CopyFrom(other);
    return *this;
}

double CScaledDouble::GetScaled(double scale) const
{
    return m_value * scale;
}

double CScaledDouble::SetScaled(double v, double scale)
{
    // Setting 30 at scale 1.5 keeps 20, which then reads as 40 at scale 2.
    m_value = v / scale;
    return m_value;
}

double CScaledDouble::Set(double v, double scale)
{
    return SetScaled(v, scale);
}

void CScaledDouble::Hook() {}

void CScaledDouble::CopyFrom(const CScaledDouble& other)
{
    m_value = other.m_value;
}
