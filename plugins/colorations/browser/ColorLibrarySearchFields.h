#pragma once
// How the library search finds its field by name: compared without the type suffix after
// "|", and "Color" and "Gradient" counted as one field.

#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>

// The field of the name; a missing "Color" is the "Gradient" field, and with bothWays a
// missing "Gradient" the "Color" field. 0 without a table, a name or such a field.
uint16_t FindSearchField(const VDBTableRef& table, const char* name, bool bothWays = false);
// Colour (100-106, 114-120, 128-134) and gradient (107-113, 121-127, 135-141) kinds.
bool IsColorOrGradientType(int32_t type);
