// The descriptor keys of the hidden helpers' requests that carry an address in the
// calling process, stored bit for bit in a floating-point value. The helpers and their
// callers put and read them; the plug-in host refuses recorded parameters that hold one,
// since an address means nothing in a later run.
#pragma once

#include "platform/psapi/PSTypes.h"

#include <array>

namespace psapi {

constexpr DescriptorKeyID kHelperKeyPointer = FourCC("Pntr");       // the object the request is about
constexpr DescriptorKeyID kHelperKeyRepeat = FourCC("Rapp");        // the repeat description
constexpr DescriptorKeyID kHelperKeyRepeatDisplay = FourCC("RapD"); // its display settings
constexpr DescriptorKeyID kHelperKeyProgress = FourCC("Prgs");      // the caller's progress record

inline constexpr std::array<DescriptorKeyID, 4> kHelperAddressKeys = {
    kHelperKeyPointer, kHelperKeyRepeat, kHelperKeyRepeatDisplay, kHelperKeyProgress};

} // namespace psapi
