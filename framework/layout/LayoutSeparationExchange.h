#pragma once
// The values a separation item shows in a layout cell, by data name (compared
// without regard to case) and field type: "Visible" (boolean), "Name" (text),
// "Opacity" (32-bit), "ColorBase" (colour or gradient types) and "GradientBase"
// (8-bit colour or gradient types). Colours travel in the item's 8-bit form:
// filled converted to the working type and profile of the separation, stored
// converted back to it unless the child already holds that type and profile.

#include <cstdint>
#include <string>

class CLayoutElement;
class CSeparationItem;

// Nothing for a child that is not a data child or matches no key.
void ExchangeSeparationItem(CSeparationItem& item, CLayoutElement* child, int32_t direction,
                            int16_t workingType, const char* profileName);

// Compares a data name with a key without regard to case.
bool LayoutNameIs(const std::string& name, const char* key);
