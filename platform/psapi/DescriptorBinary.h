// The flattened form of a descriptor, as AsHandle writes it into a handle and
// HandleToDescriptor reads it back: "TvDs", version 1, flags, then the keys
// and values, every number big-endian. The reader checks every length against
// the data and refuses nesting deeper than kMaxDescriptorDepth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/psapi/ActionDescriptor.h"

namespace psapi {

constexpr int kMaxDescriptorDepth = 64;

std::vector<uint8_t> FlattenDescriptor(const ActionDescriptor& descriptor);
// false with a message when the bytes are not a whole flattened descriptor;
// descriptor is then left empty.
bool UnflattenDescriptor(const uint8_t* data, size_t size, ActionDescriptor& descriptor,
                         std::string* error = nullptr);

// The four characters of a code for a reader's error message, '?' for a byte
// that does not print.
std::string CodeChars(uint32_t code);

} // namespace psapi
