#pragma once
// The descriptor keys of the helper plug-ins' requests, which the callers in
// framework/host/helpers put and the helpers read: one home for both sides. The keys
// that carry an address in the calling process are the ones a recorded parameter set
// must never hold (the plug-in host refuses them).

#include "platform/psapi/PSTypes.h"

#include <array>

namespace tvrk::helperkeys {

inline constexpr DescriptorKeyID kPointer = FourCC("Pntr");        // the object the request is about
inline constexpr DescriptorKeyID kResourceType = FourCC("RsTp");   // a resource type, byte-reversed
inline constexpr DescriptorKeyID kProgress = FourCC("Prgs");       // the caller's progress record
inline constexpr DescriptorKeyID kMoveOrigin = FourCC("DOrg");     // move the document's origin
inline constexpr DescriptorKeyID kCreateChannels = FourCC("CrCh"); // make the missing channels
inline constexpr DescriptorKeyID kRepeat = FourCC("Rapp");         // the repeat description
inline constexpr DescriptorKeyID kRepeatDisplay = FourCC("RapD");  // its display settings

inline constexpr std::array<DescriptorKeyID, 4> kAddressKeys = {kPointer, kRepeat, kRepeatDisplay, kProgress};

} // namespace tvrk::helperkeys
