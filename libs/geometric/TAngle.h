#pragma once
// An angle in radians, normalised on request (NormalizeAngle).

#include "libs/geometric/GeomTolerance.h"

class TAngle
{
public:
    constexpr TAngle() = default;
    // The value as given.
    constexpr explicit TAngle(double value) : m_value(value) {}
    // The value, normalised when normalise is non-zero.
    TAngle(double value, int normalise);

    constexpr double Value() const { return m_value; }
    // The address the angle functions take.
    const double* Pointer() const { return &m_value; }

private:
    double m_value = 0;
};

// 0, a quarter, a half and three quarters of the library's period (each
// already normalised).
inline constexpr TAngle kAngle0{0.0};
inline constexpr TAngle kAngle90{kQuarterTurn};
inline constexpr TAngle kAngle180{kHalfTurn};
inline constexpr TAngle kAngle270{kThreeQuarterTurn};
