// The profiles the library makes itself, each once per process and byte for byte
// the same in every process (fixed header date), so that their checksums are stable.
#pragma once

#include "platform/cmm/ProfileData.h"

#include <memory>
#include <string>

namespace jovcmm {

class BuiltinProfiles
{
public:
    // Indices are the standard-profile indices of jovCMM_LoadStandardProfile.
    enum Index { kLab = 0, kXYZ = 1, kSRGB = 2, kGray = 3, kProPhoto = 4, kEuroscale = 5, kCount = 6 };

    static std::shared_ptr<const ProfileData> Get(int index);
    static const char* Alias(int index); // "@CIELAB", ...
    // Index of an alias ("@sRGB", exact), or -1.
    static int FromAlias(const std::string& alias);
    // Index of a name that loads a built-in before installed profiles are searched:
    // aliases, the generic names and the built-ins' descriptions (without regard to
    // case); -1 otherwise.
    static int FromName(const std::string& name);
    // Index of a name that falls back to a built-in when no installed profile has it.
    static int FromFallbackName(const std::string& name);
    // Index of the built-in with these checksum, or -1 (builds the built-ins).
    static int FromChecksum(uint32_t checksum);
};

} // namespace jovcmm
