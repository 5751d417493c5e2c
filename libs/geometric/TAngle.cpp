/*
 * Builds an angle, reducing it through NormalizeAngle only on request.
 */
#include "libs/geometric/TAngle.h"

#include "libs/geometric/GeomAngles.h"

TAngle::TAngle(double value, int normalise) : m_value(normalise ? NormalizeAngle(value) : value) {}
