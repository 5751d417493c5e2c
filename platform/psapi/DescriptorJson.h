// The typed JSON text form of a descriptor, used for recorded parameters:
//
//   {"format": "tvrk.descriptor", "version": 1,
//    "keys": [{"key": "Wdth", "type": "UntF", "unit": "#Pxl", "value": 12.5,
//              "bits": "4029000000000000"}, ...]}
//
// Keys keep their order. A four-character code is written as its four
// characters when they are printable ASCII, else as a number. Floats carry
// their eight bytes in "bits" (16 hex digits), which the reader prefers, so
// every double reads back bit for bit; so do 64-bit integers past 2^53. A text (or reference name) holding a
// surrogate without its partner, which UTF-8 cannot carry, also keeps its exact
// UTF-16 code units in "units" (4 hex digits each), which the reader prefers, so
// every text reads back unit for unit. Raw data and alias handles are Base64.
// A descriptor read from text is marked IsFromText (nested objects too): a host
// must not take an address from such a descriptor.
#pragma once

#include <string>

#include "platform/psapi/ActionDescriptor.h"

namespace psapi {

std::string DescriptorToJson(const ActionDescriptor& descriptor);
// false with a message naming the key path when the text is not a descriptor
// of this form; descriptor is then left empty.
bool DescriptorFromJson(const std::string& text, ActionDescriptor& descriptor, std::string* error = nullptr);

} // namespace psapi
