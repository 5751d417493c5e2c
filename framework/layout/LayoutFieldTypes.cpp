/*
 * Splits a type number from 100 to 141 into colour or gradient, depth and space by arithmetic on
 * its distance from 100.
 */
#include "framework/layout/LayoutFieldTypes.h"

namespace {

bool InColorRange(int32_t type)
{
    return type >= 100 && type <= 141;
}

} // namespace

bool IsColorFieldType(int32_t type)
{
    // The range test must come first: 99 would give -1 % 14 = -1, which is below 7. Type 115 gives
    // 1, a colour; 121 gives 7, a gradient.
    return InColorRange(type) && (type - 100) % 14 < 7;
}

bool IsGradientFieldType(int32_t type)
{
    return InColorRange(type) && (type - 100) % 14 >= 7;
}

int32_t FieldTypeDepth(int32_t type)
{
    if (!InColorRange(type))
        return -1;
    return type < 114 ? 8 : type < 128 ? 16 : 32;
}

int32_t FieldTypeSpaceIndex(int32_t type)
{
    return InColorRange(type) ? (type - 100) % 7 : -1;
}

int32_t ColorFieldTypeSpaceIndex(int32_t type)
{
    return IsColorFieldType(type) ? FieldTypeSpaceIndex(type) : -1;
}
