#pragma once
// How the library search finds its field by name: compared without the type suffix after
// "|", and "Color" and "Gradient" counted as one field.

#include "plugins/colorations/library/VDBFields.h"

#include <cstdint>
#include <string>
#include <vector>

// The field of the name; a missing "Color" is the "Gradient" field, and with bothWays a
// missing "Gradient" the "Color" field. 0 without a table, a name or such a field.
uint16_t FindSearchField(const VDBTableRef& table, const char* name, bool bothWays = false);
// Colour (100-106, 114-120, 128-134) and gradient (107-113, 121-127, 135-141) kinds.
bool IsColorOrGradientType(int32_t type);

// A field that is not a system field ("__..."): its index, base name and type code.
struct LibraryUserField
{
    uint16_t index;
    std::string name;
    int32_t type;
};
// The table's user fields in table order; none without a table.
std::vector<LibraryUserField> LibraryUserFields(const VDBTableRef& table);
// A field name as menus show it: the dialog manager's translation, or the name itself.
std::string TranslatedFieldName(const std::string& name);
