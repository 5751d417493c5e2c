// Alias handles: host handles that name a file. The data starts with a 12-byte
// header (signature 'alis', version, byte length of the path including its
// terminator, all native byte order), then the path as zero-terminated UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/psapi/PSTypes.h"

namespace psapi {

constexpr uint32_t kAliasSignature = FourCC("alis");
constexpr uint32_t kAliasVersion = 1;
constexpr int32_t kAliasPathOffset = 12;

// A new alias handle for the path; null when memory fails. The caller disposes it.
PSHandle MakeAliasHandle(std::u16string_view path);
// The path an alias handle holds (up to its zero, never past the data); empty
// for a null or too small handle.
std::u16string AliasHandlePath(PSHandle alias);

} // namespace psapi
