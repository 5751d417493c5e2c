#pragma once
// The descriptor keys and commands of the helper plug-ins' requests, which the callers
// in framework/host/helpers put and the helpers read: one home for both sides. The keys
// that carry an address in the calling process live with the plug-in interface, where
// the plug-in host reads them too (it refuses them in recorded parameters).

#include "platform/psapi/HelperAddressKeys.h"
#include "platform/psapi/PSTypes.h"

namespace tvrk::helperkeys {

inline constexpr DescriptorKeyID kPointer = psapi::kHelperKeyPointer;   // the object the request is about
inline constexpr DescriptorKeyID kResourceType = FourCC("RsTp");        // a resource type, byte-reversed
inline constexpr DescriptorKeyID kProgress = psapi::kHelperKeyProgress; // the caller's progress record
inline constexpr DescriptorKeyID kMoveOrigin = FourCC("DOrg");          // move the document's origin
inline constexpr DescriptorKeyID kCreateChannels = FourCC("CrCh");      // make the missing channels
inline constexpr DescriptorKeyID kRepeat = psapi::kHelperKeyRepeat;     // the repeat description
inline constexpr DescriptorKeyID kRepeatDisplay = psapi::kHelperKeyRepeatDisplay; // its display settings

// Commands ('Cmd '): 'Info' of the channel-pixels helper, 'Read' and 'Writ' of it and of
// the resources helper.
inline constexpr DescriptorEnumID kCommandInfo = FourCC("Info");  // fill a ChannelSelection
inline constexpr DescriptorEnumID kCommandRead = FourCC("Read");  // from the document
inline constexpr DescriptorEnumID kCommandWrite = FourCC("Writ"); // into the document

} // namespace tvrk::helperkeys
